#pragma once

// Settling a debt record with gold products handed over as parts of a payment split: each product
// part is valued, moved into stock (a receivable) or out of it (a payable), added to the debt's
// paid amount and written to the person's history, all of one part in one transaction.

#include "core/records/records_people.h"
#include "modules/sales/payment_parts.h"

class QWidget;

namespace cash {
class CurrencyManager;
}

namespace stock {
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace crm {

class CustomerHistoryManager;
class DebtManager;

struct DebtPaymentServices {
  stock::ProductDefinitionManager& products;
  stock::StockManager& stock;
  DebtManager& debts;
  CustomerHistoryManager& history;
  const cash::CurrencyManager* currency = nullptr;
};

enum class DebtSettlement {
  // Nothing looked at: a product debt without a quantity cannot value a part.
  Refused,
  // Every product part was settled or refused with its own warning.
  Done,
  // A part could not be written; it left nothing, the parts before it stay, later ones were not tried.
  Failed,
};

// "2.000 Bilezik (Merkez)".
QString product_payment_description(double quantity, const QString& product_name, const QString& depot_name);

// Settles `debt` with the "product" parts of `breakdown`, in order; `debt` follows every committed
// part in memory. Refusals and failures are shown in boxes under `parent` and logged.
DebtSettlement settle_debt_with_products(core::db::DebtRecord& debt, const sales::PaymentParts& breakdown,
                                         const DebtPaymentServices& services, QWidget* parent);

}  // namespace crm
