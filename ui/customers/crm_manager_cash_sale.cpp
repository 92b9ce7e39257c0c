// The customer screen's sale or purchase settled on the spot: the payment dialog over the priced
// and taxed entry, then the posting of modules/crm/cash_sale, the refresh and the status line.

#include "ui/customers/crm_manager.h"

#include "core/config.h"
#include "modules/crm/cash_sale.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/history_description.h"
#include "modules/prompts.h"
#include "modules/sales/payment_parts.h"
#include "ui/payment/payment_dialog.h"
#include "ui/context/quick_entry_services.h"
#include "ui/context/app_services.h"

namespace crm {

void CRMManager::_handle_pos_payment_flow(const QString& mode, const QString& person_name, QVariantMap& data) {
  const auto report = [this](const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Peşin işlem hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("İşlem kaydedilemedi: ") + shown_failure_text(error));
  };
  const QuickEntryServices services = quick_entry_services(*main_app);
  CashSaleQuote quote;
  nlohmann::ordered_json breakdown;
  try {
    quote = quote_cash_sale(services, mode, person_name, data);
    const QVariant currency = data.value(QStringLiteral("currency"));
    const bool outgoing = is_outgoing_mode(mode);
    // Neither a gold trade-in nor a credit remainder: this deal posts no trade stock and no debt.
    counter::PaymentDialog dialog(
        quote.payable, currency.isNull() ? QStringLiteral("TRY") : currency.toString(), person_name,
        main_app->_get_accessible_cash_accounts(), main_app->_get_accessible_card_accounts(), depot_manager,
        product_manager, stock_manager, main_app->lang, currency_manager, main_app->_get_accessible_depots(),
        outgoing ? QStringLiteral("in") : QStringLiteral("out"), false, false, true, main_app->dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    breakdown = sales::breakdown_json(dialog.get_payment_breakdown());
  } catch (const std::exception& error) {
    report(error);
    return;
  }
  try {
    post_cash_sale(services, mode, person_name, data, quote, breakdown);
  } catch (const std::exception& error) {
    report(error);
    return;
  }
  // The deal is stored: a view that cannot refresh is logged, never reported as a failed deal.
  try {
    _refresh_cari_views_after_transaction(true);
  } catch (const std::exception& error) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Görünüm yenilenemedi: ") + QString::fromUtf8(error.what());
  }
  main_app->_show_status_message(QStringLiteral("Peşin işlem başarıyla kaydedildi (Tutar: ") +
                                 core::format_number(quote.payable) + QStringLiteral(")."));
}

}  // namespace crm
