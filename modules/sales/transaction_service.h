#pragma once

// "Tüm POS (Satış/Alış) ve karmaşık işlem mantığını yöneten servis sınıfı."
// "UI'dan tamamen izole edilmiştir."
//
// Posts one counter sale or purchase as a single transaction: the customer ledger line, the money
// transactions of the cash and card parts, the goods of trade parts, the stock of every cart line
// with its barcode history and movement row, and for a sale the sale row and its tax application.
// Every write goes through its record manager on the one cursor, so the rows and their change
// events commit together or not at all. Failures are raised; the service shows nothing.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "modules/sales/pos_context.h"
#include "modules/stock/stock_posting_steps.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace core {
class BaseDBAdapter;
class Cursor;
namespace db {
class DataManager;
}
}  // namespace core

namespace cash {
class CurrencyManager;
class FinancialTransactionManager;
}  // namespace cash

namespace crm {
class CustomerHistoryManager;
}

namespace stock {
class BarcodeHistoryManager;
class ProductDefinitionManager;
class StockManager;
class StockMovementManager;
}  // namespace stock

namespace tax {
class TaxApplicationManager;
}

namespace sales {

class SaleManager;

using Json = nlohmann::ordered_json;
using TransactionManagers = QMap<QString, cash::FinancialTransactionManager*>;

// The managers a posting reaches, by their keys; a null pointer (or an absent account map) is a
// missing key, which fails the posting with the key's name in single quotes when first needed.
struct PosManagers {
  stock::StockManager* stock_manager = nullptr;
  stock::ProductDefinitionManager* product_manager = nullptr;
  stock::StockManager* ziynet_stock_manager = nullptr;
  stock::ProductDefinitionManager* ziynet_manager = nullptr;
  stock::StockManager* scrap_stock_manager = nullptr;
  stock::ProductDefinitionManager* scrap_manager = nullptr;
  crm::CustomerHistoryManager* customer_history_manager = nullptr;
  std::optional<TransactionManagers> cash_managers;
  std::optional<TransactionManagers> card_managers;
  stock::BarcodeHistoryManager* barcode_history_manager = nullptr;
  stock::StockMovementManager* stock_movement_manager = nullptr;
  SaleManager* sale_manager = nullptr;
  tax::TaxApplicationManager* tax_application_manager = nullptr;
};

class TransactionService {
 public:
  TransactionService(core::db::DataManager& data_manager, PosManagers managers,
                     cash::CurrencyManager* currency_manager, std::optional<QVariantMap> current_user = std::nullopt);

  core::BaseDBAdapter& db;
  PosManagers managers;
  cash::CurrencyManager* currency_manager;
  // The signed-in user; its "name" is written as the user of stock movements.
  std::optional<QVariantMap> current_user;

  // "Run POS sale/purchase transaction in a single DB transaction."
  // Returns {"generated_barcodes", "sale_id", "tax_application_id"} for a sale,
  // {"generated_barcodes"} for a purchase.
  Json process_pos_transaction(const PosContext& context);
  // The same from the context's JSON object, read by pos_context_from_json.
  Json process_pos_transaction(const Json& context);

  // Numbers written with "," or "." as decimal mark (the later of the two is the decimal one);
  // never fails.
  static double _to_float(const Json& value, double default_value = 0.0);
  static QStringList _to_barcode_list(const Json& raw);

 private:
  struct Posting;
  void _prepare(Posting& p, const PosContext& context);
  void _write(Posting& p, core::Cursor& cursor);
  // Locks, before anything else, the rows the first-in-first-out removals of a posting of several
  // positions take, all at once in id order: two postings of the same positions never hold rows
  // the other waits on.
  void _lock_stock_rows(const Posting& p, core::Cursor& cursor);
  void _write_money_transaction(Posting& p, const Json& part, core::Cursor& cursor);
  void _trade_step(Posting& p, const Json& part, core::Cursor& cursor);
  // A sold line's cost becomes the cost of what it took from stock.
  void _line_step(Posting& p, CartLine& line, core::Cursor& cursor);
  double _remove_stock_or_raise(stock::StockManager& stock_mgr, const QString& product_name, double qty,
                                const QString& depot, core::Cursor& cursor);
  stock::PiecesTaken _remove_barcodes_or_raise(stock::StockManager& stock_mgr, const QStringList& barcodes,
                                               const QString& depot, core::Cursor& cursor);
  void _add_stock_or_raise(stock::StockManager& stock_mgr, const QString& product_name, double qty, double unit_cost,
                           const QString& depot, core::Cursor& cursor);
  void _add_piece_or_raise(stock::StockManager& stock_mgr, const QString& product_name, double grams,
                           const QString& barcode, const QString& depot, double unit_cost, core::Cursor& cursor);
  QString _user_name() const;
  double _to_base(double amount, const QString& from_currency) const;
  double _to_display(double amount, const QString& display_currency) const;
  // An amount of `from_currency` that counts against a total in `to_currency`.
  double _counted_in(double amount, const QString& from_currency, const QString& to_currency) const;
};

}  // namespace sales
