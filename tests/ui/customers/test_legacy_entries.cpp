// Editing and deleting a ledger line from the older accounts screen over the real server: the line
// and the main record it points to change in one transaction with their change events (payloads
// read back from local_sync_queue); a failure leaves everything; the edit dialog's readings.

#include "legacy_accounts_fixture.h"

#include "core/records/records_money.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/debt_manager.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/edit_history_event_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>

#include <nlohmann/json.hpp>

namespace {

using crm::EditHistoryEventDialog;
using legacytest::LegacyAccountsTest;
using testsupport::on_next_modal;

using legacytest::AYSE;

// The tests put a ledger line in place, act through the window's edit or delete handler and read
// back the rows and the change events. Where events are checked, the queue's last id is noted
// after the setup, which keeps the setup's own events out of the comparison.
class LegacyEntries : public LegacyAccountsTest {
 protected:
  void SetUp() override {
    LegacyAccountsTest::SetUp();
    build_screen();
    // The range is wide because the actions work on a selected row, and the lines of March 2024
    // must be in the table to be selected; the edited dates stay inside it too.
    testsupport::part<CustomersWidgets>(*win).acc_tab_start_date->setDate(QDate(2020, 1, 1));
    testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate(2030, 12, 31));
    choose(AYSE);
  }

