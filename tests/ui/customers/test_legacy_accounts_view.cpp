// The older customer accounts screen over the real server, in a test host: rows newest first with
// the balance after each line over the whole history, inclusive day bounds, the summary labels,
// the cleared state and the button rules; without the person selector nothing is read.

#include "legacy_accounts_fixture.h"

#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/customers_widgets.h"

#include <QTest>

namespace {

using legacytest::LegacyAccountsTest;

using legacytest::AYSE;

// Apart from the last test, which calls the balance rule directly, the tests build the screen,
// write ledger lines and call the refresh by hand, then compare the table and the labels as text.
// seed() writes to the date fields, so build_screen() has to come first.
class LegacyAccountsView : public LegacyAccountsTest {
 protected:
  // Eight lines of Ayşe (one before the range, one after it, one with an unreadable date), and a
  // line of another person.
  void seed() {
    testsupport::part<AppServices>(*win).person_manager->update_item(
        testsupport::part<AppServices>(*win).person_manager->find_by_attribute(QStringLiteral("full_name"), AYSE)->id,
        {{QStringLiteral("phone_number"), QStringLiteral("0532 111 22 33")},
         {QStringLiteral("address"), QStringLiteral("Kapalıçarşı <b>No 5</b>")}});
    // One second before the range opens: the line gets no row, yet its 1000 TRY stays in the
    // balances of the rows that are shown.
    add_line(AYSE, "2023-12-31T23:59:59", "TRY", 1000, 0, "Devir");
    add_line(AYSE, "2024-03-01T00:00:00", "TRY", 0, 250, "Tahsilat ilk gün");
    add_line(AYSE, "2024-03-10T12:00:00", "USD", 100, 40, "Dolar borcu");
    // The date is blanked by SQL after the insert. The line then fits no day range, but its 5 TRY
    // already counts in the oldest shown row: 1000 + 5 - 250 = 755.
    const auto undated = add_line(AYSE, "2024-03-11T09:00:00", "TRY", 5, 0, "Tarihsiz");
    db().execute_non_query(
        QStringLiteral("UPDATE customer_history_events SET event_date = NULL WHERE id = '%1'").arg(undated.id));
    // A mixed exchange keeps its figures in the JSON text, with 0 in both amount columns: the TRY
    // balance is expected to go from 755 to 455 and 2.000 Has to appear.
    add_line(AYSE, "2024-03-12T10:00:00", "Karma", 0, 0,
             R"({"mode": "ExchangePayable", "main_desc": "Takas", "exchange_items": [{"type": "TRY", "amount": 300}, )"
             R"({"type": "Has", "amount": 2, "gram": 2, "karat": "22"}]})",
             "Takas");
    add_line(AYSE, "2024-03-20T15:30:00", "XAU", 3, 0, "Yabancı");
    add_line(AYSE, "2024-03-31T23:59:59", "TRY", 0, 100, "Son gün");
    add_line(AYSE, "2024-04-01T00:00:00", "TRY", 40, 0, "Aralık dışı");
    add_line(QStringLiteral("Zeynep Kaya"), "2024-03-15T10:00:00", "TRY", 999, 0, "Başkası");
    testsupport::part<CustomersWidgets>(*win).acc_tab_start_date->setDate(QDate(2024, 3, 1));
    testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate(2024, 3, 31));
  }
};

