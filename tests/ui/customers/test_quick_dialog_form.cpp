// The standard entry form of the quick transaction window per kind of entry, its account, type and
// depot lists in each user's scope, and the choice of taxes.

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/records/records_money.h"
#include "modules/tax/tax_managers.h"
#include "support/window_parts.h"
#include "tests/ui/customers/quick_dialog_fixture.h"
#include "ui/context/app_services.h"
#include "ui/taxes/tax_selection_dialog.h"
#include "ui/widgets/number_fields.h"

namespace {

using quicktest::ExcelStyleTransactionDialog;
using quicktest::QuickDialogTest;

// The decimals the field keeps; 0 for whole pieces, -1 for a field with no number rule.
int decimals_of(const QLineEdit* field) {
  // A field with no validator at all gives a null pointer here and also ends as -1.
  if (!dynamic_cast<const ui::TypedNumberValidator*>(field->validator())) return -1;
  // Negative values from field_places are raised to 0, which keeps -1 free to mean that the number
  // rule is absent.
  return std::max(ui::field_places(field), 0);
}

struct FormCase {
  const char* name;
  const char* mode;
  // Handed to set_has_calculation before the dialog is built. It is a setting, not the expected
  // outcome: the paid ziynet line has it on and still shows no rate field.
  bool has_setting;
  QStringList captions;
  int quantity_decimals;  // -1: no quantity (cash)
  // counter_values stands for the exchange table with its add and remove buttons, stock_row for
  // the line with the affect-real box, the tax box and the tax button.
  bool rate_shown, price_shown, counter_values, stock_row;
};

TEST_F(QuickDialogTest, EachKindOfEntryBuildsItsFields) {
  // USD differs from TRY, the first currency in the list, so a stock line that ignored the display
  // currency would be noticed.
  testsupport::part<AppServices>(*win).display_currency = QStringLiteral("USD");
  // Cash and stock entries have separate field sets, and a paid entry swaps the price for counter
  // values. Scrap quantities keep 3 decimals, while product and ziynet quantities are whole
  // numbers.
  const FormCase cases[] = {
      {"cash", "CashIn", true, {"Transaction Type:", "Cash / Bank:", "Amount:", "Currency:"}, -1, false, false, false, false},
      {"cash paid", "CashPaidIn", true, {"Transaction Type:", "Cash / Bank:", "Amount:", "Currency:"}, -1, false, false, true, false},
      {"stock, has fields", "ScrapIn", true, {"Hurda:", "Depot:", "Has Kur:", "Miktar:"}, 3, true, true, false, true},
      {"stock, no has fields", "ProductOut", false, {"Ürün:", "Depot:", "Miktar:"}, 0, false, true, false, true},
      {"stock paid", "ZiynetPaidOut", true, {"Ziynet:", "Depot:", "Miktar:"}, 0, false, false, true, true},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting must be in place before the dialog is made, because the captions are checked
    // right after construction.
    set_has_calculation(c.has_setting);
    auto d = dialog(QString::fromLatin1(c.mode));
    // isVisibleTo asks whether the widget would show if the dialog did, so the form is checked
    // without opening it. A null pointer counts as not shown, which lets the same checks run on
    // kinds that never create the widget.
    const auto shown = [&d](const QWidget* w) { return w && w->isVisibleTo(d.get()); };
    EXPECT_EQ(row_captions(*d), c.captions);
    // The -1 in the table doubles as the mark of a cash entry and decides which half of the checks
    // applies.
    const bool cash = c.quantity_decimals < 0;
    EXPECT_EQ(shown(d->type_combo) && shown(d->source_combo) && shown(d->amount_edit), cash);
    ASSERT_NE(d->currency_combo, nullptr);
    // The currency box exists for stock entries too, but hidden; it still holds the currency the
    // line is recorded in, so it may not be null.
    EXPECT_EQ(shown(d->currency_combo), cash);
    EXPECT_EQ(d->currency_combo->currentText(), cash ? "TRY" : "USD") << "stock lines carry the display currency";
    if (cash) {
      EXPECT_EQ(combo_items(d->type_combo), (QStringList{"CASH", "CARD", "TRANSFER/EFT"}));
      EXPECT_EQ(decimals_of(d->amount_edit), 2);
      EXPECT_EQ(d->product_combo, nullptr);
      EXPECT_EQ(d->affect_real_checkbox, nullptr);
    } else {
      EXPECT_TRUE(shown(d->product_combo) && d->product_combo->isEditable());
      EXPECT_TRUE(shown(d->depot_combo) && !d->depot_combo->isEditable());
      EXPECT_EQ(decimals_of(d->quantity_edit), c.quantity_decimals);
      // Rate and price fields are made for every stock kind with their number rule, even where
      // they stay hidden. Their labels differ: those are null when the field is not shown.
      EXPECT_EQ(decimals_of(d->live_rate_edit), 2);
      EXPECT_EQ(decimals_of(d->price_edit), 2);
      EXPECT_EQ(shown(d->live_rate_edit), c.rate_shown);
      EXPECT_EQ(d->lbl_has_kur != nullptr, c.rate_shown);
      EXPECT_EQ(shown(d->price_edit), c.price_shown);
      EXPECT_EQ(d->lbl_price != nullptr, c.price_shown);
    }
    if (c.price_shown) {
      auto* grid = qobject_cast<QGridLayout*>(d->price_edit->parentWidget()->layout());
      int row, column, rows, columns;
      grid->getItemPosition(grid->indexOf(d->price_edit), &row, &column, &rows, &columns);
      // The price field sits in row 3 from column 2 and spans one row and two columns, directly
      // below its label in row 2.
      EXPECT_EQ((QList<int>{row, column, rows, columns}), (QList<int>{3, 2, 1, 2}));
      grid->getItemPosition(grid->indexOf(d->lbl_price), &row, &column, &rows, &columns);
      EXPECT_EQ((QList<int>{row, column}), (QList<int>{2, 2}));
    }
    EXPECT_EQ(shown(d->exchange_table) && shown(d->btn_add_bedel) && shown(d->btn_remove_bedel), c.counter_values);
    if (c.counter_values) {
      EXPECT_EQ(d->exchange_table->columnCount(), 3);
      EXPECT_EQ(d->exchange_table->horizontalHeaderItem(2)->text(), "İşlem");
    }
    EXPECT_EQ(shown(d->affect_real_checkbox) && shown(d->apply_taxes_checkbox) && shown(d->select_tax_btn), c.stock_row);
    if (c.stock_row) {
      EXPECT_TRUE(d->affect_real_checkbox->isChecked());
      // Taxes start switched off, and the button stays disabled until the box is ticked. The
      // affect-real box starts ticked.
      EXPECT_FALSE(d->apply_taxes_checkbox->isChecked());
      EXPECT_FALSE(d->select_tax_btn->isEnabled());
      EXPECT_EQ(d->tax_info_label->text(), "Selected: None");
      EXPECT_TRUE(d->selected_taxes.isEmpty());
    }
  }
}

TEST_F(QuickDialogTest, StockLinesWithoutAWindowTakeTheFirstCurrencyAndEveryDepot) {
  // The second argument leaves the dialog without its window, so it has no display currency, user
  // scope or settings to ask. The same ScrapIn entry gets a "Has Kur:" row when the window is
  // there and the setting is on.
  auto d = dialog(QStringLiteral("ScrapIn"), false);
  EXPECT_EQ(d->currency_combo->currentText(), "TRY");
  EXPECT_EQ(combo_items(d->depot_combo), testsupport::part<AppServices>(*win).depot_manager->get_depot_names());
  EXPECT_EQ(row_captions(*d), (QStringList{"Hurda:", "Depot:", "Miktar:"})) << "no window: no has setting";
  EXPECT_EQ(combo_items(d->product_combo), QStringList{"22 Ayar Hurda"});
}

TEST_F(QuickDialogTest, AccountListsFollowTheUsersScope) {
  const auto cash_accounts = testsupport::part<AppServices>(*win).cash_account_manager->get_all();
  const auto card_accounts = testsupport::part<AppServices>(*win).card_account_manager->get_all();
  // front() and back() are called on these lists further down, so they must not be empty; the card
  // text is also written out for exactly one account.
  ASSERT_FALSE(cash_accounts.empty());
  ASSERT_EQ(card_accounts.size(), 1u);
  QStringList all_items;
  QVariantList all_data;
  for (const auto& a : cash_accounts) {
    all_items << "Kasa: " + a.name;
    // Each entry carries its kind and id as a pair, so the choice can be traced to a cash or a
    // card account without parsing the caption.
    all_data << QStringList{"cash", a.id};
  }
  all_items << "Banka/Kart: Ziraat POS";
  all_data << QStringList{"card", card_accounts.front().id};
  const auto data_of = [](const QComboBox* combo) {
    QVariantList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemData(i);
    return out;
  };

  auto admin = dialog(QStringLiteral("CashIn"));
  QComboBox picker;
  // Filling starts from an empty list: the same picker is filled several times in this test and
  // each time holds just the latest result.
  admin->_fill_accounts(&picker);
  EXPECT_EQ(combo_items(&picker), all_items);
  EXPECT_EQ(data_of(&picker), all_data);
  // With both kinds switched off the list gets one placeholder line. Its data is invalid, which
  // tells it apart from a real account.
  admin->_fill_accounts(&picker, false, false);
  EXPECT_EQ(combo_items(&picker), QStringList{"Hesap bulunamadı"});
  EXPECT_FALSE(picker.itemData(0).isValid());

  // The default payment kinds: "CASH" names no kind the list knows, so both kinds are listed.
  EXPECT_EQ(combo_items(admin->source_combo), all_items);
  // Changing the payment kind refills the account list at once. Index 2 is TRANSFER/EFT, which
  // leaves the card account alone.
  admin->type_combo->setCurrentIndex(2);
  EXPECT_EQ(combo_items(admin->source_combo), QStringList{"Banka/Kart: Ziraat POS"});
  EXPECT_EQ(admin->source_combo->currentIndex(), 0);
  admin->type_combo->setCurrentIndex(0);
  EXPECT_EQ(combo_items(admin->source_combo), all_items);
  // The text is changed while another entry is current, so the filter first meets "Nakit" when
  // index 1 is selected on the next line.
  admin->type_combo->setItemText(1, QStringLiteral("Nakit"));
  admin->type_combo->setCurrentIndex(1);
  EXPECT_EQ(combo_items(admin->source_combo).size(), static_cast<int>(cash_accounts.size()))
      << "a Turkish cash kind lists cash accounts only";

  const QString chosen = cash_accounts.back().id;
  admin.reset();  // the window owns its dialogs
  // The fourth argument holds the permitted cash accounts, by id. With no card account granted,
  // the card entry must vanish as well.
  open(employee_user(QStringLiteral("Ali"), {}, {}, {chosen}, {}));
  auto staff = dialog(QStringLiteral("CashIn"));
  staff->_fill_accounts(&picker);
  EXPECT_EQ(combo_items(&picker), QStringList{"Kasa: " + cash_accounts.back().name});
  EXPECT_EQ(data_of(&picker), (QVariantList{QStringList{"cash", chosen}}));

  staff.reset();
  // A user with no accounts at all gets the same placeholder line as a list with both kinds
  // switched off, not an empty box.
  open(employee_user(QStringLiteral("Veli"), {}));
  auto none = dialog(QStringLiteral("CashPaidOut"));
  EXPECT_EQ(combo_items(none->source_combo), QStringList{"Hesap bulunamadı"});
}

TEST_F(QuickDialogTest, TypeListsReadTheDefinitionsAfresh) {
  auto d = dialog(QStringLiteral("CashPaidIn"));
  QComboBox types;
  d->_fill_all_types(&types);
  // Group headings are ordinary rows of the list, in a fixed order: currencies, gold products,
  // ziynet, scrap.
  EXPECT_EQ(combo_items(&types), (QStringList{"--- PARA BİRİMLERİ ---", "TRY", "USD", "EUR", "GBP", "--- ALTIN ÜRÜNLER ---",
                                              "Bilezik", "--- ZİYNETLER ---", "Ata Lira", "Çeyrek", "--- HURDALAR ---",
                                              "22 Ayar Hurda"}));
  // The product is added while the dialog is already open, so it can appear only if the next fill
  // asks the manager again and not a list kept from construction.
  testsupport::part<AppServices>(*win).product_manager->add_item(
      core::db::ProductDefinition{.product_name = QStringLiteral("Künye")});
  d->_fill_all_types(&types);
  EXPECT_TRUE(combo_items(&types).contains("Künye"));

  // A missing manager drops its whole group, heading included. The currencies need none of these
  // three managers and remain.
  d->managers.product = d->managers.ziynet = d->managers.scrap = nullptr;
  d->_fill_all_types(&types);
  EXPECT_EQ(combo_items(&types), (QStringList{"--- PARA BİRİMLERİ ---", "TRY", "USD", "EUR", "GBP"}));
}

TEST_F(QuickDialogTest, DepotsFollowTheUsersScope) {
  auto admin = dialog(QStringLiteral("ProductIn"));
  EXPECT_EQ(combo_items(admin->depot_combo), testsupport::part<AppServices>(*win).depot_manager->get_depot_names());
  // At least three depots are needed so that the two granted below are a real part of the list.
  EXPECT_GE(admin->depot_combo->count(), 3);

  const auto depots = testsupport::part<AppServices>(*win).depot_manager->get_all();
  // The scope is given as ids while the box shows names, so the ids are looked up by name first.
  QString vitrin, atolye;
  for (const auto& depot : depots) {
    if (depot.name == "Vitrin") vitrin = depot.id;
    if (depot.name == "Atölye") atolye = depot.id;
  }
  admin.reset();
  open(employee_user(QStringLiteral("Ali"), {}, {vitrin, atolye}));
  auto staff = dialog(QStringLiteral("ScrapOut"));
  QStringList expected = testsupport::part<AppServices>(*win).depot_manager->get_depot_names();
  // Filtering the full name list keeps its order, so the check does not depend on the order in
  // which the ids were granted.
  expected.removeIf([](const QString& name) { return name != "Vitrin" && name != "Atölye"; });
  EXPECT_EQ(combo_items(staff->depot_combo), expected) << "the depot name list's order";

  staff.reset();
  open(employee_user(QStringLiteral("Veli"), {}));
  auto outside = dialog(QStringLiteral("ProductIn"));
  // A user without depots gets an empty box, unlike the account list with its placeholder line.
  EXPECT_EQ(outside->depot_combo->count(), 0);
  // Product and quantity are filled in so that the depot is the one thing left for validation to
  // complain about.
  outside->product_combo->setCurrentText(QStringLiteral("Bilezik"));
  outside->quantity_edit->setText(QStringLiteral("1"));
  EXPECT_FALSE(outside->_validate_stock_inputs());
  EXPECT_EQ(last_prompt(), "Hata / Lütfen depo seçiniz.");
}

class QuickDialogTaxTest : public QuickDialogTest {
 protected:
  // Clicks "Select Tax" while `act` handles the selection dialog; gives back its entries and ticks.
  QStringList choose(ExcelStyleTransactionDialog& d, std::function<void(tax::TaxSelectionDialog&)> act) {
    // Shared between this function and the handler, which captures it by value, so the list lives
    // as long as either of them needs it.
    auto seen = std::make_shared<QStringList>();
    testsupport::on_next_modal([seen, act](QWidget* modal) {
      auto* selection = dynamic_cast<tax::TaxSelectionDialog*>(modal);
      if (!selection) {
        ADD_FAILURE() << "not the tax selection: " << modal->windowTitle().toStdString();
        // Some other dialog is closed here so that the click can return and the test fails instead
        // of hanging.
        modal->close();
        return;
      }
      for (int row = 0; row < selection->list_widget->count(); ++row) {
        QListWidgetItem* item = selection->list_widget->item(row);
        *seen << item->text() + (item->checkState() == Qt::Checked ? " [x]" : " [ ]");
      }
      act(*selection);
    });
    d.select_tax_btn->click();
    return *seen;
  }
  // Sets every row, not just the named ones: rows outside names are unticked, so an empty list
  // accepts the dialog with nothing chosen.
  static void tick_and_ok(tax::TaxSelectionDialog& s, const QStringList& names) {
    for (int row = 0; row < s.list_widget->count(); ++row) {
      QListWidgetItem* item = s.list_widget->item(row);
      // The " (" after the name makes it match as a whole: "KDV" fits a row starting "KDV (" but
      // not one for a longer name that merely begins with KDV.
      const bool wanted = std::any_of(names.begin(), names.end(),
                                      [&](const QString& n) { return item->text().startsWith(n + " ("); });
      item->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
    }
    s.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }
  // Takes just the dialog, so it can be passed to choose() directly as the action.
  static void cancel(tax::TaxSelectionDialog& s) {
    s.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  }
};

TEST_F(QuickDialogTaxTest, TheLabelTellsTheChoiceAfterChooseCancelAndSwitchOff) {
  testsupport::part<AppServices>(*win).tax_definition_manager->add_item(
      core::db::TaxDefinition{.name = "KDV", .rate = 20, .type = "percent"});
  testsupport::part<AppServices>(*win).tax_definition_manager->add_item(
      core::db::TaxDefinition{.name = "Damga", .rate = 150, .type = "fixed"});
  auto d = dialog(QStringLiteral("ProductIn"));
  d->apply_taxes_checkbox->setChecked(true);
  EXPECT_TRUE(d->select_tax_btn->isEnabled());
  // Ticking the box only enables the button; no tax is chosen by itself.
  EXPECT_TRUE(d->selected_taxes.isEmpty());

  QStringList shown = choose(*d, [](tax::TaxSelectionDialog& s) { tick_and_ok(s, {"KDV", "Damga"}); });
  EXPECT_EQ(shown.size(), 2);
  EXPECT_FALSE(shown.join(' ').contains("[x]"));
  ASSERT_EQ(d->selected_taxes.size(), 2);
  // The names are read back from the stored choice, so the label must follow that order without
  // the test fixing which tax comes first.
  const QString first = d->selected_taxes[0].toMap().value("name").toString();
  const QString second = d->selected_taxes[1].toMap().value("name").toString();
  EXPECT_EQ(d->tax_info_label->text(), "Seçili: " + first + ", " + second);

  const QString before = d->tax_info_label->text();
  // Cancel must leave both the list and the label alone, even though the dialog opened with both
  // rows ticked.
  shown = choose(*d, cancel);
  EXPECT_EQ(shown.filter("[x]").size(), 2) << "the current choice comes ticked";
  EXPECT_EQ(d->tax_info_label->text(), before);
  EXPECT_EQ(d->selected_taxes.size(), 2);

  // OK with nothing ticked does clear the choice, which is the difference from Cancel.
  choose(*d, [](tax::TaxSelectionDialog& s) { tick_and_ok(s, {}); });
  EXPECT_EQ(d->tax_info_label->text(), "Seçili: Yok");
  EXPECT_TRUE(d->selected_taxes.isEmpty());

  choose(*d, [](tax::TaxSelectionDialog& s) { tick_and_ok(s, {"KDV"}); });
  EXPECT_EQ(d->tax_info_label->text(), "Seçili: KDV");
  // Switching taxes off throws the choice away, and switching them on again further down does not
  // bring it back.
  d->apply_taxes_checkbox->setChecked(false);
  EXPECT_FALSE(d->select_tax_btn->isEnabled());
  EXPECT_TRUE(d->selected_taxes.isEmpty());
  EXPECT_EQ(d->tax_info_label->text(), "Seçili: Yok");
  d->apply_taxes_checkbox->setChecked(true);
  EXPECT_TRUE(d->selected_taxes.isEmpty());
  // None of these steps, cancelling and clearing included, may raise a message.
  EXPECT_TRUE(prompts().calls().isEmpty());
}

TEST_F(QuickDialogTaxTest, WithoutDefinitionsOrAWindowTheChoiceStays) {
  struct Case {
    const char* name;
    bool with_window;
    const char* prompt;
  };
  // Both cases end before a selection dialog opens, so the button is clicked directly with no
  // modal handler waiting.
  for (const Case c : {Case{"no definitions", true, "Uyarı / Tanımlı vergi yok. Ayarlar > Vergiler menüsünden ekleyin."},
                       Case{"no window", false, "Hata / Vergi yöneticisi bulunamadı."}}) {
    SCOPED_TRACE(c.name);
    auto d = dialog(QStringLiteral("ScrapPaidIn"), c.with_window);
    d->apply_taxes_checkbox->setChecked(true);
    d->select_tax_btn->click();
    EXPECT_EQ(last_prompt(), QString::fromUtf8(c.prompt));
    // The message belongs to the entry dialog itself, not to the main window behind it.
    EXPECT_EQ(prompts().calls().last().parent, d.get());
    EXPECT_TRUE(d->selected_taxes.isEmpty());
  }
  // One inactive definition is enough to get past the "no definitions" warning: the selection
  // dialog opens, but its list is empty.
  testsupport::part<AppServices>(*win).tax_definition_manager->add_item(
      core::db::TaxDefinition{.name = "Eski", .rate = 18, .type = "percent", .active = false});
  auto d = dialog(QStringLiteral("ProductOut"));
  d->apply_taxes_checkbox->setChecked(true);
  const QStringList shown = choose(*d, [](tax::TaxSelectionDialog& s) { tick_and_ok(s, {}); });
  EXPECT_TRUE(shown.isEmpty()) << "inactive definitions are not offered";
  EXPECT_EQ(d->tax_info_label->text(), "Seçili: Yok");
}

}  // namespace