  // The manager is given the record itself and the id is read from it afterwards, so the id must
  // not be taken before add_item(). Nothing links the debt to a ledger line until line() stores
  // this id.
  QString add_debt(double amount, const char* currency = "TRY", const char* debt_type = "Cash") {
    core::db::DebtRecord record{.record_type = QStringLiteral("Receivable"),
                                .person_full_name = AYSE,
                                .transaction_date = QStringLiteral("05.03.2024"),
                                .debt_type = QString::fromLatin1(debt_type),
                                .original_amount = amount,
                                .currency = QString::fromLatin1(currency),
                                .total_amount_base = amount};
    if (QLatin1String(debt_type) == QLatin1String("Product")) {
      record.product_type = QStringLiteral("Bilezik");
      record.product_quantity = 2;
    }
    testsupport::part<AppServices>(*win).debt_manager->add_item(record);
    return record.id;
  }
  QString add_movement(double amount) {
    core::db::FinancialTransaction t{.transaction_date = QStringLiteral("05.03.2024"),
                                     .transaction_type = QStringLiteral("Income"),
                                     .original_amount = amount,
                                     .currency = QStringLiteral("TRY"),
                                     .base_amount = amount,
                                     .description = QStringLiteral("Tahsilat")};
    testsupport::part<AppServices>(*win).cash_managers->value(cash_id)->add_item(t);
    return t.id;
  }
  // The link to the main record is added by SQL after the insert; without a related id the line
  // stands alone. The time 14:35:10 lets the tests see whether it survives a change of date.
  QString line(const char* currency, double debt, double credit, const QString& related = QString(),
               const char* description = "Satır") {
    core::db::CustomerHistoryEvent e = add_line(AYSE, "2024-03-05T14:35:10", currency, debt, credit, description);
    if (!related.isEmpty()) {
      db().execute_non_query(
          QStringLiteral("UPDATE customer_history_events SET related_id = '%1' WHERE id = '%2'").arg(related, e.id));
    }
    return e.id;
  }
  // Shows the screen and selects the row of `id`.
  void select(const QString& id) {
    // Refreshes first, as the line was written without the screen knowing. The row's id sits in
    // the first cell's user data. A failed assertion leaves only this helper, not the calling
    // test.
    crm()._update_new_accounts_tab_view();
    for (int row = 0; row < table().rowCount(); ++row)
      if (table().item(row, 0)->data(Qt::UserRole).toString() == id) table().selectRow(row);
    ASSERT_FALSE(table().selectedItems().isEmpty());
  }
  // The handler is set before the action, because the action does not return until its dialog
  // closes. The fill function is copied into the handler, so it does not depend on the caller's
  // argument staying alive.
  void edit(const QString& id, const std::function<void(EditHistoryEventDialog&)>& fill) {
    select(id);
    on_next_modal([fill](QWidget* modal) {
      auto* d = dynamic_cast<EditHistoryEventDialog*>(modal);
      if (!d) return;
      fill(*d);
      d->buttons->button(QDialogButtonBox::Ok)->click();
    });
    crm()._acc_tab_edit_record();
  }
  // Casting the timestamp gives text with its time, so a date edit that lost the time would show.
  // A missing line gives an empty string, as in the two readers below.
  QString entry(const QString& id) {
    return lines(QStringLiteral("SELECT *, CAST(event_date AS CHAR) AS at FROM customer_history_events "
                                "WHERE id = '%1'")
                     .arg(id),
                 {"at", "description", "currency", "debt_original", "credit_original"})
        .value(0);
  }
  QString debt(const QString& id) {
    return lines(QStringLiteral("SELECT * FROM debt_records WHERE id = '%1'").arg(id),
                 {"original_amount", "total_amount_base", "currency", "description", "transaction_date"})
        .value(0);
  }
  QString movement(const QString& id) {
    return lines(QStringLiteral("SELECT * FROM financial_transactions WHERE id = '%1'").arg(id),
                 {"amount", "base_amount", "currency", "description", "transaction_date"})
        .value(0);
  }
  // The change events queued since `from` (an id of local_sync_queue).
  QStringList events_since(qint64 from) {
    return lines(QStringLiteral("SELECT * FROM local_sync_queue WHERE id > %1 ORDER BY id").arg(from),
                 {"table_name", "action_type", "record_id"});
  }
  qint64 last_event() {
    return db().fetch_one(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS m FROM local_sync_queue"))
        ->value(QStringLiteral("m"))
        .toLongLong();
  }
  // The index counts events after the mark, in the order they were queued. Past the last one the
  // text is empty and parse() throws, which fails the test.
  nlohmann::ordered_json payload(qint64 from, int index) {
    const QStringList texts = lines(
        QStringLiteral("SELECT * FROM local_sync_queue WHERE id > %1 ORDER BY id").arg(from), {"payload_json"});
    return nlohmann::ordered_json::parse(texts.value(index).toStdString());
  }
};

TEST_F(LegacyEntries, DialogShowsTheLine) {
  core::db::CustomerHistoryEvent e{.person_full_name = AYSE,
                                   .event_date = QStringLiteral("2024-03-05T14:35:10"),
                                   .event_type = QStringLiteral("Nakit"),
                                   .description = QStringLiteral(R"({"mode": "PaidIn"})")};
  e.debt_original = 1234;
  e.currency = QStringLiteral("USD");
  EditHistoryEventDialog d(e, core::SafeLangDict(), nullptr);
  EXPECT_EQ(d.windowTitle(), "edit_transaction");
  // A whole amount is shown without decimals; the 1234.5 further down gets two, as 1234.50, and
  // neither has a thousands separator.
  EXPECT_EQ(d.amount_entry->text(), "1234");
  EXPECT_EQ(d.description_entry->text(), R"({"mode": "PaidIn"})");
  EXPECT_EQ(d.currency_combo->currentText(), "USD");
  EXPECT_EQ(d.date_entry->date(), QDate(2024, 3, 5));
  EXPECT_FALSE(d.get_data().value("amount_changed").toBool());
  d.date_entry->setDate(QDate(2024, 4, 1));
  d.amount_entry->setText(QStringLiteral("12,5"));
  const QVariantMap data = d.get_data();
  // The dialog edits the day alone: the time of the line, 14:35:10, is carried over into the new
  // value.
  EXPECT_EQ(data.value("event_date"), "2024-04-01T14:35:10");
  EXPECT_EQ(data.value("amount").toDouble(), 12.5);
  EXPECT_TRUE(data.value("amount_changed").toBool());
  EXPECT_TRUE(data.value("update_main").toBool());
  d.amount_entry->setText(QString());
  EXPECT_EQ(d.get_data().value("amount").toDouble(), 0.0);

  // With the debt at 0 the amount comes from the credit column. The product name in the currency
  // field is added to the fixed choices, so that it can stay selected; a blank currency opens on
  // TRY.
  e.debt_original = 0;
  e.credit_original = 1234.5;
  e.currency = QStringLiteral("Bilezik");
  EditHistoryEventDialog goods(e, core::SafeLangDict(), nullptr);
  EXPECT_EQ(goods.amount_entry->text(), "1234.50");
  EXPECT_EQ(combo_items(goods.currency_combo), (QStringList{"TRY", "USD", "EUR", "GBP", "Bilezik"}));
  EXPECT_EQ(goods.currency_combo->currentText(), "Bilezik");
  e.currency = QString();
  EditHistoryEventDialog plain(e, core::SafeLangDict(), nullptr);
  EXPECT_EQ(plain.currency_combo->currentText(), "TRY");
}

// The related id matches a debt, so the edit is carried over to it: both of its amounts become
// 12.5, the description arrives trimmed and the date without the time. The line's event is queued
// before the debt's.
TEST_F(LegacyEntries, EditRoutesToTheDebt) {
  const QString debt_id = add_debt(100);
  const QString id = line("TRY", 100, 0, debt_id);
  const qint64 from = last_event();
  edit(id, [](EditHistoryEventDialog& d) {
    d.date_entry->setDate(QDate(2024, 4, 2));
    d.amount_entry->setText(QStringLiteral("12,5"));
    d.description_entry->setText(QStringLiteral("  Düzeltildi "));
  });
  EXPECT_EQ(entry(id), "2024-04-02 14:35:10|Düzeltildi|TRY|12.5|0") << entry(id).toStdString();
  EXPECT_EQ(debt(debt_id), "12.5|12.5|TRY|Düzeltildi|2024-04-02");
  EXPECT_EQ(events_since(from), (QStringList{"customer_history_events|UPDATE|" + id, "debt_records|UPDATE|" + debt_id}));
  const auto first = payload(from, 0);
  EXPECT_EQ(first["meta"]["source"], "CRMManager._acc_tab_edit_record");
  EXPECT_EQ(first["before"]["description"], "Satır");
  EXPECT_EQ(first["after"]["description"], "Düzeltildi");
  EXPECT_EQ(first["profile_id"], profile_id.toStdString());
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "Kayıt başarıyla güncellendi.");
}