// Checks the running balances row by row. From the bottom up, TRY goes 755, 755, 455 after the
// exchange, 455, then 355 after the credit of 100 on the 31st. USD is 100 - 40 = 60, and XAU joins
// with its first line.
TEST_F(LegacyAccountsView, RowsNewestFirstWithWholeHistoryBalances) {
  build_screen();
  seed();
  choose(AYSE);
  crm()._update_new_accounts_tab_view();

  const QStringList shown = rows();
  ASSERT_EQ(shown.size(), 5) << shown.join('\n').toStdString();
  EXPECT_EQ(shown[0], "Nakit | 31.03.2024 23:59 | Son gün | TRY | 100 | 2.000 Has (2 gr 22) | 355 TRY | 60 USD | 3.000 XAU");
  EXPECT_EQ(shown[1], "Nakit | 20.03.2024 15:30 | Yabancı | XAU | 3.000 | 2.000 Has (2 gr 22) | 455 TRY | 60 USD | 3.000 XAU");
  const QStringList exchange = shown[2].split(QStringLiteral(" | "));
  EXPECT_EQ(exchange.mid(exchange.size() - 5), (QStringList{"Karma", "0.000", "2.000 Has (2 gr 22)", "455 TRY", "60 USD"}))
      << shown[2].toStdString();
  EXPECT_EQ(exchange.value(1), "12.03.2024 10:00");
  EXPECT_EQ(shown[3], "Nakit | 10.03.2024 12:00 | Dolar borcu | USD | 100 | 755 TRY | 60 USD");
  EXPECT_EQ(shown[4], "Nakit | 01.03.2024 00:00 | Tahsilat ilk gün | TRY | 250 | 755 TRY");
  // Whole history, undated line and lines outside the range included; the keys in code-point order.
  EXPECT_EQ(labels(), "Ayşe Yılmaz / 0532 111 22 33 / Kapalıçarşı <b>No 5</b> / "
                      "2.000 Has (2 gr 22) | 395 TRY | 60 USD | 3.000 XAU / 0.00");
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_tab_address_label->textFormat(), Qt::PlainText);
  EXPECT_EQ(buttons_enabled(), (QStringList{"on", "on", "on", "on", "on", "on"}));
  // The row's id for the edit and delete buttons.
  EXPECT_FALSE(table().item(0, 0)->data(Qt::UserRole).toString().isEmpty());
  // Row 2 is the exchange: it has a widget in column 6, where the newest row has a plain dash.
  EXPECT_NE(table().cellWidget(2, 6), nullptr);
  EXPECT_EQ(table().item(0, 6)->text(), "-");
  testsupport::save_screenshot(page.get(), QStringLiteral("legacy_accounts_screen.png"));
}

// An inverted range empties the table only. The totals are worked out from the whole history, so
// they equal those of the first test.
TEST_F(LegacyAccountsView, StartAfterEndShowsNoRowsButTheTotals) {
  build_screen();
  seed();
  testsupport::part<CustomersWidgets>(*win).acc_tab_start_date->setDate(QDate(2024, 4, 1));
  testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate(2024, 3, 1));
  choose(AYSE);
  // Switched off first, so that the on state checked below can only come from the refresh.
  crm()._acc_tab_set_buttons_enabled(false);
  crm()._update_new_accounts_tab_view();
  EXPECT_EQ(table().rowCount(), 0);
  EXPECT_TRUE(labels().endsWith("2.000 Has (2 gr 22) | 395 TRY | 60 USD | 3.000 XAU / 0.00")) << labels().toStdString();
  EXPECT_EQ(buttons_enabled().mid(0, 4), (QStringList{"on", "on", "on", "on"}));
}

TEST_F(LegacyAccountsView, BlankPersonClearsTheScreen) {
  build_screen();
  seed();
  choose(AYSE);
  crm()._update_new_accounts_tab_view();
  table().selectRow(0);
  crm()._acc_tab_update_manage_buttons();
  // A name made of spaces is not an empty text, but the refresh has to treat it as no person.
  testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo->addItem(QStringLiteral("   "));
  testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo->setCurrentIndex(
      testsupport::part<CustomersWidgets>(*win).acc_tab_person_combo->findText(QStringLiteral("   ")));
  crm()._update_new_accounts_tab_view();
  EXPECT_EQ(labels(), "----- / ----- / ----- / 0.00 / 0.00");
  EXPECT_EQ(table().rowCount(), 0);
  // The action buttons go off; edit and delete keep their state until the selection signal.
  EXPECT_EQ(buttons_enabled(), (QStringList{"off", "off", "off", "off", "on", "on"}));
  EXPECT_EQ(testsupport::part<CustomersWidgets>(*win).acc_tab_start_date->date(), QDate(2024, 3, 1));
  crm()._acc_tab_update_manage_buttons();
  EXPECT_EQ(buttons_enabled().mid(4), (QStringList{"off", "off"}));
}

