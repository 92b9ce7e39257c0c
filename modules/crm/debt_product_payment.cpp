/*
 * Pays a debt with products instead of money. settle_debt_with_products walks the payment split,
 * skips parts that are not products, and for the others works out a unit value, moves stock,
 * updates the debt and adds a history line. The three writes of one part share a cursor inside one
 * posting scope, while different parts are posted separately. The debt in memory is changed after
 * a part's scope has succeeded, so the next part starts from the amount already paid.
 */
#include "modules/crm/debt_product_payment.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/records/record.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/prompts.h"
#include "modules/sales/pos_cart.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"

#include <algorithm>
#include <exception>

namespace crm {
namespace {

const QString kErrorTitle = QStringLiteral("Hata");
// Room for rounding in base currency: a debt of 100 counts as paid from 99.99 on.
constexpr double kPaidTolerance = 0.01;

struct ProductPart {
  QString product_name;
  double quantity = 0.0;
  QString depot_name;
};

// Null pointers and parts that are not JSON objects are passed over here, so read_part may
// dereference what this accepts.
bool is_product_part(const sales::PaymentPart& part) {
  return part && part->is_object() && sales::line_text(*part, "method_type") == QLatin1String("product");
}

ProductPart read_part(const sales::Json& part) {
  const auto quantity = part.find("quantity");
  return {sales::line_text(part, "product_name"), sales::payment_number(quantity == part.end() ? nullptr : &*quantity),
          sales::line_text(part, "depot_name")};
}

// Value of one unit in the debt's terms; nothing (after the warning) when the product has no
// definition.
std::optional<double> unit_value(const core::db::DebtRecord& debt, const ProductPart& part,
                                 const DebtPaymentServices& services, QWidget* parent) {
  // A goods debt is valued by its own terms: 5000 for 10 units makes 500 a unit, whatever the
  // product costs now. The division needs a quantity other than zero, which
  // settle_debt_with_products checks before its loop.
  if (debt.debt_type != QLatin1String("Cash")) return debt.total_amount_base / debt.product_quantity;
  const std::optional<core::db::ProductDefinition> definition =
      services.products.find_by_attribute(QStringLiteral("product_name"), part.product_name);
  if (!definition) {
    prompts::warning(parent, kErrorTitle, QStringLiteral("Altın tanımı bulunamadı: ") + part.product_name);
    return std::nullopt;
  }
  // On a receivable the shop takes the product in, so its purchase price counts; on a payable the
  // shop gives it out at its sale price. The currency has to come from the same side as the price.
  const bool receivable = debt.record_type == QLatin1String("Receivable");
  const double price = receivable ? definition->default_purchase_price : definition->default_sale_price;
  const QString& currency = receivable ? definition->purchase_currency : definition->sale_currency;
  // Without a currency manager the price is taken as already being in the base currency.
  return services.currency ? services.currency->_convert_to_base_currency(price, currency) : price;
}

// Database failures get their own message; other exceptions show the text they carry.
QString failure_text(const std::exception& error) {
  return core::is_database_failure(error) ? core::database_failure_message(error) : QString::fromUtf8(error.what());
}

}  // namespace

QString product_payment_description(double quantity, const QString& product_name, const QString& depot_name) {
  return QString::number(quantity, 'f', 3) + QLatin1Char(' ') + product_name + QStringLiteral(" (") + depot_name +
         QLatin1Char(')');
}

// Parts are posted one at a time, so a call can end with some of them settled. A missing
// definition or short stock skips that part after a warning, and the loop goes on; an exception
// ends it.
DebtSettlement settle_debt_with_products(core::db::DebtRecord& debt, const sales::PaymentParts& breakdown,
                                         const DebtPaymentServices& services, QWidget* parent) {
  const bool has_product_part = std::any_of(breakdown.begin(), breakdown.end(), is_product_part);
  // Checked once before the loop, so a refusal comes before any stock has moved. A split without
  // product parts passes and ends as Done with nothing changed.
  if (has_product_part && debt.debt_type != QLatin1String("Cash") && debt.product_quantity == 0.0) {
    prompts::warning(parent, kErrorTitle, QStringLiteral("Borç kaydında ürün miktarı 0; ürünle ödenemez."));
    return DebtSettlement::Refused;
  }
  const bool receivable = debt.record_type == QLatin1String("Receivable");

  for (const sales::PaymentPart& payment : breakdown) {
    if (!is_product_part(payment)) continue;
    const ProductPart part = read_part(*payment);
    // The valuation sits inside the try as well, so an error while reading the definition or
    // converting its price is reported like a failed write.
    try {
      const std::optional<double> unit_value_base = unit_value(debt, part, services, parent);
      if (!unit_value_base) continue;
      const double payment_value_base = *unit_value_base * part.quantity;

      // Worked on a copy: the record in memory changes only once the part has committed.
      core::db::DebtRecord settled = debt;
      settled.paid_amount_base += payment_value_base;
      // With a total of 1000 and 600 paid, a part worth 400 reaches 1000, which is above 999.99,
      // and closes the debt. A part worth 300 stops at 900 and leaves the flag and payment date as
      // they were.
      if (settled.paid_amount_base >= settled.total_amount_base - kPaidTolerance) {
        settled.is_paid = true;
        settled.payment_date = core::db::today_display_date();
      }
      core::db::CustomerHistoryEvent event{
          .person_full_name = debt.person_full_name,
          .event_date = core::db::creation_stamp(),
          .event_type = QStringLiteral("ödeme (Altınla)"),
          .description = product_payment_description(part.quantity, part.product_name, part.depot_name),
          .debt_original = receivable ? payment_value_base : 0.0,
          .credit_original = receivable ? 0.0 : payment_value_base,
          .currency = debt.currency,
          .related_id = debt.id,
      };
      // Stock goes first because it can refuse: the false return then comes before the debt or the
      // history is touched. Every write takes the scope's cursor, which ties it to the same
      // transaction.
      const bool moved = services.debts.db.posting_scope([&](core::Cursor& cursor) {
        if (receivable) {
          services.stock.add_or_update_stock(part.product_name, part.quantity, *unit_value_base, part.depot_name,
                                             &cursor);
        } else if (!services.stock.remove_stock(part.product_name, part.quantity, part.depot_name, &cursor)) {
          return false;
        }
        const core::db::ColumnMap paid_fields{
            {QStringLiteral("paid_amount_base"), settled.paid_amount_base},
            {QStringLiteral("is_paid"), settled.is_paid},
            {QStringLiteral("payment_date"),
             settled.payment_date ? QVariant(*settled.payment_date) : QVariant()},
        };
        // A debt row that can't be found must stop the part, or the stock would move with no debt
        // paid for it. Throwing leaves the scope and lands in the catch below.
        if (!services.debts.update_item(debt.id, paid_fields, &cursor))
          throw core::RidodaError(QStringLiteral("Borç kaydı bulunamadı: ") + debt.id);
        services.history.add_item(event, &cursor);
        return true;
      });
      if (!moved) {
        prompts::warning(parent, kErrorTitle, QStringLiteral("Yetersiz stok!"));
        continue;
      }
      // These are the fields the scope has just stored. Two parts worth 300 each on an unpaid debt
      // thus give 300 and then 600; without the copy the second would store 300 again.
      debt.paid_amount_base = settled.paid_amount_base;
      debt.is_paid = settled.is_paid;
      debt.payment_date = settled.payment_date;
    } catch (const std::exception& error) {
      const QString text = failure_text(error);
      qCCritical(lc_config).noquote() << QStringLiteral("Borç ödemesi kaydedilemedi: ") + text;
      prompts::critical(parent, kErrorTitle, QStringLiteral("Borç ödemesi kaydedilemedi: ") + text);
      return DebtSettlement::Failed;
    }
  }
  return DebtSettlement::Done;
}

}  // namespace crm
