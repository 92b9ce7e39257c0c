// The scheduled transactions page offscreen: adding from the form, the table's order and texts,
// deleting with its right, editing through the dialog, and the complete button.

#include "tests/ui/money/scheduled_fixture.h"

#include "support/screenshot.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/money/edit_scheduled_transaction_dialog.h"
#include "ui/money/money_screen.h"
#include "ui/money/money_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace scheduledtest {
namespace {

using Kind = testsupport::PromptCall::Kind;

// Works the page through its screen object and checks three places: the prompts raised, the rows
// stored in scheduled_transactions, and the cells of the page's table. Every test starts with
// open_page(), since the window parts and the table are used right after it. Items written behind
// the page's back need a redraw call before the table is read. Answers to prompts are queued, and
// callbacks for modal dialogs registered, before the call that raises them, because that call does
// not return until the prompt or dialog is done.
class ScheduledPage : public ScheduledTest {};

// The cases share one window and one database, so their order matters: "largest" is the one case
// that stores a row and must stay last, as the refused ones before it expect a count of 0. The
// blank description without an account breaks two rules at once and expects "Eksik bilgi", which
// shows that the description is judged before the account.
TEST_F(ScheduledPage, AddChecksInOrder) {
  open_page();
  struct Case {
    const char* name;
    QString amount;
    QString description;
    bool with_account;
    QString box_title;  // empty: stored
    // An empty text means that the title alone is compared.
    QString box_text;
  } const cases[] = {
      {"zero", "0", "Kira", true, "Hata", ""},
      {"too big", "1000000000", "Kira", true, "Hata", ""},
      {"empty amount", "", "Kira", true, "Eksik bilgi", ""},
      {"blank description, no account", "50", "   ", false, "Uyarı", "Eksik bilgi"},
      {"no account", "50", "Kira", false, "Uyarı", "Lütfen bir hesap seçin."},
      {"largest", "999999999", "Kira", true, "", ""},
  };
  // Set once for the whole loop. A person of blanks must count as no person, which the NULL check
  // on person_full_name at the end confirms.
  testsupport::part<MoneyWidgets>(*win).st_person_combo->setEditText("  ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.with_account) {
      // A case without an account empties the combo, so the next one that needs an account has to
      // fill it again; "largest" would otherwise be refused for want of one.
      finance().update_all_account_combos();
    } else {
      testsupport::part<MoneyWidgets>(*win).st_target_account_combo->clear();
    }
    testsupport::part<MoneyWidgets>(*win).st_amount_entry->setText(c.amount);
    testsupport::part<MoneyWidgets>(*win).st_description_entry->setText(c.description);
    // The prompts pile up over the cases, so the checks compare against the count taken just
    // before the call.
    const qsizetype calls = prompts->calls().size();
    testsupport::part<MoneyScreen>(*win)._add_scheduled_transaction();
    const qint64 stored = count("scheduled_transactions");
    if (c.box_title.isEmpty()) {
      EXPECT_EQ(prompts->calls().size(), calls);
      EXPECT_EQ(stored, 1);
    } else {
      // An assertion and not an expectation, because last_box() is dereferenced on the next line.
      ASSERT_EQ(prompts->calls().size(), calls + 1);
      EXPECT_EQ(last_box()->title, c.box_title);
      if (!c.box_text.isEmpty()) {
        EXPECT_EQ(last_box()->text, c.box_text);
      }
      EXPECT_EQ(stored, 0);
      // A refused add leaves the form as typed, so the user can correct the amount.
      EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_amount_entry->text(), c.amount);
    }
  }
  const QVariantMap item = row("SELECT * FROM scheduled_transactions", {});
  EXPECT_EQ(item.value("amount").toDouble(), 999999999.0);
  EXPECT_TRUE(item.value("person_full_name").isNull());
  EXPECT_EQ(item.value("status").toString(), "Pending");
  // The test picks no account itself; the refilled combo's own selection is the main cash account.
  EXPECT_EQ(item.value("target").toString(), main_cash());
}

