// The window's debt helpers that no control calls: the four actions on the selected receivable or
// payable, settling a debt with gold from an accepted payment split, and the summary text of open
// debts. Also the language key behind a shown text.

#include "core/config.h"
#include "modules/crm/debt_product_payment.h"
#include "modules/crm/debt_summary.h"
#include "ui/payment/payment_dialog.h"
#include "ui/customers/crm_manager.h"
#include "ui/window/main_window.h"

void ZivazezEdovaRaz::_collect_payment() { crm_manager->_handle_debt_payment(QStringLiteral("Receivable")); }

void ZivazezEdovaRaz::_make_payment() { crm_manager->_handle_debt_payment(QStringLiteral("Payable")); }

void ZivazezEdovaRaz::_receive_product_payment() { crm_manager->_handle_product_payment(QStringLiteral("Receivable")); }

void ZivazezEdovaRaz::_return_product_payment() { crm_manager->_handle_product_payment(QStringLiteral("Payable")); }

void ZivazezEdovaRaz::_process_cari_payment_with_product(core::db::DebtRecord& debt_record,
                                                         const counter::PaymentDialog& payment_dialog) {
  const crm::DebtPaymentServices services{*product_manager, *stock_manager, *debt_manager, *customer_history_manager,
                                          currency_manager};
  const crm::DebtSettlement outcome =
      crm::settle_debt_with_products(debt_record, payment_dialog.get_payment_breakdown(), services, this);
  if (outcome != crm::DebtSettlement::Refused) update_all_displays();
}

QString ZivazezEdovaRaz::_get_debt_summary_string(const std::vector<core::db::DebtRecord>& records) const {
  return crm::debt_summary_string(records, currency_manager);
}

QString ZivazezEdovaRaz::_get_lang_key_for_text(const QString& text) const {
  for (const QString& key : lang.keys())
    if (core::lang_value_text(lang.value(key)) == text) return key;
  return text;
}