// The amount goes back to the side it came from: a credit line of 80 becomes a credit of 90, not a
// debt.
TEST_F(LegacyEntries, EditRoutesToTheMovementAndSkipsSales) {
  const QString movement_id = add_movement(80);
  const QString id = line("TRY", 0, 80, movement_id);
  const qint64 from = last_event();
  edit(id, [](EditHistoryEventDialog& d) { d.amount_entry->setText(QStringLiteral("90")); });
  EXPECT_EQ(entry(id), "2024-03-05 14:35:10|Satır|TRY|0|90") << entry(id).toStdString();
  EXPECT_EQ(movement(movement_id), "90|90|TRY|Satır|2024-03-05");
  EXPECT_EQ(events_since(from),
            (QStringList{"customer_history_events|UPDATE|" + id, "financial_transactions|UPDATE|" + movement_id}));

  // This id belongs to neither a debt nor a movement, so the line is changed alone and a single
  // event is queued.
  const QString sale_line = line("TRY", 50, 0, QStringLiteral("11111111-2222-3333-4444-555555555555"), "Satış");
  const qint64 later = last_event();
  edit(sale_line, [](EditHistoryEventDialog& d) { d.amount_entry->setText(QStringLiteral("55")); });
  EXPECT_EQ(events_since(later), (QStringList{"customer_history_events|UPDATE|" + sale_line}));
}

TEST_F(LegacyEntries, UnchangedEditStillQueuesTheLinesEvent) {
  const QString debt_id = add_debt(100);
  const QString id = line("TRY", 100, 0, debt_id);
  // Brings the debt to exactly what the edit would write, so that nothing in it changes. Its event
  // then has to be missing, while the line's is queued even without a change.
  db().execute_non_query(
      QStringLiteral("UPDATE debt_records SET description = 'Satır', transaction_date = '2024-03-05' WHERE id = '%1'")
          .arg(debt_id));
  const qint64 from = last_event();
  edit(id, [](EditHistoryEventDialog&) {});
  EXPECT_EQ(events_since(from), (QStringList{"customer_history_events|UPDATE|" + id}));
}

