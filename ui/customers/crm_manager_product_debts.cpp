// The entry that settles the selected debt by its kind, and the physical closing of a product debt:
// the product itself moves into or out of a depot, in one transaction with the debt and the
// person's ledger line. The rules and the posting live in modules/crm/product_debt_settlement.

#include "ui/customers/crm_manager.h"

#include "core/records/data_manager.h"
#include "core/records/record.h"
#include "core/records/records_stock.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/product_debt_settlement.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/debt_action_steps.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/context/app_services.h"

#include <exception>
#include <optional>

namespace crm {
namespace {

const QString kWarningTitle = QStringLiteral("Uyarı");

// The definition's purchase price in the base currency; 0 for a product without definition.
double unit_cost_of(const std::optional<core::db::ProductDefinition>& definition,
                    const cash::CurrencyManager* currency) {
  if (!definition) return 0.0;
  const double price = definition->default_purchase_price;
  return currency ? currency->_convert_to_base_currency(price, definition->purchase_currency) : price;
}

}  // namespace

void CRMManager::_handle_debt_payment(const QString& record_type) {
  const std::optional<core::db::DebtRecord> debt = selected_open_debt(customers_widgets, *debt_manager, record_type);
  if (!debt) return;
  if (debt->debt_type != QLatin1String("Product")) {
    _open_payment_dialog_for_cash_debt(*debt);
    return;
  }
  const QString product = debt->product_type.value_or(QString());
  const QString in_money = QStringLiteral("Nakit Karşılığı İle Öde/Tahsil Et");
  const std::optional<QString> way = prompts::active().item_choice(
      main_app->dialog_parent(), QStringLiteral("Ödeme Yöntemi Seçin"),
      QStringLiteral("Bu '") + product + QStringLiteral("' borcunu nasıl kapatmak istersiniz?"),
      {in_money, QStringLiteral("Ürünü Fiziksel Olarak Geri Al/Ver")}, 0, false);
  if (!way) return;
  if (*way != in_money) {
    _handle_product_payment(record_type);
    return;
  }
  const std::optional<double> amount = prompts::active().number_input(
      main_app->dialog_parent(), QStringLiteral("Nakit Karşılığı"),
      prompt_quantity_text(debt->product_quantity) + QLatin1Char(' ') + product +
          QStringLiteral(" için nakit karşılığını girin (") + main_app->display_currency + QStringLiteral("):"),
      0.0, 2);
  if (!amount || !(*amount > 0.0)) return;
  _open_payment_dialog_for_cash_equivalent(*debt, *amount);
}

void CRMManager::_handle_product_payment(const QString& record_type) {
  AppServices& app = *main_app;
  const std::optional<core::db::DebtRecord> debt = selected_open_debt(customers_widgets, *debt_manager, record_type);
  if (!debt) return;
  if (debt->debt_type != QLatin1String("Product")) {
    prompts::warning(app.dialog_parent(), kWarningTitle, QString::fromUtf8(kNotProductDebt));
    return;
  }
  ProductDebtSettlement settlement{
      .debt = *debt,
      .is_collection = record_type == QLatin1String("Receivable"),
      .product_name = debt->product_type.value_or(QString()).trimmed(),
  };
  const double remaining = product_debt_remaining(*debt);
  if (settlement.product_name.isEmpty() || remaining <= 0.001) {
    prompts::information(app.dialog_parent(), QStringLiteral("Bilgi"), QString::fromUtf8(kNothingLeftOnProductDebt));
    return;
  }

  // Staff without an allowed depot get none offered, never a built-in one.
  const QStringList depots = app._get_accessible_depots();
  if (depots.isEmpty()) {
    prompts::warning(app.dialog_parent(), kWarningTitle, QString::fromUtf8(kNoUsableDepot));
    return;
  }
  const std::optional<QString> depot = prompts::active().item_choice(
      app.dialog_parent(), QStringLiteral("Depo Seçin"),
      QStringLiteral("'") + settlement.product_name + QStringLiteral("' için kullanılacak depoyu seçin:"), depots, 0,
      false);
  if (!depot || depot->isEmpty()) return;
  settlement.depot = *depot;

  const std::optional<core::db::ProductDefinition> definition =
      product_manager->find_by_attribute(QStringLiteral("product_name"), settlement.product_name);
  settlement.unit_cost = unit_cost_of(definition, currency_manager);
  if (definition) {
    const std::optional<int> count = whole_piece_count(remaining);
    if (!count) {
      prompts::warning(app.dialog_parent(), kWarningTitle, QString::fromUtf8(kWholeCountRequired));
      return;
    }
    stock::AdvancedGoldEntryDialog dialog(settlement.is_collection ? QStringLiteral("In") : QStringLiteral("Out"),
                                          settlement.product_name, *count, stock_manager, product_manager,
                                          app.dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    settlement.pieces = dialog.get_details();
    // Pieces coming in must all reach stock before the debt counts them as delivered.
    if (static_cast<int>(settlement.pieces.size()) != *count ||
        (settlement.is_collection && !pieces_complete(settlement.pieces))) {
      prompts::warning(app.dialog_parent(), kWarningTitle, QString::fromUtf8(stock::kGoldDetailsMissing));
      return;
    }
    settlement.settled_quantity = *count;
  } else {
    if (!settlement.is_collection) {
      const std::optional<core::db::StockItem> held =
          stock_manager->get_stock_by_type_and_depot(settlement.product_name, settlement.depot);
      const double available = held ? held->quantity : 0.0;
      if (!stock_covers(available, remaining)) {
        prompts::warning(app.dialog_parent(), kWarningTitle, insufficient_stock_text(settlement.depot, available));
        return;
      }
    }
    settlement.settled_quantity = remaining;
  }

  settlement.transaction_date = core::db::today_display_date();
  settlement.event_time = core::db::creation_stamp();
  const QString description = product_settlement_description(settlement);
  const ProductSettlementServices services{.stock = *stock_manager,
                                           .barcodes = *app.barcode_history_manager,
                                           .debts = *debt_manager,
                                           .history = *customer_history_manager};
  try {
    app.data_manager->db.posting_scope(
        [&](core::Cursor& cursor) { post_product_debt_settlement(settlement, description, services, cursor); });
  } catch (const std::exception& error) {
    report_failure(app, QStringLiteral("Ürün borcu kapatma hatası: "), QStringLiteral("Ürün borcu kapatılamadı: "),
                   error);
    return;
  }
  refresh_after_commit(*requests, RefreshOrder::AccountFirst);
  app._show_status_message(QStringLiteral("Ürün borcu fiziksel ürün hareketiyle kapatıldı."));
}

}  // namespace crm
