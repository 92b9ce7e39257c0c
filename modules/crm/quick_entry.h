#pragma once

// Posting of the quick entries on a customer's running account: stock entries (gold products,
// coins, scrap) with their debt record, stock, barcode and movement effects, cash entries with
// their account transaction, cash booked as fine gold, transfers between two persons and
// exchanges of one asset for another. The entry is the quick transaction window's result map.
// Every write of one entry goes through one cursor, so the entry is stored whole or not at all;
// failures are raised and nothing is shown here.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <utility>

namespace core {
class Cursor;
class SafeLangDict;
namespace db {
class DataManager;
}
}  // namespace core

namespace cash {
class CurrencyManager;
class FinancialTransactionManager;
}  // namespace cash

namespace stock {
class BarcodeHistoryManager;
class ProductDefinitionManager;
class StockManager;
class StockMovementManager;
}  // namespace stock

namespace tax {
class TaxApplicationManager;
class TaxEngine;
}  // namespace tax

namespace crm {

class CustomerHistoryManager;
class DebtManager;
class PersonManager;

using TransactionManagers = QMap<QString, cash::FinancialTransactionManager*>;

// What a quick entry reaches. A null manager the entry needs fails it with the manager's name.
struct QuickEntryServices {
  core::db::DataManager* data_manager = nullptr;
  PersonManager* person_manager = nullptr;
  DebtManager* debt_manager = nullptr;
  CustomerHistoryManager* customer_history_manager = nullptr;
  // Optional: without it amounts stay as entered and only equal currencies convert.
  cash::CurrencyManager* currency_manager = nullptr;
  stock::StockManager* stock_manager = nullptr;
  stock::StockManager* ziynet_stock_manager = nullptr;
  stock::StockManager* scrap_stock_manager = nullptr;
  stock::ProductDefinitionManager* product_manager = nullptr;
  stock::ProductDefinitionManager* ziynet_manager = nullptr;
  stock::ProductDefinitionManager* scrap_manager = nullptr;
  stock::BarcodeHistoryManager* barcode_history_manager = nullptr;
  stock::StockMovementManager* stock_movement_manager = nullptr;
  TransactionManagers cash_managers;
  TransactionManagers card_managers;
  // The ids of the cash and card accounts the signed-in user may use, in list order; either may
  // raise, which counts as none.
  std::function<QStringList()> accessible_cash_account_ids;
  std::function<QStringList()> accessible_card_account_ids;
  // Optional: without them no tax is computed or stored.
  tax::TaxEngine* tax_engine = nullptr;
  tax::TaxApplicationManager* tax_application_manager = nullptr;
  const core::SafeLangDict* lang = nullptr;
  // The user named on stock movement rows.
  QString user_name;
  QString display_currency;
};

// The entry's posting moment: the chosen day ("DD.MM.YYYY") at the current time of day, whole
// seconds; the current moment when the day does not read.
struct PostingMoment {
  QDateTime moment;
  // "YYYY-MM-DDTHH:MM:SS", with ".ffffff" only for the current moment with a fraction.
  QString iso_text;
  // "YYYY-MM-DD": the day of debt records and account transactions.
  QString day_text;
};
PostingMoment posting_moment(const QVariant& date);

// The four heading lines of the quick window's type lists; never an asset.
const QStringList& asset_heading_lines();

// ---- the posting (quick_entry_posting.cpp) ----
// Posts the entry of `mode` for `person_name` (already the stored name) in one transaction.
// Writes back into `data`: `affect_cash` (off for every "Paid" mode), `price`, and for a "Paid"
// stock entry priced by its counter-values also `currency`.
void post_quick_entry(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                      QVariantMap& data);
// The description record of a stock entry, in its stored form. `taken_cost`, what a unit of the
// rows a plain quantity taken out cost, is kept as "main_cost" for the line's undo.
QString stock_entry_description(const QString& mode, const QVariantMap& data, const QString& description,
                                std::optional<double> taken_cost = std::nullopt);

// ---- stock, barcode and fine-gold effects (quick_entry_effects.cpp) ----
// The stock and barcode history changes of a stock entry alone: its gold pieces one by one, else
// its quantity, in its depot; `sell_method` and `buy_method` name the deal in the barcode history.
// Bought pieces are stocked at `total_base` per gram of their weight, a bought quantity at
// `unit_price_base`. A ledger step that moves nothing raises. Sold pieces' sales and bought
// pieces' entries name `line_id`, the id of the statement line the entry writes. Gives what a unit
// of the rows a plain quantity taken out cost (first in, first out), none for other changes.
std::optional<double> apply_stock_changes(const QuickEntryServices& services, stock::StockManager& stock_mgr,
                                          const QVariantMap& data, const QString& person_name, bool outgoing,
                                          double unit_price, double unit_price_base, double total_base,
                                          const QString& iso_text, const QString& sell_method,
                                          const QString& buy_method, const QString& line_id, core::Cursor& cursor);
// The changes above with the "Cari" deal names, and the entry's movement log row; gives the same.
std::optional<double> apply_stock_effects(const QuickEntryServices& services, stock::StockManager& stock_mgr,
                                          const QString& mode, const QVariantMap& data, const QString& person_name,
                                          bool outgoing, double unit_price, double unit_price_base, double total_base,
                                          const QString& iso_text, const QString& line_id, core::Cursor& cursor);
// The entry's row of the stock movement log: a sale from the depot to the person, a purchase from
// the person into the depot.
void log_entry_movement(const QuickEntryServices& services, const QString& mode, const QVariantMap& data,
                        const QString& person_name, bool outgoing, core::Cursor& cursor);
void post_fine_gold_entry(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                          const QVariantMap& data, double amount, const QString& currency,
                          const QString& description, const QString& iso_text, core::Cursor& cursor);
// Makes sure the profile has an active "Has" scrap definition.
void _ensure_has_scrap_definition(const QuickEntryServices& services, core::Cursor* cursor = nullptr);

// ---- totals, taxes and counter-value equivalents (quick_entry_totals.cpp) ----
// (line total, unit price), unrounded; the unit price is written back as `price`. A piece in
// another currency without a usable rate raises "Kur bulunamadı: FROM -> TO".
std::pair<double, double> _compute_cari_stock_totals(const QuickEntryServices& services, QVariantMap& data);
// The entry's tax snapshot, or an empty object when no tax was chosen or no engine exists. With
// taxes chosen, a failing engine raises: the entry must not be stored untaxed.
nlohmann::ordered_json _build_tax_snapshot_for_cari(const QuickEntryServices& services, const QString& mode,
                                                    const QString& person_name, const QVariantMap& data);
void _persist_tax_application(const QuickEntryServices& services, const QString& source_table,
                              const QString& source_id, const nlohmann::ordered_json& tax_snapshot,
                              core::Cursor& cursor);
// (total, currency) when the positive counter-values name exactly one supported currency.
std::optional<std::pair<double, QString>> _derive_paid_cash_equivalent(const QVariant& exchange_items);

// ---- transfers and exchanges (quick_entry_transfers.cpp) ----
void _process_virman_transaction(const QuickEntryServices& services, const QString& mode,
                                 const QString& person_name, const QVariantMap& data, const QString& iso_date,
                                 core::Cursor& cursor);
void _process_exchange_transaction(const QuickEntryServices& services, const QString& mode,
                                   const QString& person_name, const QVariantMap& data, const QString& iso_date,
                                   const QString& desc, core::Cursor& cursor);
void _apply_exchange_cash_rows(const QuickEntryServices& services, const QString& person_name,
                               const QString& date_str, const QString& mode, const QVariant& exchange_items,
                               core::Cursor& cursor);
cash::FinancialTransactionManager* _get_default_financial_manager(const QuickEntryServices& services);
void _process_exchange_movements(const QuickEntryServices& services, const QString& person_name,
                                 const QString& date_str, const QString& mode, const QVariant& exchange_items,
                                 core::Cursor& cursor);

// ---- the shop's own legs of an exchange (exchange_legs.cpp) ----
// Money sides become account transactions sharing one related id, gold sides stock changes.
void execute_exchange_legs(const QuickEntryServices& services, const QVariantMap& data, core::Cursor& cursor);

}  // namespace crm