// The line's currency is a product name and its amount 0. With only the text edited, the debt
// keeps its 0, its EUR and its quantity of 2; taking over the line's currency would turn EUR into
// Bilezik.
TEST_F(LegacyEntries, CorrectingAGoodsLinesTextKeepsItsDebt) {
  const QString debt_id = add_debt(0, "EUR", "Product");
  const QString id = line("Bilezik", 0, 0, debt_id, "Emanet");
  edit(id, [](EditHistoryEventDialog& d) { d.description_entry->setText(QStringLiteral("Emanet bilezik")); });
  EXPECT_EQ(entry(id), "2024-03-05 14:35:10|Emanet bilezik|Bilezik|0|0") << entry(id).toStdString();
  EXPECT_EQ(debt(debt_id), "0|0|EUR|Emanet bilezik|2024-03-05");
  EXPECT_EQ(lines(QStringLiteral("SELECT product_quantity FROM debt_records"), {"product_quantity"}),
            (QStringList{"2"}));
}

TEST_F(LegacyEntries, DeleteRemovesTheLineAndItsDebt) {
  // Not linked to the line, so it has to outlive the delete.
  const QString movement_id = add_movement(10);
  const QString debt_id = add_debt(100);
  const QString id = line("TRY", 100, 0, debt_id);
  select(id);
  // Answer 0 confirms the delete and 1, in the next test, declines it. It is set beforehand
  // because the question comes up inside the delete call.
  prompts().answer(0);
  const qint64 from = last_event();
  crm()._acc_tab_delete_record();
  EXPECT_EQ(prompts().calls().last().title, "Silme Onayı");
  EXPECT_EQ(prompts().calls().last().text,
            "'Satır' işlemini silmek istiyor musunuz?\n\nBU İŞLEM İLİŞKİLİ ANA KAYITLARI DA SİLECEKTİR!");
  EXPECT_EQ(events_since(from),
            (QStringList{"customer_history_events|DELETE|" + id, "debt_records|DELETE|" + debt_id}));
  EXPECT_EQ(payload(from, 1)["meta"]["source"], "CRMManager._acc_tab_delete_record");
  // A delete leaves no row behind, so its event carries null as the later state.
  EXPECT_TRUE(payload(from, 1)["after"].is_null());
  EXPECT_EQ(count("debt_records"), 0);
  EXPECT_EQ(movement(movement_id).isEmpty(), false);
  EXPECT_EQ(testsupport::shown_texts(*win).last(),
            "Kayıt ve ilişkili veriler başarıyla silindi.");
  EXPECT_EQ(table().rowCount(), 0);

  const QString alone = line("TRY", 5, 0);
  select(alone);
  prompts().answer(0);
  const qint64 later = last_event();
  crm()._acc_tab_delete_record();
  EXPECT_EQ(events_since(later), (QStringList{"customer_history_events|DELETE|" + alone}));
}

TEST_F(LegacyEntries, DeclinedOrFailedDeleteKeepsEverything) {
  const QString debt_id = add_debt(100);
  const QString id = line("TRY", 100, 0, debt_id);
  select(id);
  prompts().answer(1);
  const auto before = counts();
  crm()._acc_tab_delete_record();
  EXPECT_EQ(counts(), before);

  // The trigger refuses the delete of the debt. The unchanged counts show that the line's own
  // delete does not stay either, as both belong to one transaction. The row picked before the
  // declined attempt serves this one too.
  db().execute_non_query(QStringLiteral("CREATE TRIGGER keep_debts BEFORE DELETE ON debt_records FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  prompts().answer(0);
  crm()._acc_tab_delete_record();
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(prompts().calls().last().title, "Hata");
  EXPECT_TRUE(prompts().calls().last().text.startsWith("Silme işlemi veritabanı hatası nedeniyle geri alındı:\n"));
}

TEST_F(LegacyEntries, DeletingAVanishedLine) {
  const QString id = line("TRY", 5, 0);
  select(id);
  // The table on screen still shows the row, so the handler works from an id that is gone and has
  // to report that instead of deleting.
  db().execute_non_query(QStringLiteral("DELETE FROM customer_history_events"));
  crm()._acc_tab_delete_record();
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "Kayıt veritabanında bulunamadı.");
}

}  // namespace