// The form is filled with display words and untidy input, and the row must hold the stored forms:
// "Gider" becomes "Expense", "1250,50" becomes 1250.5, and "  Kira " becomes "Kira".
TEST_F(ScheduledPage, AFormAfterAnAddKeepsAllButAmountAndDescription) {
  open_page();
  const QString pos = add_card("Pos");
  // The card was added after the page opened. If the combo lacked it, findData would return -1 and
  // setCurrentIndex(-1) would leave no account selected.
  finance().update_all_account_combos();
  testsupport::part<MoneyWidgets>(*win).st_due_date->setDate(QDate(2026, 5, 20));
  testsupport::part<MoneyWidgets>(*win).st_type_combo->setCurrentText("Gider");
  testsupport::part<MoneyWidgets>(*win).st_currency_combo->setCurrentText("USD");
  // An entry's data is the pair of kind and id, so the search does not depend on the entry's
  // wording.
  testsupport::part<MoneyWidgets>(*win).st_target_account_combo->setCurrentIndex(
      testsupport::part<MoneyWidgets>(*win).st_target_account_combo->findData(QStringList{"card", pos}));
  testsupport::part<MoneyWidgets>(*win).st_person_combo->setEditText("  Ayşe  ");
  testsupport::part<MoneyWidgets>(*win).st_amount_entry->setText("1250,50");
  testsupport::part<MoneyWidgets>(*win).st_description_entry->setText("  Kira ");
  testsupport::part<MoneyScreen>(*win)._add_scheduled_transaction();

  EXPECT_EQ(status(), "Scheduled transaction added.");
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).st_amount_entry->text().isEmpty());
  EXPECT_TRUE(testsupport::part<MoneyWidgets>(*win).st_description_entry->text().isEmpty());
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_due_date->date(), QDate(2026, 5, 20));
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_type_combo->currentText(), "Gider");
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_currency_combo->currentText(), "USD");
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_target_account_combo->currentData().toStringList(),
            QStringList({"card", pos}));
  // Trimming happens on the way to the database: the box keeps the typed blanks while the stored
  // name is "Ayşe".
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).st_person_combo->currentText(), "  Ayşe  ");

  const QVariantMap item = row("SELECT * FROM scheduled_transactions", {});
  EXPECT_EQ(item.value("due_date").toDate(), QDate(2026, 5, 20));
  EXPECT_EQ(item.value("transaction_type").toString(), "Expense");
  EXPECT_EQ(item.value("amount").toDouble(), 1250.5);
  EXPECT_EQ(item.value("currency").toString(), "USD");
  EXPECT_EQ(item.value("description").toString(), "Kira");
  EXPECT_EQ(item.value("target").toString(), pos);
  EXPECT_EQ(item.value("person_full_name").toString(), "Ayşe");
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(column(5), QStringList({"Kart (Pos)"}));
}

