// The editor of one past line of a customer's account: the kind it reads from the stored event,
// the number reader, the pre-filled form, the result record, and the lists it offers a staff member.

#include "quick_dialog_fixture.h"

#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/customers/advanced_edit_transaction_dialog.h"
#include "ui/widgets/number_fields.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include <memory>

namespace {

using cash::AdvancedEditTransactionDialog;
using core::db::CustomerHistoryEvent;

// One stored line as a case describes it. Each member has a default, so a case names only what it
// tests, and designated initializers must keep the order of declaration. The default date is the
// one behind the expected "05.03.2024" and QDate(2024, 3, 5) further down.
struct EventFields {
  const char* type = "";
  const char* description = "";
  double debt = 0.0;
  double credit = 0.0;
  // Unset differs from a code: the "no currency" case leaves it out and relies on the editor
  // coping with a missing value.
  std::optional<QString> currency = std::nullopt;
  double amount = 0.0;
  const char* date = "05.03.2024 14:30";
};

// The texts go through fromUtf8 because the literals hold Turkish letters, which a Latin-1 reading
// would split into wrong characters. The amounts pass through unchanged.
CustomerHistoryEvent event(const EventFields& f) {
  return CustomerHistoryEvent{.person_full_name = QStringLiteral("Ayşe Yılmaz"),
                              .event_date = QString::fromUtf8(f.date),
                              .event_type = QString::fromUtf8(f.type),
                              .description = QString::fromUtf8(f.description),
                              .debt_original = f.debt,
                              .credit_original = f.credit,
                              .currency = f.currency,
                              .transaction_amount = f.amount};
}

class PastEventEditor : public quicktest::QuickDialogTest {
 protected:
  // The parent decides what the lists offer: over the window they follow the signed-in user, with
  // no parent they hold what the managers list. The returned pointer owns the dialog in both
  // cases, so it has to go before the window does.
  std::unique_ptr<AdvancedEditTransactionDialog> editor(const EventFields& f, bool with_window = false) {
    return std::make_unique<AdvancedEditTransactionDialog>(
        event(f), managers(), testsupport::part<AppServices>(*win).lang,
        with_window ? &testsupport::part<QMainWindow>(*win) : nullptr);
  }
  // The decimals the quantity field keeps (-1: whole pieces, typed as digits only).
  static int quantity_decimals(const AdvancedEditTransactionDialog& d) { return ui::field_places(d.qty_edit); }
};

// The mode has two halves. The kind comes from a non-blank JSON "mode", then from a known currency
// code, then from words in the type, and last falls back to Product. The direction is In when the
// line has a credit and Out otherwise.
TEST_F(PastEventEditor, ModeFromTheStoredEvent) {
  struct Case {
    const char* name;
    EventFields fields;
    const char* mode;
  };
  // Some rows traced: " ScrapOut " is trimmed and beats both the cash type and TRY. "HURDA ALIŞ"
  // in TRY with credit 5 is CashIn, because the currency is looked at before the type. " USD " is
  // trimmed and known, but "usd" is not taken as a code, so that line ends as ProductOut. Blank or
  // broken JSON falls through to the other rules.
  const Case cases[] = {
      {"JSON mode wins", {.type = "NAKİT GİRİŞ", .description = R"({"mode": " ScrapOut "})", .currency = "TRY"},
       "ScrapOut"},
      {"blank JSON mode", {.type = "Hurda Alış", .description = R"({"mode": "  "})", .credit = 10, .currency = "Hurda"},
       "ScrapIn"},
      {"broken JSON", {.type = "x", .description = "{ mode", .credit = 150, .currency = "USD"}, "CashIn"},
      {"money out", {.type = "Altın Satış", .currency = "USD"}, "CashOut"},
      {"money in", {.type = "Altın Satış", .credit = 150, .currency = " USD "}, "CashIn"},
      {"currency before type", {.type = "HURDA ALIŞ", .credit = 5, .currency = "TRY"}, "CashIn"},
      {"mixed-case coins", {.type = "Ziynet alış kaydı", .credit = 2, .currency = "Çeyrek"}, "ZiynetIn"},
      {"dotted capital", {.type = "ZİYNET SATIŞ", .currency = "Çeyrek"}, "ZiynetOut"},
      {"scrap in Turkish", {.type = "Hurda Satış", .currency = "22 Ayar"}, "ScrapOut"},
      {"scrap in English", {.type = "scrap purchase", .credit = 1, .currency = "22 Ayar"}, "ScrapIn"},
      {"anything else", {.type = "Altın Alış", .credit = 1, .currency = "Bilezik"}, "ProductIn"},
      {"no currency", {.type = "Karma"}, "ProductOut"},
      {"lower-case code", {.type = "NAKİT", .currency = "usd"}, "ProductOut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = editor(c.fields);
    EXPECT_EQ(d->mode, QString::fromUtf8(c.mode));
    // Asked again on a freshly built event, so the mode kept by the constructor and the method's
    // own answer have to agree.
    EXPECT_EQ(d->_detect_mode_from_event(event(c.fields)), QString::fromUtf8(c.mode));
  }
  // The mode, not the currency, picks the product list and the quantity form: this TRY line with a
  // JSON ScrapOut offers only scrap and keeps three decimals.
  auto scrap = editor({.type = "NAKİT GİRİŞ", .description = R"({"mode": "ScrapOut"})", .currency = "TRY"});
  EXPECT_EQ(combo_items(scrap->prod_combo), QStringList{"22 Ayar Hurda"});
  EXPECT_EQ(quantity_decimals(*scrap), 3);
  // Coins are counted in whole pieces, so their quantity field reports -1 in place of a number of
  // decimals.
  auto coins = editor({.type = "ZİYNET SATIŞ", .currency = "Çeyrek"});
  EXPECT_EQ(combo_items(coins->prod_combo), (QStringList{"Ata Lira", "Çeyrek"}));
  EXPECT_EQ(quantity_decimals(*coins), -1);
  auto gold = editor({.type = "Altın Satış", .currency = "Bilezik"});
  EXPECT_EQ(combo_items(gold->prod_combo), QStringList{"Bilezik"});
}

// Whichever separator comes last is the decimal one, so "1.234,56" and "1,234.56" both read as
// 1234.56. Null, blank and wordy values give the caller's fallback.
TEST_F(PastEventEditor, NumberReader) {
  struct Case {
    QVariant value;
    double expected;
  };
  // The fallback is -1.0 because no readable value here equals it; with 0.0 a failed read could
  // pass for a real zero.
  const Case cases[] = {
      {QStringLiteral("1.234,56"), 1234.56}, {QStringLiteral("1,234.56"), 1234.56}, {QStringLiteral("12,5"), 12.5},
      {QStringLiteral(" 7 "), 7.0},          {true, 1.0},                           {3, 3.0},
      {2.5, 2.5},                            {QString(), -1.0},                     {QVariant(), -1.0},
      {QStringLiteral("on iki"), -1.0},      {QStringLiteral("   "), -1.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdvancedEditTransactionDialog::_safe_to_float(c.value, -1.0), c.expected) << c.value.toString().toStdString();
  // Without a second argument the fallback is 0.0.
  EXPECT_EQ(AdvancedEditTransactionDialog::_safe_to_float(QStringLiteral("x")), 0.0);
}

// Here the amount and the debt are both 0, so the credit of 1234.5 fills the field, shown with a
// dot and two decimals.
TEST_F(PastEventEditor, CashEventPreFill) {
  auto d = editor({.type = "NAKİT GİRİŞ", .description = "Peşinat", .credit = 1234.5, .currency = "EUR"});
  EXPECT_EQ(d->windowTitle(), "Edit Transaction");
  EXPECT_EQ(d->minimumWidth(), 520);
  // Item 0 of the type box is cash and item 1 is product; the other tests switch by these
  // positions.
  EXPECT_EQ(d->type_combo->currentIndex(), 0);
  EXPECT_EQ(d->cash_amount->text(), "1234.50") << "the program's form, read back as shown";
  EXPECT_EQ(d->cash_curr->currentText(), "EUR");
  EXPECT_EQ(d->desc_edit->text(), "Peşinat");
  EXPECT_EQ(d->date_edit->date(), QDate(2024, 3, 5));
  // isHidden is asked instead of isVisible because the dialog is never shown here: isVisible would
  // be false for both halves and prove nothing.
  EXPECT_FALSE(d->cash_widget->isHidden());
  EXPECT_TRUE(d->prod_widget->isHidden());
  // "save" is the starting value; accept_payment changes it to "payment".
  EXPECT_EQ(d->action_type, "save");

  // The amount is the line's amount first, then its debt, then its credit.
  auto debt = editor({.type = "NAKİT ÇIKIŞ", .debt = 80, .credit = 5, .currency = "TRY", .amount = 0});
  // An amount of 0 counts as not given, so the debt of 80 is taken, ahead of the credit of 5.
  EXPECT_EQ(debt->cash_amount->text(), "80.00");
  // A non-zero amount beats the debt of 80 and is rounded to two places for display, 1500.255 to
  // 1500.26.
  auto amount = editor({.type = "NAKİT ÇIKIŞ", .debt = 80, .currency = "TRY", .amount = 1500.255});
  EXPECT_EQ(amount->cash_amount->text(), "1500.26");
}

// The JSON keys main_desc, main_qty, main_product and main_depot win over the line's own fields.
// What they leave out is filled from the line, and the depot from the start of the shown
// description, with Merkez as the last resort.
TEST_F(PastEventEditor, StockEventPreFill) {
  struct Case {
    const char* name;
    EventFields fields;
    const char* description;
    const char* quantity;
    const char* product;
    const char* depot;
  };
  // Quantities traced: "2,5" in a scrap line is shown as "2.500" and beats the amount of 9. A
  // main_qty of 0 is passed over, as is the amount of 0, so the debt of 4 shows as "4.000". For
  // the depot, "Vitrin - vitrinden" gives Vitrin, while "vitrinden" alone names none and gives
  // Merkez. JSON without main_desc is shown as its raw text.
  const Case cases[] = {
      {"plain line", {.type = "Altın Alış", .description = "Vitrin - vitrinden", .currency = "Bilezik", .amount = 3},
       "Vitrin - vitrinden", "3", "Bilezik", "Vitrin"},
      {"no depot in the text", {.type = "Altın Alış", .description = "vitrinden", .currency = "Bilezik", .amount = 3},
       "vitrinden", "3", "Bilezik", "Merkez"},
      {"JSON line",
       {.type = "Hurda Satış",
        .description = R"({"main_desc": "2.500 Hurda", "main_qty": "2,5", "main_product": " 22 Ayar Hurda ", "main_depot": "Atölye"})",
        .currency = "Karma", .amount = 9},
       "2.500 Hurda", "2.500", "22 Ayar Hurda", "Atölye"},
      {"JSON without main_desc and depot",
       {.type = "Hurda Satış", .description = R"({"main_qty": 0, "mode": "ScrapOut"})", .debt = 4,
        .currency = "22 Ayar Hurda"},
       R"({"main_qty": 0, "mode": "ScrapOut"})", "4.000", "22 Ayar Hurda", "Merkez"},
      {"product before the comma", {.type = "Altın Alış", .currency = "Künye , 14 ayar", .amount = 1},
       "", "1", "Künye", "Merkez"},
      {"depot from the shown JSON text",
       {.type = "Altın Satış", .description = R"({"main_desc": "Atölye - 2 Bilezik", "main_product": "Bilezik"})",
        .currency = "Bilezik", .amount = 2},
       "Atölye - 2 Bilezik", "2", "Bilezik", "Atölye"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened over the window, so the depot and product lists are those of the signed-in user.
    auto d = editor(c.fields, true);
    EXPECT_EQ(d->type_combo->currentIndex(), 1);
    EXPECT_TRUE(d->cash_widget->isHidden());
    EXPECT_FALSE(d->prod_widget->isHidden());
    EXPECT_EQ(d->desc_edit->text(), QString::fromUtf8(c.description));
    EXPECT_EQ(d->qty_edit->text(), QString::fromUtf8(c.quantity));
    EXPECT_EQ(d->prod_combo->currentText(), QString::fromUtf8(c.product));
    EXPECT_EQ(d->depot_combo->currentText(), QString::fromUtf8(c.depot));
  }
  // The currency is cut at the comma, so the product is "Künye" and the rest of the text does not
  // reach the list.
  auto added = editor({.type = "Altın Alış", .currency = "Künye, 14 ayar", .amount = 1});
  EXPECT_EQ(combo_items(added->prod_combo), (QStringList{"Bilezik", "Künye"})) << "a product the list lacks is added";
}

// Four written forms of a date are read and the time of day is dropped. A text that is no date, or
// an empty one, shows the current day.
TEST_F(PastEventEditor, DatesOfTheStoredEvent) {
  struct Case {
    const char* stored;
    QDate shown;
  };
  const Case cases[] = {{"05.03.2024 14:30", QDate(2024, 3, 5)},
                        {"2024-03-05T14:30:00", QDate(2024, 3, 5)},
                        {"2024-03-05", QDate(2024, 3, 5)},
                        {"31.12.2023", QDate(2023, 12, 31)},
                        {"dün", QDate::currentDate()},
                        {"", QDate::currentDate()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto d = editor({.type = "NAKİT", .currency = "TRY", .amount = 1, .date = c.stored});
    EXPECT_EQ(d->date_edit->date(), c.shown);
    // The result has one form whatever was stored: "2024-03-05T14:30:00" comes back as
    // "05.03.2024".
    EXPECT_EQ(d->get_data().value("date").toString(), c.shown.toString("dd.MM.yyyy"));
  }
}

TEST_F(PastEventEditor, ResultRecords) {
  auto cash = editor({.type = "NAKİT GİRİŞ", .description = "Peşinat", .credit = 1234.5, .currency = "EUR"});
  // The spaces around the text are there to show that the record carries it trimmed.
  cash->desc_edit->setText(QStringLiteral("  Düzeltilen peşinat "));
  // The second account is picked, so a record that ignored the choice and returned the first one
  // would fail.
  cash->account_combo->setCurrentIndex(1);
  const QVariant account = cash->account_combo->currentData();
  // The item's data is a pair of kind and id. Checking its size first keeps the comparison below
  // from passing on two empty values.
  ASSERT_EQ(account.toStringList().size(), 2);
  cash->btn_save->click();
  EXPECT_EQ(cash->result(), QDialog::Accepted);
  // The whole map is compared, so a surplus key fails the test just as a missing or wrong one
  // does.
  EXPECT_EQ(cash->get_data(), (QVariantMap{{"date", "05.03.2024"},
                                           {"description", "Düzeltilen peşinat"},
                                           {"type", "Cash"},
                                           {"account_data", account},
                                           {"amount", 1234.5},
                                           {"currency", "EUR"}}));

  // The product is typed and not in the list, the decimal comma in "1,25" is read as 1.25, and the
  // depot was taken from "Vitrin - satış". A product record has no account, amount or currency.
  auto stock = editor({.type = "Hurda Satış", .description = "Vitrin - satış", .currency = "22 Ayar Hurda", .amount = 2.5});
  stock->prod_combo->setEditText(QStringLiteral("Yeni Hurda"));
  stock->qty_edit->setText(QStringLiteral("1,25"));
  EXPECT_EQ(stock->get_data(), (QVariantMap{{"date", "05.03.2024"},
                                            {"description", "Vitrin - satış"},
                                            {"type", "Product"},
                                            {"depot", "Vitrin"},
                                            {"product", "Yeni Hurda"},
                                            {"quantity", 1.25}}));

  // Switched to the cash item by the user, a stock line comes back as cash.
  stock->type_combo->setCurrentIndex(0);
  EXPECT_FALSE(stock->cash_widget->isHidden());
  EXPECT_TRUE(stock->prod_widget->isHidden());
  // The cash half was not filled for a stock line, so after the switch it gives its starting
  // values: amount 0 and TRY.
  const QVariantMap switched = stock->get_data();
  EXPECT_EQ(switched.value("type"), "Cash");
  EXPECT_EQ(switched.value("amount"), 0.0);
  EXPECT_EQ(switched.value("currency"), "TRY");
  EXPECT_FALSE(switched.contains("product"));

  // Both ways of accepting close the dialog, and action_type tells them apart.
  stock->accept_payment();
  EXPECT_EQ(stock->action_type, "payment");
  auto cancelled = editor({.type = "NAKİT", .currency = "TRY", .amount = 1});
  cancelled->btn_cancel->click();
  EXPECT_EQ(cancelled->result(), QDialog::Rejected);
}

// With an empty set of managers each list still has one entry: a notice for the account, the
// event's own product, and the default depot.
TEST_F(PastEventEditor, WithoutManagersThereIsNoAccount) {
  auto d = std::make_unique<AdvancedEditTransactionDialog>(
      event({.type = "Altın Alış", .description = "vitrinden", .currency = "Bilezik", .amount = 1}),
      cash::QuickTransactionManagers{}, testsupport::part<AppServices>(*win).lang);
  EXPECT_EQ(combo_items(d->account_combo), QStringList{"Hesap bulunamadı"});
  EXPECT_EQ(combo_items(d->prod_combo), QStringList{"Bilezik"});
  EXPECT_EQ(combo_items(d->depot_combo), QStringList{"Merkez"}) << "the default depot is added";
  d->type_combo->setCurrentIndex(0);
  // The key is present but its value is null: the notice in the account box carries no data, so it
  // cannot be mistaken for an account.
  EXPECT_TRUE(d->get_data().value("account_data").isNull());
  EXPECT_TRUE(d->get_data().contains("account_data"));
}

TEST_F(PastEventEditor, StaffSeeOnlyTheirAccountsAndDepots) {
  // A user's permissions are given as ids, so the names are turned into ids before the staff
  // member is signed in.
  QString drawer, vitrin;
  for (const auto& account : testsupport::part<AppServices>(*win).cash_account_manager->get_all())
    if (account.name == "Çekmece") drawer = account.id;
  for (const auto& depot : testsupport::part<AppServices>(*win).depot_manager->get_all())
    if (depot.name == "Vitrin") vitrin = depot.id;
  open(employee_user(QStringLiteral("Ali"), {}, {vitrin}, {drawer}, {}));
  // The window as parent is essential here, since the staff member's limits reach the lists
  // through it.
  auto staff = editor({.type = "Altın Alış", .description = R"({"main_depot": "Atölye"})", .currency = "Bilezik",
                       .amount = 1},
                      true);
  EXPECT_EQ(combo_items(staff->account_combo), QStringList{"Kasa: Çekmece"});
  EXPECT_EQ(staff->account_combo->itemData(0).toStringList(), (QStringList{"cash", drawer}));
  // The stored depot stays selectable, so the line still reads as it was.
  EXPECT_EQ(combo_items(staff->depot_combo), (QStringList{"Vitrin", "Atölye"}));
  EXPECT_EQ(staff->depot_combo->currentText(), "Atölye");

  // Over no window, what the managers list.
  auto plain = editor({.type = "NAKİT", .currency = "TRY", .amount = 1});
  // The same staff member is still signed in, yet without a parent the limits do not apply and
  // more than the one allowed account is listed.
  EXPECT_GE(plain->account_combo->count(), 2);
}

TEST_F(PastEventEditor, StockEventScreenshot) {
  // The raw string needs its own delimiter: the text contains a closing bracket followed by a
  // quote, which would end a plain R"(...)" early. The amount of 3000 is money here, and main_qty
  // supplies the quantity.
  auto d = editor({.type = "Altın Satış",
                   .description = R"j({"main_desc": "2 Bilezik (Satış)", "main_product": "Bilezik", "main_qty": 2, "main_depot": "Vitrin"})j",
                   .debt = 3000,
                   .currency = "Bilezik",
                   .amount = 3000},
                  true);
  d->show();
  QApplication::setActiveWindow(d.get());
  // The picture is taken only once the window is active; otherwise it could show the dialog before
  // it is drawn or without its focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  testsupport::save_screenshot(d.get(), QStringLiteral("past-event-editor-stock.png"));
}

}  // namespace
