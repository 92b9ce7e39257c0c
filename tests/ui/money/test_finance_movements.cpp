// The movement list of a cash account and what its buttons do, on the real server: the balance
// summary per currency, the delete of ticked or selected rows, the edit dialog's amounts and
// types, and the search jump to one movement.

#include "tests/ui/money/finance_fixture.h"

#include "core/records/data_manager.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/edit_transaction_dialog.h"
#include "ui/money/money_widgets.h"
#include "ui/widgets/number_fields.h"
#include "support/scoped_desktop_locale.h"
#include "support/typed_amounts.h"
#include "ui/window/shell_widgets.h"
#include "support/window_settled.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace financetest {
namespace {

class FinanceMovements : public FinanceTest {
 protected:
  // A fresh cash account holding `rows` (type, amount, currency), picked in the selector.
  QString account_with(const QString& name, const std::vector<std::tuple<QString, double, QString>>& rows) {
    const QString id = add_cash(name);
    for (const auto& [type, amount, currency] : rows) add_movement(cash_manager(id), type, amount, currency);
    pick_cash(id);
    return id;
  }
  // Selects single cells, given as row and column, and not whole rows. This lets a test choose
  // several cells of one row and see that the row is handled once.
  void select_cells(const QList<QPair<int, int>>& cells) {
    QItemSelectionModel* selection = testsupport::part<MoneyWidgets>(*win).cash_transaction_table->selectionModel();
    selection->clearSelection();
    for (const auto& [r, c] : cells) selection->select(cash_model()->index(r, c), QItemSelectionModel::Select);
  }
};

// Checks the summary lines as "label|value" against the movements of a new account in each case.
TEST_F(FinanceMovements, SummaryShowsTheNetOfEachCurrencyInCodeOrder) {
  open();
  using Rows = std::vector<std::tuple<QString, double, QString>>;
  struct Case {
    const char* name;
    Rows rows;
    QStringList expected;
  };
  // A net is income minus expense per currency. 100 - 100.001 USD leaves -0.001, which counts as
  // zero and drops out, while GBP 3 stays. If no currency is left, a single line without a code
  // reads 0.00. Whole nets have no decimals (1,500); others get two (1,234.50).
  const Case cases[] = {
      {"EUR before TRY", {{"Income", 10, "TRY"}, {"Income", 5, "EUR"}}, {"<b>EUR Net:</b>|5", "<b>TRY Net:</b>|10"}},
      {"nets within 0.001 left out", {{"Income", 100, "USD"}, {"Expense", 100.001, "USD"}, {"Income", 3, "GBP"}},
       {"<b>GBP Net:</b>|3"}},
      {"all netted out", {{"Income", 7, "TRY"}, {"Expense", 7, "TRY"}}, {"<b>Net:</b>|0.00"}},
      {"thousands", {{"Income", 1500, "TRY"}}, {"<b>TRY Net:</b>|1,500"}},
      {"decimals", {{"Income", 1234.5, "TRY"}}, {"<b>TRY Net:</b>|1,234.50"}},
      {"negative", {{"Expense", 20, "TRY"}}, {"<b>TRY Net:</b>|-20"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case an account of its own, so no movement carries over into the next
    // sum.
    account_with(QStringLiteral("Kasa %1").arg(++n), c.rows);
    EXPECT_EQ(summary_rows(testsupport::part<MoneyWidgets>(*win).cash_summary_widget), c.expected);
    // The list still holds the movements whose currency was left out of the summary.
    EXPECT_EQ(cash_model()->rowCount(), static_cast<int>(c.rows.size()));
    // The summary sits in its group box's layout, where the page put the placeholder.
    ASSERT_NE(testsupport::part<MoneyWidgets>(*win).cash_summary_widget->parentWidget(), nullptr);
    // The widget is looked up again after the refresh and must be part of its parent's layout; one
    // that was merely parented would not be laid out.
    EXPECT_GE(testsupport::part<MoneyWidgets>(*win).cash_summary_widget->parentWidget()->layout()->indexOf(
                  testsupport::part<MoneyWidgets>(*win).cash_summary_widget),
              0);
  }
}

// A failed balance query has to look different from a balance of zero, so a dash is expected where
// an empty account shows 0.00.
TEST_F(FinanceMovements, AnUnreadableBalanceShowsADashNeverZero) {
  open();
  const QString id = account_with("Bozuk", {{"Income", 10, "TRY"}});
  // Only this test's own refresh may meet the broken column: the window's late start-up work (the
  // rates answer, the start-up checks' timer and what they start) runs first.
  ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
  // A guarded pointer, because the label may be absent or be destroyed during the wait. Either
  // case ends the wait below, as does the first text in the label.
  const QPointer<QLabel> stamp = testsupport::part<MoneyWidgets>(*win).rates_last_updated_label;
  ASSERT_TRUE(QTest::qWaitFor([&stamp] { return !stamp || !stamp->text().isEmpty(); }, 60000));
  ASSERT_TRUE(testsupport::wait_past_timers(600));
  // Collection starts after the waits, so the count of exactly one logged error belongs to the
  // refresh made below.
  testsupport::LogLines log;
  // A column the server does not have makes the grouped query fail.
  cash_manager(id)->_amount_col = "no_such_column";
  finance().update_cash_transaction_display();
  EXPECT_EQ(summary_rows(testsupport::part<MoneyWidgets>(*win).cash_summary_widget), QStringList({"<b>Net:</b>|—"}));
  // The failure stays within the summary: the movement is still listed.
  EXPECT_EQ(cash_model()->rowCount(), 1);
  EXPECT_EQ(log.count_containing("SQL Bakiye hesaplama hatası"), 1);
  // The real column name goes back before the window is used or closed with this manager.
  cash_manager(id)->_amount_col = "amount";
}

// Here no query fails; there is simply no manager to ask. The summary therefore shows 0.00 and not
// the dash of a failed query.
TEST_F(FinanceMovements, NoPickedAccountEmptiesTheListAndZeroesTheSummary) {
  open();
  account_with("Dolu", {{"Income", 10, "TRY"}});
  ASSERT_EQ(cash_model()->rowCount(), 1);
  const QString picked = testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->currentData().toString();
  // Takes the manager out of the registry while the selector still names the account, so the
  // lookup by the picked id finds nothing.
  testsupport::part<AppServices>(*win).cash_managers->remove(picked);
  finance().update_cash_transaction_display();
  EXPECT_EQ(cash_model()->rowCount(), 0);
  EXPECT_EQ(summary_rows(testsupport::part<MoneyWidgets>(*win).cash_summary_widget), QStringList({"<b>Net:</b>|0.00"}));
  // The buttons then do nothing at all.
  const int calls = prompts->calls().size();
  finance()._edit_cash_transaction();
  finance()._delete_cash_transaction();
  EXPECT_EQ(prompts->calls().size(), calls);
}

// Ticks take priority over the selection, and the selection is reduced to distinct rows.
TEST_F(FinanceMovements, DeleteTakesTickedRowsElseTheSelectedRows) {
  open();
  struct Case {
    const char* name;
    QList<int> ticked;
    QList<QPair<int, int>> selected;
    QList<int> deleted;
  };
  // In the first case rows 1 and 3 are selected but 0, 2 and 4 are ticked, so three rows go and
  // the selected ones stay. In the second, four selected cells lie in rows 0 and 3, so the
  // question and the status must say 2.
  const Case cases[] = {
      {"ticked rows win", {0, 2, 4}, {{1, 1}, {3, 2}}, {0, 2, 4}},
      {"cells of one row count once", {}, {{0, 1}, {0, 3}, {0, 4}, {3, 2}}, {0, 3}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = add_cash(QStringLiteral("Silme %1").arg(++n));
    for (int i = 0; i < 5; ++i)
      add_movement(cash_manager(id), "Income", 10 + i, "TRY", QStringLiteral("%1.03.2026").arg(20 - i, 2, 10, QChar('0')));
    pick_cash(id);
    // The ids are read before the delete, since the row numbers shift once the list is refilled.
    // The id is user data on column 1; the tick box is column 0.
    QStringList ids;
    for (int r = 0; r < 5; ++r) ids << cash_model()->index(r, 1).data(Qt::UserRole).toString();
    for (int r : c.ticked) ASSERT_TRUE(cash_model()->setData(cash_model()->index(r, 0), Qt::Checked, Qt::CheckStateRole));
    select_cells(c.selected);
    prompts->answer("Evet");
    finance()._delete_cash_transaction();
    // The last recorded call is the question itself: a delete that works adds no box after it.
    const testsupport::PromptCall& question = prompts->calls().at(prompts->calls().size() - 1);
    EXPECT_EQ(question.text, QStringLiteral("%1 işlem silinsin mi?").arg(c.deleted.size()));
    // Checks all five rows, so a wrongly deleted neighbour is caught as well as a row that was
    // missed.
    for (int r = 0; r < 5; ++r)
      EXPECT_EQ(count("financial_transactions WHERE id = %s AND is_deleted = 1", {ids[r]}), c.deleted.contains(r) ? 1 : 0)
          << "row " << r;
    EXPECT_EQ(status(), QStringLiteral("%1 transactions deleted.").arg(c.deleted.size()));
    EXPECT_EQ(cash_model()->rowCount(), 5 - c.deleted.size());
  }
}

// The delete button follows ticks as well as the selection; the edit button follows the selection
// alone.
TEST_F(FinanceMovements, TickedRowsAloneEnableTheDeleteButtonAndItDeletesThem) {
  open();
  const QString id = add_cash(QStringLiteral("Tikli"));
  for (int i = 0; i < 3; ++i)
    add_movement(cash_manager(id), "Income", 10 + i, "TRY", QStringLiteral("%1.03.2026").arg(20 - i, 2, 10, QChar('0')));
  pick_cash(id);
  QPushButton* remove = testsupport::part<MoneyWidgets>(*win).cash_delete_btn;
  QPushButton* edit = testsupport::part<MoneyWidgets>(*win).cash_edit_btn;
  QStringList ids;
  for (int r = 0; r < 3; ++r) ids << cash_model()->index(r, 1).data(Qt::UserRole).toString();
  // Makes sure the button's later state comes from the ticks and not from a row that was already
  // selected.
  ASSERT_FALSE(testsupport::part<MoneyWidgets>(*win).cash_transaction_table->selectionModel()->hasSelection());
  EXPECT_FALSE(remove->isEnabled());
  ASSERT_TRUE(cash_model()->setData(cash_model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(remove->isEnabled());
  // Editing stays a one-row action of the selection.
  EXPECT_FALSE(edit->isEnabled());
  ASSERT_TRUE(cash_model()->setData(cash_model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(remove->isEnabled());

  for (int r : {0, 2}) ASSERT_TRUE(cash_model()->setData(cash_model()->index(r, 0), Qt::Checked, Qt::CheckStateRole));
  prompts->answer("Evet");
  // Clicks the button itself instead of calling the action, so its connection and its enabled
  // state are covered too.
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(prompts->calls().last().text, QStringLiteral("2 işlem silinsin mi?"));
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(count("financial_transactions WHERE id = %s AND is_deleted = 1", {ids[r]}), r == 1 ? 0 : 1) << "row " << r;
  EXPECT_EQ(cash_model()->rowCount(), 1);
  // The refill left nothing ticked.
  EXPECT_FALSE(remove->isEnabled());
}

// The two legs share a link id but are separate rows in two accounts; deleting one must not reach
// the other.
TEST_F(FinanceMovements, DeletingOneLegOfATransferLeavesItsTwin) {
  open();
  const QString from = add_cash("Kaynak");
  const QString to = add_cash("Hedef");
  // Stored as related_record_id on both legs, which is what makes them a pair.
  const QString link = core::new_uuid();
  const QString expense = add_movement(cash_manager(from), "Expense", 300, "TRY", "10.03.2026", link);
  const QString income = add_movement(cash_manager(to), "Income", 300, "TRY", "10.03.2026", link);
  pick_cash(from);
  select_cells({{row_of(expense), 1}});
  prompts->answer("Evet");
  finance()._delete_cash_transaction();
  EXPECT_EQ(count("financial_transactions WHERE id = %s AND is_deleted = 1", {expense}), 1);
  // The twin must keep its link id as well, not merely stay undeleted.
  EXPECT_EQ(count("financial_transactions WHERE id = %s AND is_deleted = 0 AND related_record_id = %s", {income, link}), 1);
}

// The staff member has the view right and the account in scope, but no right to delete.
TEST_F(FinanceMovements, DeleteNeedsTheRightEvenWithNothingSelected) {
  const QString account = [this] {
    open();
    const QString id = add_cash("Personel Kasası");
    add_movement(cash_manager(id), "Income", 10);
    win.reset();
    return id;
  }();
  open(employee_user("Ece", {"perm_cash_view"}, {}, {account}));
  pick_cash(account);
  finance()._delete_cash_transaction();
  // Nothing is selected, yet the one box is the permission refusal. Had the selection been checked
  // first, the warning to choose a movement would have come instead.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(last_box()->title, "Yetki Hatası");
  EXPECT_EQ(last_box()->text, "Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)");
  EXPECT_EQ(count("financial_transactions WHERE account_id = %s AND is_deleted = 0", {account}), 1);
}

// Of two chosen rows one disappears before the answer is handled. The status counts the row that
// was really deleted and the error box the other, so 1 and 1 add up to the 2 chosen.
TEST_F(FinanceMovements, ARowGoneUnderTheQuestionIsCountedAsNotDeleted) {
  open();
  const QString id = add_cash("Yarış");
  const QString kept = add_movement(cash_manager(id), "Income", 1, "TRY", "01.03.2026");
  const QString gone = add_movement(cash_manager(id), "Income", 2, "TRY", "02.03.2026");
  pick_cash(id);
  select_cells({{row_of(kept), 1}, {row_of(gone), 1}});
  // Acts on questions only, so the error box that ends the action does not trigger it.
  prompts->on_call = [this, gone](const testsupport::PromptCall& call) {
    if (call.icon == prompts::Icon::Question)
      db().execute_non_query("DELETE FROM financial_transactions WHERE id = %s", {gone});
  };
  prompts->answer("Evet");
  finance()._delete_cash_transaction();
  EXPECT_EQ(count("financial_transactions WHERE id = %s AND is_deleted = 1", {kept}), 1);
  EXPECT_EQ(status(), "1 transactions deleted.");
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "1 kayıt silinemedi.");
}

// Swaps in read-only managers that span two profiles and checks that their refusal text reaches
// the user unchanged, with no success message.
TEST_F(FinanceMovements, TheBossViewsRefusalIsShownAndStopsTheAction) {
  open();
  const QString account = add_cash("Patron");
  const QString movement = add_movement(cash_manager(account), "Income", 10);
  pick_cash(account);
  const QString branch_id = add_profile("Şube");
  core::db::AggregateDataManager boss(db(), {profile_id, branch_id}, {{profile_id, "Merkez"}, {branch_id, "Şube"}});
  cash::CashAccountManager boss_accounts(boss);
  cash::FinancialTransactionManager boss_movements(boss, "cash_transactions_" + account);
  // The window's own managers are remembered here and below, and put back at the end: the
  // replacements are locals that are gone before the fixture's window.
  cash::CashAccountManager* own_accounts = finance().cash_account_manager;
  finance().cash_account_manager = &boss_accounts;
  cash::FinancialTransactionManager* own_movements = testsupport::part<AppServices>(*win).cash_managers->value(account);
  testsupport::part<AppServices>(*win).cash_managers->insert(account, &boss_movements);
  struct Case {
    const char* name;
    QVariant answer;
    void (cash::FinanceManager::*action)();
    QString text;
  };
  const Case cases[] = {
      {"account add", "Yeni Kasa", &cash::FinanceManager::_add_cash_account,
       "👑 Patron Modunda (Read-Only) veri eklenemez/değiştirilemez!"},
      {"movement delete", "Evet", &cash::FinanceManager::_delete_cash_transaction,
       "👑 Patron Modunda (Read-Only) veri silinemez!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selected again in each case, because an action may have refreshed the list and dropped the
    // selection.
    select_cells({{row_of(movement), 1}});
    testsupport::shown_texts(*win).clear();
    prompts->answer(c.answer);
    (finance().*c.action)();
    ASSERT_NE(last_box(), nullptr);
    EXPECT_EQ(last_box()->title, "Hata");
    EXPECT_EQ(last_box()->text, c.text);
    EXPECT_EQ(status(), "");
  }
  EXPECT_EQ(count("financial_accounts WHERE name = 'Yeni Kasa'"), 0);
  EXPECT_EQ(count("financial_transactions WHERE id = %s AND is_deleted = 0", {movement}), 1);
  // Must happen before the test ends, or the registry would keep a pointer to a destroyed manager.
  testsupport::part<AppServices>(*win).cash_managers->insert(account, own_movements);
  finance().cash_account_manager = own_accounts;
}

// Unlike the case without a picked account, there is an account with a movement here, so both
// actions answer with the same warning.
TEST_F(FinanceMovements, NothingSelectedWarnsForEditAndDelete) {
  open();
  account_with("Boş Seçim", {{"Income", 5, "TRY"}});
  finance()._edit_cash_transaction();
  finance()._delete_cash_transaction();
  ASSERT_EQ(boxes().size(), 2);
  for (const auto* box : boxes()) {
    EXPECT_EQ(box->title, "Uyarı");
    // The expected text holds an i followed by a combining dot, which is what Unicode lower-casing
    // makes of İ. A plain i looks alike but does not compare equal.
    EXPECT_EQ(box->text, "Lütfen bir finansal i̇şlem seçin.");
  }
}

// Drives the edit dialog through its widgets and then reads the row back, for amounts that are
// accepted, refused or left alone, and for a change of type.
TEST_F(FinanceMovements, EditReadsTheTypedAmountAndType) {
  open();
  struct Case {
    const char* name;
    double stored_amount;
    QString stored_type;
    QString typed;           // empty: leave the amount as the dialog shows it
    int type_index;          // -1: leave the type
    QString shown;           // the amount the dialog opened with
    std::optional<double> saved;
    QString saved_type;
  };
  // "12,5" is read as 12.5 and "1.234,50" as 1234.5, with the dot as grouping. A stored 1234.567
  // is shown as 1234.57, and pressing OK writes that rounded figure. A stored "Transfer" opens as
  // an expense and is saved as "Expense" even though the type was not touched.
  const Case cases[] = {
      {"comma as decimal point", 10, "Income", "12,5", -1, "10.00", 12.5, "Income"},
      {"not a number", 10, "Income", "abc", -1, "10.00", std::nullopt, "Income"},
      {"Turkish grouping", 10, "Income", "1.234,50", -1, "10.00", 1234.5, "Income"},
      {"type switched to expense", 40, "Income", "", 1, "40.00", 40, "Expense"},
      {"rounded on open and saved so", 1234.567, "Income", "", -1, "1234.57", 1234.57, "Income"},
      {"any other type opens as expense", 8, "Transfer", "", -1, "8.00", 8, "Expense"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString account = add_cash(QStringLiteral("Düzen %1").arg(++n));
    const QString id = add_movement(cash_manager(account), c.stored_type, c.stored_amount);
    pick_cash(account);
    select_cells({{row_of(id), 2}});
    // Filled in by the callback while the edit call is still running; shared ownership keeps both
    // values valid for the callback and for the checks below.
    auto shown = std::make_shared<QString>();
    auto kept_open = std::make_shared<bool>(false);
    // Must be registered before the edit call, which does not return until its dialog has closed.
    // A modal of another class is closed instead of being filled in.
    testsupport::on_next_modal([&c, shown, kept_open](QWidget* modal) {
      auto* dialog = qobject_cast<cash::EditTransactionDialog*>(modal);
      if (!dialog) return modal->close();
      *shown = dialog->amount_entry->text();
      if (!c.typed.isEmpty()) dialog->amount_entry->setText(c.typed);
      if (c.type_index >= 0) dialog->transaction_type_combo->setCurrentIndex(c.type_index);
      dialog->buttons->button(QDialogButtonBox::Ok)->click();
      // A refused amount keeps the dialog open with what was typed; the test then leaves it.
      *kept_open = dialog->isVisible();
      // Without this the refused dialog would stay up and the edit call below would never return.
      if (*kept_open) dialog->reject();
      return true;
    });
    const int boxes_before = boxes().size();
    finance()._edit_cash_transaction();
    EXPECT_EQ(*shown, c.shown);
    const QVariantMap stored = row("SELECT CAST(amount AS DOUBLE) AS amount, CAST(base_amount AS DOUBLE) AS base_amount, transaction_type "
                                         "FROM financial_transactions WHERE id = %s", {id});
    if (c.saved) {
      EXPECT_FALSE(*kept_open);
      EXPECT_DOUBLE_EQ(stored.value("amount").toDouble(), *c.saved);
      // The base amount has to be rewritten together with the amount; an edit that changed one
      // alone would leave the row inconsistent.
      EXPECT_DOUBLE_EQ(stored.value("base_amount").toDouble(), *c.saved);
      EXPECT_EQ(status(), "Finansal İşlem updated.");
      EXPECT_EQ(boxes().size(), boxes_before);
    } else {
      EXPECT_TRUE(*kept_open);
      EXPECT_DOUBLE_EQ(stored.value("amount").toDouble(), c.stored_amount);
      ASSERT_EQ(boxes().size(), boxes_before + 1);
      EXPECT_EQ(last_box()->title, "Hata");
      // The message must name the field and quote what was typed, so the user can see which entry
      // was refused.
      EXPECT_TRUE(last_box()->text.startsWith("'Tutar' ")) << last_box()->text.toStdString();
      EXPECT_TRUE(last_box()->text.contains("\"abc\"")) << last_box()->text.toStdString();
    }
    // Checked for refused edits too, where the stored type must be unchanged.
    EXPECT_EQ(stored.value("transaction_type").toString(), c.saved_type);
  }
}

// "İşlemi Düzenle" typed key by key under C and under the shop's locale: the movement holds the one
// figure the typed text reads as, as every money field reads it; a text of two readings keeps the
// dialog open with a message naming the field, and the row keeps its amount.
TEST_F(FinanceMovements, EditBooksTheAmountAsTypedOrRefusesIt) {
  open();
  const QString account = add_cash("Düzen Yazı");
  const QString id = add_movement(cash_manager(account), "Income", 10);
  pick_cash(account);
  for (const char* locale : testsupport::kDesktopLocales) {
    // The locale is taken for this pass of the loop, and the assertion below makes sure it is
    // really in force, as the results would otherwise say nothing about it.
    testsupport::ScopedDesktopLocale desktop(locale);
    ASSERT_TRUE(desktop.taken()) << locale;
    for (const testsupport::TypedAmount& c : testsupport::kTypedAmounts) {
      SCOPED_TRACE(std::string(locale) + " " + c.typed);
      // Puts the row back to 10 straight in the database, so a refused amount can be recognised by
      // the 10 that is still there, whatever the previous case saved.
      db().execute_non_query("UPDATE financial_transactions SET amount = 10, base_amount = 10 WHERE id = %s", {id});
      select_cells({{row_of(id), 2}});
      auto shown = std::make_shared<QString>();
      auto kept_open = std::make_shared<bool>(false);
      testsupport::on_next_modal([&c, shown, kept_open](QWidget* modal) {
        auto* dialog = qobject_cast<cash::EditTransactionDialog*>(modal);
        if (!dialog) return modal->close();
        dialog->amount_entry->clear();
        // Keys are sent one at a time, so whatever reacts to single keystrokes takes part; setText
        // would replace the whole content at once. The field is emptied first, so the text shown
        // must equal the text typed.
        QTest::keyClicks(dialog->amount_entry, QString::fromLatin1(c.typed));
        *shown = dialog->amount_entry->text();
        dialog->buttons->button(QDialogButtonBox::Ok)->click();
        *kept_open = dialog->isVisible();
        if (*kept_open) dialog->reject();
        return true;
      });
      const qsizetype boxes_before = boxes().size();
      finance()._edit_cash_transaction();
      EXPECT_EQ(*shown, QString::fromLatin1(c.typed)) << "nothing is cut as it is typed";
      const double stored =
          row("SELECT CAST(amount AS DOUBLE) AS amount FROM financial_transactions WHERE id = %s", {id}).value("amount").toDouble();
      // A case with a money value has one reading and is saved; one without it is ambiguous and
      // must change nothing.
      if (c.money) {
        EXPECT_FALSE(*kept_open);
        EXPECT_DOUBLE_EQ(stored, *c.money);
        EXPECT_EQ(boxes().size(), boxes_before);
      } else {
        EXPECT_TRUE(*kept_open);
        EXPECT_DOUBLE_EQ(stored, 10.0) << "nothing is booked";
        ASSERT_EQ(boxes().size(), boxes_before + 1);
        EXPECT_TRUE(last_box()->text.startsWith(QStringLiteral("'Tutar' "))) << last_box()->text.toStdString();
        // The box has to offer both readings, so the user learns why the text was refused and how
        // to write it clearly.
        EXPECT_TRUE(last_box()->text.contains(testsupport::two_readings_of(c.typed))) << last_box()->text.toStdString();
      }
    }
  }
}

TEST_F(FinanceMovements, AnEditOfARowGoneUnderTheDialogSaysSo) {
  open();
  const QString account = add_cash("Kayıp");
  const QString id = add_movement(cash_manager(account), "Income", 10);
  pick_cash(account);
  select_cells({{row_of(id), 1}});
  // Deletes the row while the dialog is open and then accepts it, so the save runs against a row
  // that no longer exists.
  testsupport::on_next_modal([this, id](QWidget* modal) {
    db().execute_non_query("DELETE FROM financial_transactions WHERE id = %s", {id});
    qobject_cast<QDialog*>(modal)->accept();
  });
  // Clears the status first, so the empty text checked at the end proves that no success message
  // was written.
  testsupport::shown_texts(*win).clear();
  finance()._edit_cash_transaction();
  ASSERT_NE(last_box(), nullptr);
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Kayıt güncellenemedi.");
  EXPECT_EQ(status(), "");
}

// Follows a search hit to its movement: the cash tab opens, the account is picked and the row is
// selected, even far down a long list.
TEST_F(FinanceMovements, ASearchHitOpensTheAccountAndSelectsTheMovement) {
  open();
  const QString account = add_cash("Arama");
  QString target;
  // One movement a day for 700 days. The target is the fourth, dated 04.01.2025, with 696 newer
  // ones after it.
  for (int i = 0; i < 700; ++i) {
    const QString id = add_movement(cash_manager(account), "Income", i + 1, "TRY",
                                    QDate(2025, 1, 1).addDays(i).toString("dd.MM.yyyy"));
    if (i == 3) target = id;  // an old one: beyond the first batch the view is handed
  }
  finance().update_all_account_combos();
  testsupport::navigate_to_item(*win, {{"type", "transaction"}, {"id", target}, {"manager_id", account}});
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(),
            testsupport::part<ShellWidgets>(*win).cash_tab_widget.data());
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->currentData().toString(), account);
  // Returns the id behind the first selected cell, or an empty string without a selection.
  // Comparing ids and not row numbers keeps the check valid after a refill.
  const auto selected = [this] {
    const QModelIndexList cells =
        testsupport::part<MoneyWidgets>(*win).cash_transaction_table->selectionModel()->selectedIndexes();
    return cells.isEmpty() ? QString() : cash_model()->index(cells.first().row(), 1).data(Qt::UserRole).toString();
  };
  EXPECT_EQ(selected(), target);
  // The tab change's refresh refills the list a moment later; the row is selected again.
  ASSERT_TRUE(testsupport::wait_past_timers(300));
  EXPECT_EQ(selected(), target);
  // The selection has to be a real one to the page as well, so the edit button must have followed
  // it.
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).cash_edit_btn->isEnabled());
}

}  // namespace
}  // namespace financetest