// Expected order: the completed row first although 15.12.2025 is an earlier date, then the undated
// one, then the rest by date. Sorting the date texts would put "03.01.2026" before "15.12.2025",
// so the last two rows prove that real dates are compared.
TEST_F(ScheduledPage, TableOrderTextsAndGreyCompletedStatus) {
  open_page();
  const QString ana = main_cash();
  const QString pos = add_card("Pos");
  const QString old_till = add_cash("Eski Kasa");
  // The item added below points at this deleted account, and the table must still show its name.
  // The id "nowhere", which belongs to no account, gives "Unknown" instead.
  testsupport::part<AppServices>(*win).cash_account_manager->delete_item(old_till);
  const auto completed = add_item(ana, "01.01.2026", "tamam", "Completed", 10, "Expense");
  const auto december = add_item(pos, "15.12.2025", "aralık");
  const auto january = add_item("nowhere", "03.01.2026", "ocak", "Pending", 20, "Transfer");
  const auto undated = add_item(old_till, "", "tarihsiz");
  testsupport::part<MoneyScreen>(*win).update_scheduled_transactions_display();

  EXPECT_EQ(column(4), QStringList({"tamam", "tarihsiz", "aralık", "ocak"}));
  EXPECT_EQ(column(0), QStringList({"01.01.2026", "", "15.12.2025", "03.01.2026"}));
  EXPECT_EQ(column(1), QStringList({"Gider", "Gelir", "Gelir", "Transfer"}));
  EXPECT_EQ(column(2), QStringList({"10 TRY", "100 TRY", "100 TRY", "20 TRY"}));
  EXPECT_EQ(column(5), QStringList({"Nakit (Ana Kasa)", "Nakit (Eski Kasa)", "Kart (Pos)", "Unknown"}));
  EXPECT_EQ(column(6), QStringList({"Tamamlandı", "Bekliyor", "Bekliyor", "Bekliyor"}));
  // The id travels as user data on the first column's cell. Checking the first and last rows shows
  // that the ids moved along with the sorted texts.
  EXPECT_EQ(table()->item(0, 0)->data(Qt::UserRole).toString(), completed.id);
  EXPECT_EQ(table()->item(3, 0)->data(Qt::UserRole).toString(), january.id);
  EXPECT_EQ(table()->item(0, 6)->foreground().color(), QColor("gray"));
  // NoBrush is the style of a cell whose foreground was never set, so this proves that the grey
  // stays on the status cell and does not spread over the row.
  for (int c = 0; c < 6; ++c) EXPECT_EQ(table()->item(0, c)->foreground().style(), Qt::NoBrush) << c;
  EXPECT_EQ(table()->item(1, 6)->foreground().style(), Qt::NoBrush);
  (void)december;
  (void)undated;
}

// The first call has no row selected and still gets the refusal, so the right is checked before
// the selection.
TEST_F(ScheduledPage, DeleteNeedsTheRightFirst) {
  open_page(employee_user("Su", {"perm_scheduled"}));
  const auto t = add_item(main_cash(), "01.02.2026", "kira");
  testsupport::part<MoneyScreen>(*win).update_scheduled_transactions_display();
  testsupport::part<MoneyScreen>(*win)._delete_scheduled_transaction();  // nothing selected, still refused
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->title, "Yetki Hatası");
  EXPECT_EQ(last_box()->text, "Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)");
  select(t.id);
  testsupport::part<MoneyScreen>(*win)._delete_scheduled_transaction();
  EXPECT_EQ(boxes().size(), 2);
  // The condition rides along in the table argument of count(). Deleting sets a flag on the row,
  // so the live rows are what has to be counted.
  EXPECT_EQ(count("scheduled_transactions WHERE is_deleted = 0"), 1);

  // The right is granted in the running session and must take effect at the next click, without
  // opening the page again.
  testsupport::part<AppServices>(*win).current_user["permissions"] = QStringList{"perm_scheduled", "delete_all"};
  select(t.id);
  prompts->answer("Hayır");
  testsupport::part<MoneyScreen>(*win)._delete_scheduled_transaction();
  EXPECT_EQ(last_box()->title, "Sil");
  EXPECT_EQ(last_box()->text, "emin misiniz?");
  EXPECT_EQ(count("scheduled_transactions WHERE is_deleted = 0"), 1);
  // No new select() here: the selection has to survive the declined question, or this call would
  // have nothing to delete.
  prompts->answer("Evet");
  testsupport::part<MoneyScreen>(*win)._delete_scheduled_transaction();
  EXPECT_EQ(count("scheduled_transactions WHERE is_deleted = 0"), 0);
  EXPECT_EQ(table()->rowCount(), 0);
  EXPECT_EQ(status(), "Scheduled transaction deleted.");
}

// Drives the edit dialog once it is up; `act` fills it and accepts or rejects.
void on_edit_dialog(std::function<void(cash::EditScheduledTransactionDialog&)> act) {
  // The callback runs later, inside the call that opens the dialog, so it holds its own copy of
  // act.
  testsupport::on_next_modal([act](QWidget* modal) {
    auto* dialog = qobject_cast<cash::EditScheduledTransactionDialog*>(modal);
    if (!dialog) {
      ADD_FAILURE() << "no edit dialog";
      // Rejecting a foreign dialog lets the blocked call return, so the test fails with a message
      // and does not hang.
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      return;
    }
    act(*dialog);
  });
}

