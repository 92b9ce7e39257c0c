/*
 * Seeds a fresh profile through the managers of a first window and offers helpers to open the
 * quick transaction dialog and read it as text. SetUp opens the window, then adds depots,
 * accounts, definitions and persons; tests that need transaction managers for the accounts call
 * reopen_with_accounts() afterwards. open() can also swap the user while the seeded data stays.
 * The managers map and the dialogs are made from the current window, so they belong to it and have
 * to be made anew after each reopening.
 */
#pragma once

// A signed-in window with scripted prompts, two depots, a cash and a card account, a few persons
// and one definition per stock type, and the managers map the customer screens hand the quick
// transaction window.

#include "support/combo_texts.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <memory>

#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "core/records/settings_manager.h"
#include "modules/cash/account_managers.h"
#include "modules/crm/person_manager.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/context/app_services.h"
#include "ui/customers/excel_style_transaction_dialog.h"

namespace quicktest {

using cash::ExcelStyleTransactionDialog;

// Base of the debt settlement and older accounts fixtures too, so a change to the seeds or their
// names reaches those tests as well.
class QuickDialogTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Created before the first window and dropped after the last, so the script is in place for
    // everything a window may ask.
    prompts_ = std::make_unique<testsupport::ScriptedPrompts>();
    open(std::nullopt);
    testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Vitrin")});
    testsupport::part<AppServices>(*win).depot_manager->add_item(core::db::Depot{.name = QStringLiteral("Atölye")});
    testsupport::part<AppServices>(*win).cash_account_manager->add_item(
        core::db::CashAccount{.name = QStringLiteral("Çekmece")});
    testsupport::part<AppServices>(*win).card_account_manager->add_item(
        core::db::CardAccount{.name = QStringLiteral("Ziraat POS")});
    // Fineness is seeded in two scales: 0.916 and 585 here, 916 for the coins and 0.916 for the
    // scrap. Tests therefore meet both fractions and per-thousand values, where 0.916 and 916 mean
    // the same fineness.
    testsupport::part<AppServices>(*win).product_manager->add_item(core::db::ProductDefinition{
        .product_name = QStringLiteral("Bilezik"), .purchase_milyem = 0.916, .sale_milyem = 585});
    // The two coins differ in one point: this one has a default weight of 1.75 g, while "Ata Lira"
    // below leaves the weight at the record's default.
    testsupport::part<AppServices>(*win).ziynet_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Çeyrek"),
                                    .purchase_milyem = 916,
                                    .sale_milyem = 916,
                                    .default_weight_gr = 1.75,
                                    .stock_type = QStringLiteral("Ziynet")});
    testsupport::part<AppServices>(*win).ziynet_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("Ata Lira"),
                                    .purchase_milyem = 916,
                                    .sale_milyem = 916,
                                    .stock_type = QStringLiteral("Ziynet")});
    testsupport::part<AppServices>(*win).scrap_manager->add_item(
        core::db::ProductDefinition{.product_name = QStringLiteral("22 Ayar Hurda"),
                                    .purchase_milyem = 0.916,
                                    .sale_milyem = 0.916,
                                    .stock_type = QStringLiteral("Scrap")});
    // dialog() uses the first name by default and the derived fixtures repeat both, so keep the
    // spelling in step.
    for (const char* name : {"Ayşe Yılmaz", "Zeynep Kaya"})
      testsupport::part<AppServices>(*win).person_manager->add_item(
          core::db::Person{.full_name = QString::fromUtf8(name)});
  }
  void TearDown() override {
    // Has to be explicit: prompts_ is declared after win, so plain member destruction would drop
    // the prompts while the window still exists.
    win.reset();
    prompts_.reset();
    WindowTest::TearDown();
  }

  // Replaces the window by one of `user` (the built-in administrator for none) on the same profile.
  void open(const std::optional<QVariantMap>& user) {
    // The old window is destroyed before the new one is built, so two windows never work on the
    // same profile at once. Dialogs and manager maps taken from the old window must not be used
    // after this.
    win.reset();
    win = open_window(user);
    // Seeding and reading start only when the start-up texts have settled; a failure ends this
    // function, not the caller, which goes on to its next line.
    ASSERT_TRUE(testsupport::wait_for_start_up_texts(*win));
  }

  // Reopens the window, which then builds one transaction manager per seeded account, and keeps
  // the ids of "Çekmece" and "Ziraat POS".
  void reopen_with_accounts() {
    // The accounts are looked up by name because their ids are not fixed. A name that is not found
    // leaves its id empty, so callers that depend on the ids should check them.
    open(std::nullopt);
    for (const auto& account : testsupport::part<AppServices>(*win).cash_account_manager->get_all())
      if (account.name == QStringLiteral("Çekmece")) cash_id = account.id;
    for (const auto& account : testsupport::part<AppServices>(*win).card_account_manager->get_all())
      if (account.name == QStringLiteral("Ziraat POS")) card_id = account.id;
  }

  cash::QuickTransactionManagers managers() const {
    // Designated initializers pair each field with its manager by name, so the three definition
    // managers and the three stock managers cannot be swapped by position.
    return {.cash_acc = testsupport::part<AppServices>(*win).cash_account_manager,
            .card_acc = testsupport::part<AppServices>(*win).card_account_manager,
            .product = testsupport::part<AppServices>(*win).product_manager,
            .ziynet = testsupport::part<AppServices>(*win).ziynet_manager,
            .scrap = testsupport::part<AppServices>(*win).scrap_manager,
            .product_stock = testsupport::part<AppServices>(*win).stock_manager,
            .ziynet_stock = testsupport::part<AppServices>(*win).ziynet_stock_manager,
            .scrap_stock = testsupport::part<AppServices>(*win).scrap_stock_manager,
            .depot = testsupport::part<AppServices>(*win).depot_manager,
            .person = testsupport::part<AppServices>(*win).person_manager};
  }

  // A dialog over the window (`with_window`) or over nothing, as the customer screen opens it.
  std::unique_ptr<ExcelStyleTransactionDialog> dialog(const QString& mode, bool with_window = true,
                                                      const QString& person = QStringLiteral("Ayşe Yılmaz")) {
    // Let the returned dialog go before the window is reset: it works with that window's managers
    // and texts, and with with_window it is handed the window itself.
    return std::make_unique<ExcelStyleTransactionDialog>(mode, person, managers(),
                                                         testsupport::part<AppServices>(*win).lang,
                                                         with_window ? &testsupport::part<QMainWindow>(*win) : nullptr);
  }

  void set_has_calculation(bool on) {
    testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("use_has_calculation"), on);
  }

  static QStringList combo_items(const QComboBox* combo) { return testsupport::combo_items(combo); }

  // Row 0 of the details group's grid, column by column up to the last caption.
  static QStringList row_captions(const ExcelStyleTransactionDialog& d) {
    // The group is found by its title in English; if no group has that title, or its layout is not
    // a grid, the result is an empty list.
    QGridLayout* grid = nullptr;
    for (auto* box : d.findChildren<QGroupBox*>())
      if (box->title() == QLatin1String("Transaction Details")) grid = qobject_cast<QGridLayout*>(box->layout());
    QStringList out;
    if (!grid) return out;
    for (int column = 0; column < grid->columnCount(); ++column) {
      // A cell that is empty or holds something other than a label adds an empty text, so a
      // caption's index equals its column. Only the empty texts at the end are cut: "A", "", "B",
      // "", "" becomes "A", "", "B".
      QLayoutItem* item = grid->itemAtPosition(0, column);
      auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
      out << (label ? label->text() : QString());
    }
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
  }

  testsupport::ScriptedPrompts& prompts() { return *prompts_; }
  QString last_prompt() const {
    return prompts_->calls().isEmpty() ? QString() : prompts_->calls().last().title + " / " + prompts_->calls().last().text;
  }

  testsupport::OwnedWindow win;
  // Empty until reopen_with_accounts() has run.
  QString cash_id, card_id;

 private:
  std::unique_ptr<testsupport::ScriptedPrompts> prompts_;
};

inline const QString HEADING = QStringLiteral("--- PARA BİRİMLERİ ---");

}  // namespace quicktest