// This person gets a ledger line here but no person record: the name label keeps its old text,
// while the row and the totals still come from the ledger. The name is chosen with spaces around
// it and has to match the trimmed one. The 12.5 is a credit, so it lands in the second total.
TEST_F(LegacyAccountsView, UnknownPersonKeepsTheDetailLabels) {
  build_screen();
  add_line(QStringLiteral("Eski Müşteri"), "2024-03-05T10:00:00", "EUR", 0, 12.5);
  testsupport::part<CustomersWidgets>(*win).acc_tab_start_date->setDate(QDate(2024, 3, 1));
  testsupport::part<CustomersWidgets>(*win).acc_tab_end_date->setDate(QDate(2024, 3, 31));
  testsupport::part<CustomersWidgets>(*win).acc_tab_name_label->setText(QStringLiteral("önceki"));
  choose(QStringLiteral("  Eski Müşteri  "));
  crm()._update_new_accounts_tab_view();
  EXPECT_EQ(labels(), "önceki / ----- / ----- / 0.00 / 12.50 EUR");
  EXPECT_EQ(rows(5), (QStringList{"Nakit | 05.03.2024 10:00 | Kayıt | EUR | 12.50"})) << rows(5).join('\n').toStdString();
}

TEST_F(LegacyAccountsView, WithoutThePersonSelectorNothingIsRead) {
  build_screen(false);
  seed();
  // Three empty rows stand as a marker: a refresh that went on past the missing selector would
  // change the row count.
  table().setRowCount(3);
  // Any read of the ledger would fail while its table is hidden: the refresh catches nothing.
  db().execute_non_query(QStringLiteral("RENAME TABLE customer_history_events TO hidden_history_events"));
  // A failed EXPECT does not leave the test, so the table gets its name back on either outcome.
  EXPECT_NO_THROW(crm()._update_new_accounts_tab_view());
  db().execute_non_query(QStringLiteral("RENAME TABLE hidden_history_events TO customer_history_events"));
  EXPECT_EQ(table().rowCount(), 3);
  EXPECT_EQ(labels(), "----- / ----- / ----- / 0.00 / 0.00");
}

TEST_F(LegacyAccountsView, UnreadableDateFieldsFallBackToTheCurrentMonth) {
  build_screen();
  const QDate today = QDate::currentDate();
  // Midnight on the first is the earliest moment the fallback range takes in, so this line also
  // tests the lower bound.
  const QString at = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0, 0)).toString(Qt::ISODate);
  add_line(AYSE, at.toLatin1().constData(), "TRY", 10, 0, "Bu ay");
  add_line(AYSE, "2024-03-05T10:00:00", "TRY", 5, 0, "Eski");
  delete testsupport::part<CustomersWidgets>(*win).acc_tab_start_date.data();
  choose(AYSE);
  crm()._update_new_accounts_tab_view();
  EXPECT_EQ(rows(3), (QStringList{"Nakit | " + QDate(today.year(), today.month(), 1).toString("dd.MM.yyyy") + " 00:00 | Bu ay"}));
}

// Calls the rule with no screen and no person lookup. A description that starts like JSON but does
// not parse must not stop it: the amount columns count instead, 1 + 2 = 3 XAU.
TEST_F(LegacyAccountsView, ProcessEventBalanceIsTheManagersRule) {
  core::db::CustomerHistoryEvent event{.person_full_name = AYSE,
                                       .event_date = QStringLiteral("2024-03-05T10:00:00"),
                                       .event_type = QStringLiteral("Nakit"),
                                       .description = QStringLiteral("{broken")};
  event.currency = QStringLiteral("XAU");
  event.debt_original = 2;
  QMap<QString, double> balances{{QStringLiteral("XAU"), 1}};
  crm::CRMManager::_process_event_balance(event, balances);
  EXPECT_EQ(balances.value(QStringLiteral("XAU")), 3);
}

}  // namespace