// One item goes through four outcomes, and their order matters: the cancelled and refused edits
// are compared with the untouched row in "before", the accepted edit changes that row, and the
// last step deletes it.
TEST_F(ScheduledPage, EditAcceptedCancelledAndRefused) {
  open_page(employee_user("Su", {"perm_scheduled"}));
  const QString zeta = add_cash("Zeta");
  const QString alfa = add_cash("Alfa");
  const QString hidden = add_cash("Gizli");
  const QString pos = add_card("Pos");
  testsupport::part<AppServices>(*win).current_user["allowed_cash_accounts"] = QStringList{zeta, alfa};
  testsupport::part<AppServices>(*win).current_user["allowed_card_accounts"] = QStringList{pos};
  // The item's own target is an account outside the user's lists, so the dialog opens on an item
  // whose current account it may not offer.
  const auto t = add_item(hidden, "01.02.2026", "kira");
  const QVariantMap before = stored(t.id);

  // Cancelled: nothing changes. The list holds only what the user may use, each kind by name.
  QStringList listed;
  on_edit_dialog([&listed](cash::EditScheduledTransactionDialog& d) {
    for (int i = 0; i < d.st_target_account_combo->count(); ++i) listed << d.st_target_account_combo->itemText(i);
    // Typing an amount before rejecting makes the check meaningful: a dialog that stored its
    // values on cancel would turn the amount into 5.
    d.st_amount_entry->setText("5");
    d.reject();
  });
  select(t.id);
  testsupport::part<MoneyScreen>(*win)._edit_scheduled_transaction();
  // Zeta was created before Alfa, so this order comes from sorting by name within the cash
  // accounts, with cards after them.
  EXPECT_EQ(listed.mid(0, 3), QStringList({"Nakit - Alfa", "Nakit - Zeta", "Kart - Pos"}));
  EXPECT_FALSE(listed.contains("Nakit - Gizli"));
  EXPECT_EQ(stored(t.id), before);

  // Refused amounts: a warning, nothing stored.
  for (const QString amount : {"abc", "0", "-5", "1000000000"}) {
    SCOPED_TRACE(amount.toStdString());
    // The hook serves one modal, so it is registered again for each amount.
    on_edit_dialog([amount](cash::EditScheduledTransactionDialog& d) {
      d.st_amount_entry->setText(amount);
      d.accept();
    });
    select(t.id);
    testsupport::part<MoneyScreen>(*win)._edit_scheduled_transaction();
    ASSERT_TRUE(last_box());
    EXPECT_EQ(last_box()->title, "Uyarı");
    EXPECT_EQ(last_box()->text, "Eksik bilgi");
    EXPECT_EQ(stored(t.id), before);
  }

  // Accepted: the dialog's values are stored; the person and the status stay.
  on_edit_dialog([alfa](cash::EditScheduledTransactionDialog& d) {
    // The largest amount that passes; 1000000000, one more, was refused above.
    d.st_amount_entry->setText("999999999");
    d.st_description_entry->setText(" yeni ");
    d.st_due_date->setDate(QDate(2026, 7, 1));
    d.st_target_account_combo->setCurrentIndex(d.st_target_account_combo->findText("Nakit - Alfa"));
    d.accept();
  });
  select(t.id);
  testsupport::part<MoneyScreen>(*win)._edit_scheduled_transaction();
  const QVariantMap after = stored(t.id);
  EXPECT_EQ(after.value("amount").toDouble(), 999999999.0);
  EXPECT_EQ(after.value("description").toString(), "yeni");
  EXPECT_EQ(after.value("due_date").toDate(), QDate(2026, 7, 1));
  EXPECT_EQ(after.value("target").toString(), alfa);
  EXPECT_EQ(after.value("status").toString(), "Pending");
  EXPECT_EQ(status(), "Scheduled transaction updated.");
  EXPECT_EQ(column(5), QStringList({"Nakit (Alfa)"}));

  // The store refuses (the item went meanwhile): the error box, not the success text.
  const qsizetype shown = boxes().size();
  // The row is removed while the dialog is open, so the edit starts from an existing item and
  // fails at the moment of storing.
  on_edit_dialog([this, id = t.id](cash::EditScheduledTransactionDialog& d) {
    db().execute_non_query("DELETE FROM scheduled_transactions WHERE id = %s", {id});
    d.accept();
  });
  select(t.id);
  // The success text of the previous edit would otherwise still be there and spoil the check for
  // an empty status.
  testsupport::shown_texts(*win).clear();
  testsupport::part<MoneyScreen>(*win)._edit_scheduled_transaction();
  ASSERT_EQ(boxes().size(), shown + 1);
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Scheduled transaction could not be updated.");
  EXPECT_TRUE(status().isEmpty());
}

