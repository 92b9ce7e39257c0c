// The account and type lists of the quick transaction window: the accounts money may come from or
// go to (only those the signed-in user may use), and every kind of asset a counter-value may hold.

#include "core/config.h"
#include "core/text_case.h"
#include "modules/cash/account_managers.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/window/main_window.h"

#include <QComboBox>

namespace cash {

std::pair<std::vector<core::db::CashAccount>, std::vector<core::db::CardAccount>>
ExcelStyleTransactionDialog::_account_lists() {
  if (main_app) return {main_app->_get_accessible_cash_accounts(), main_app->_get_accessible_card_accounts()};
  std::pair<std::vector<core::db::CashAccount>, std::vector<core::db::CardAccount>> lists;
  if (managers.cash_acc) lists.first = managers.cash_acc->get_all();
  if (managers.card_acc) lists.second = managers.card_acc->get_all();
  return lists;
}

void ExcelStyleTransactionDialog::_fill_accounts(QComboBox* combo, bool include_cash, bool include_card) {
  combo->clear();
  const auto [cash_accounts, card_accounts] = _account_lists();
  if (include_cash)
    for (const auto& account : cash_accounts)
      combo->addItem(QStringLiteral("Kasa: ") + account.name, QStringList{QStringLiteral("cash"), account.id});
  if (include_card)
    for (const auto& account : card_accounts)
      combo->addItem(QStringLiteral("Banka/Kart: ") + account.name, QStringList{QStringLiteral("card"), account.id});
  if (combo->count() == 0) combo->addItem(QStringLiteral("Hesap bulunamadı"));
}

const QStringList& ExcelStyleTransactionDialog::_type_headings() {
  static const QStringList headings{QStringLiteral("--- PARA BİRİMLERİ ---"), QStringLiteral("--- ALTIN ÜRÜNLER ---"),
                                    QStringLiteral("--- ZİYNETLER ---"), QStringLiteral("--- HURDALAR ---")};
  return headings;
}

void ExcelStyleTransactionDialog::_fill_all_types(QComboBox* combo) {
  combo->clear();
  const QStringList& headings = _type_headings();
  combo->addItem(headings[0]);
  combo->addItems(core::SUPPORTED_CURRENCIES());
  // Names are read afresh each time, so a definition added meanwhile shows up.
  const std::pair<qsizetype, stock::ProductDefinitionManager*> groups[] = {
      {1, managers.product},
      {2, managers.ziynet},
      {3, managers.scrap},
  };
  for (const auto& [heading, manager] : groups) {
    if (!manager) continue;
    combo->addItem(headings[heading]);
    combo->addItems(manager->get_product_names());
  }
}

void ExcelStyleTransactionDialog::_on_transaction_type_changed() {
  if (!type_combo || !source_combo) return;
  // The displayed text decides, so the words of the language file matter.
  const QString kind = core::unicode_upper(type_combo->currentText());
  if (kind.contains(QLatin1String("NAK")))
    _fill_accounts(source_combo, true, false);
  else if (kind.contains(QLatin1String("KART")) || kind.contains(QLatin1String("HAVALE")) ||
           kind.contains(QLatin1String("EFT")))
    _fill_accounts(source_combo, false, true);
  else
    _fill_accounts(source_combo, true, true);
}

}  // namespace cash
