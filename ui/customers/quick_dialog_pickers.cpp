// The account, depot and type lists of the quick transaction window and the past event editor:
// the accounts money may come from or go to and the depots stock may move in (only those the
// signed-in user may use), and every kind of asset a counter-value may hold.

#include "core/config.h"
#include "core/text_case.h"
#include "modules/cash/account_managers.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/context/app_services.h"

#include <QComboBox>

namespace cash {

AccountLists offered_accounts(AppServices* main_app, const QuickTransactionManagers& managers) {
  if (main_app) return {main_app->_get_accessible_cash_accounts(), main_app->_get_accessible_card_accounts()};
  AccountLists lists;
  if (managers.cash_acc) lists.first = managers.cash_acc->get_all();
  if (managers.card_acc) lists.second = managers.card_acc->get_all();
  return lists;
}

QStringList offered_depot_names(AppServices* main_app, const QuickTransactionManagers& managers) {
  // Staff post stock only in the depots they are allowed.
  if (main_app) return main_app->_get_accessible_depots();
  return managers.depot ? managers.depot->get_depot_names() : QStringList();
}

void fill_account_combo(QComboBox* combo, const AccountLists& accounts, bool include_cash, bool include_card) {
  combo->clear();
  if (include_cash)
    for (const auto& account : accounts.first)
      combo->addItem(QStringLiteral("Kasa: ") + account.name, QStringList{QStringLiteral("cash"), account.id});
  if (include_card)
    for (const auto& account : accounts.second)
      combo->addItem(QStringLiteral("Banka/Kart: ") + account.name, QStringList{QStringLiteral("card"), account.id});
  if (combo->count() == 0) combo->addItem(QStringLiteral("Hesap bulunamadı"));
}

void ExcelStyleTransactionDialog::_fill_accounts(QComboBox* combo, bool include_cash, bool include_card) {
  fill_account_combo(combo, offered_accounts(main_app, managers), include_cash, include_card);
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