TEST_F(ScheduledPage, CompleteButtonAsksThenPosts) {
  open_page();
  {
    // The button is on the money category, whose lists the refresh after the posting reloads.
    ShellWidgets& shell = testsupport::part<ShellWidgets>(*win);
    // Blocking the signals switches the tab without running what its change would start. The
    // enclosing block ends the silence before the steps under test.
    const QSignalBlocker quiet(shell.tabs);
    shell.tabs->setCurrentWidget(shell.finance_tab_widget);
  }
  // Due five days ahead, so the posting date checked below can be told apart from the due date.
  const auto pending = add_item(main_cash(), days_from_today(5), "Kira", "Pending", 750);
  const auto done = add_item(main_cash(), "01.01.2026", "Eski", "Completed");

  select(done.id);
  testsupport::part<MoneyScreen>(*win)._complete_selected_scheduled_transaction();
  // An item that is already completed is turned away without even a question.
  EXPECT_TRUE(prompts->calls().isEmpty());

  select(pending.id);
  prompts->answer("Hayır");
  testsupport::part<MoneyScreen>(*win)._complete_selected_scheduled_transaction();
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(last_box()->title, "Şimdi Tamamla");
  EXPECT_EQ(last_box()->text, "'Kira' - emin misiniz?");
  EXPECT_EQ(count("financial_transactions"), 0);

  select(pending.id);
  prompts->answer("Evet");
  testsupport::part<MoneyScreen>(*win)._complete_selected_scheduled_transaction();
  EXPECT_EQ(count("financial_transactions"), 1);
  EXPECT_EQ(stored(pending.id).value("status").toString(), "Completed");
  const QVariantMap posted = row("SELECT * FROM financial_transactions", {});
  // Completing early books the money today, not on the due date.
  EXPECT_EQ(posted.value("transaction_date").toDate(), QDate::currentDate());
  // This id is the link from the posting back to the scheduled item.
  EXPECT_EQ(posted.value("related_record_id").toString(), pending.id);
  EXPECT_EQ(posted.value("account_id").toString(), main_cash());
  EXPECT_EQ(status(), "Tamamlandı.");
  EXPECT_EQ(column(6), QStringList({"Tamamlandı", "Tamamlandı"}));
}

// Produces a picture and asserts nothing. The rows cover a description with angle brackets, an
// amount with decimals and an account that cannot be found.
TEST_F(ScheduledPage, ScreenOfThePage) {
  open_page();
  const QString pos = add_card("Pos");
  add_item(main_cash(), "01.01.2026", "Kira <Ocak>", "Completed", 15000);
  add_item(pos, "15.12.2025", "Elektrik", "Pending", 1250.75, "Expense");
  add_item("nowhere", "03.01.2026", "Bilinmeyen hesap", "Pending", 300);
  testsupport::part<MoneyScreen>(*win).update_scheduled_transactions_display();
  page->show();
  testsupport::save_screenshot(page.get(), "scheduled-page.png");
}

}  // namespace
}  // namespace scheduledtest
