#pragma once

// A counter sale of scrap posted through the window's own posting service, as the counter page
// hands it over: one line out of Merkez, paid in cash into Ana Kasa, for Ayşe Kaya.

#include "core/database/db_adapters.h"
#include "modules/sales/transaction_service.h"

namespace acceptance {

// Sells `grams` of `product` at 2500 a gram; the sale's id.
inline QString post_scrap_sale(sales::TransactionService& service, core::BaseDBAdapter& db, const QString& profile_id,
                               const QString& product, double grams) {
  const auto account = db.fetch_one(
      QStringLiteral("SELECT id FROM financial_accounts WHERE profile_id = %s AND name = 'Ana Kasa'"), {profile_id});
  const double total = grams * 2500;
  const sales::Json line{{"type", product.toStdString()}, {"quantity", grams},   {"unit_price", 2500},
                         {"subtotal", total},             {"currency", "TRY"}, {"depot_name", "Merkez"}};
  const sales::Json cash{{"method_type", "cash"},
                         {"account_id", account ? account->value("id").toString().toStdString() : std::string()},
                         {"account_name", "Ana Kasa"},
                         {"amount", total},
                         {"total_val", total},
                         {"amount_base", total},
                         {"base_amount", total},
                         {"currency", "TRY"}};
  const sales::Json result = service.process_pos_transaction(sales::Json{{"cart", sales::Json::array({line})},
                                                                         {"person_name", "Ayşe Kaya"},
                                                                         {"stock_type", "Scrap"},
                                                                         {"is_sale", true},
                                                                         {"payment_breakdown", sales::Json::array({cash})},
                                                                         {"products_sold_data", sales::Json::array({line})},
                                                                         {"display_currency", "TRY"}});
  return QString::fromStdString(result.value("sale_id", std::string()));
}

}  // namespace acceptance
