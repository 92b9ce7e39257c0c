#pragma once

// The general report's rows: customer ledger lines, money movements that belong to no customer,
// stock movements of the user's depots and sales that left no ledger line, each as one row of
// the merged activity log of a period, collected from the records and sorted.

#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/reports/general_report_values.h"
#include "modules/reports/text_pool.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace reports::general {

inline constexpr const char* kCustomerEvent = "customer_event";
inline constexpr const char* kFinancialTransaction = "financial_transaction";
inline constexpr const char* kStockMovement = "stock_movement";
inline constexpr const char* kSaleFallback = "sale_fallback";

struct GeneralReportRow {
  std::optional<QDateTime> sort_dt;
  QString date_text;
  QString source;
  QString person_name;
  QString person_account;
  QString transaction;
  QString product_detail;
  QString payment_detail;
  QString remaining_text;
  // Rows of customer events only.
  std::optional<QString> remaining_tooltip;
  std::optional<QString> remaining_detail;
  QString depot;
  // "barcodes", "detail", or empty for no action.
  QString action_kind;
  // A QStringList of barcode entries, the description text, or nothing.
  QVariant action_payload;
  QString raw_json;
  QString record_type;
  QString record_id;
};

// The language table's text under `key`, or `fallback` when it has no such key.
using LangLookup = std::function<QString(const QString& key, const QString& fallback)>;

// What the customer screen's text rules add to event rows, when the window offers them. Either
// may be empty; a call that raises leaves the stored text in place.
struct EventTextRules {
  std::function<QString(const core::db::CustomerHistoryEvent&)> display_event_type;
  std::function<QString(const core::db::CustomerHistoryEvent&)> bedelli_desc;
};

// ---- money movements, stock movements, sales ----
bool is_customer_related_financial_transaction(const core::db::FinancialTransaction& transaction);
std::optional<GeneralReportRow> build_general_financial_row(const core::db::FinancialTransaction& transaction,
                                                            const QHash<QString, QString>& account_name_map,
                                                            const LangLookup& lang);
bool should_include_general_stock_movement(const core::db::StockMovement& movement,
                                           const QStringList& accessible_depots);
std::optional<GeneralReportRow> build_general_stock_movement_row(const core::db::StockMovement& movement);
// Whether the rows hold a customer event of the person (trimmed, any letter case) on that day.
bool has_matching_event_row(const std::vector<GeneralReportRow>& existing_rows, const QVariant& person_name,
                            const QDateTime& target_date);
std::optional<GeneralReportRow> build_general_sale_fallback_row(const core::db::Sale& sale);

// ---- customer events ----
// The description object of a ledger line: only a non-empty object counts.
std::optional<Json> event_payload(const core::db::CustomerHistoryEvent& event);
std::optional<GeneralReportRow> build_general_event_row(const core::db::CustomerHistoryEvent& event,
                                                        const EventTextRules& rules = {});
struct ProductDetail {
  QString text;
  QStringList barcode_entries;
};
ProductDetail build_general_product_detail(const core::db::CustomerHistoryEvent& event,
                                           const std::optional<Json>& payload, const EventTextRules& rules = {});
QString build_general_event_source(const QString& event_type, const std::optional<Json>& payload);

// ---- remaining balance of an event ----
// "Borç", "Alacak" or "".
QString build_general_remaining_label(const core::db::CustomerHistoryEvent& event, const std::optional<Json>& payload);
struct RemainingInfo {
  QString label;
  QString tooltip;
  QString detail;
};
RemainingInfo build_general_remaining_info(const core::db::CustomerHistoryEvent& event,
                                           const std::optional<Json>& payload);

// ---- the collection ----
// Ordered as the rows' record types sort by name.
enum class RowSource : quint8 { CustomerEvent, FinancialTransaction, SaleFallback, StockMovement };

// Where a row of the period comes from and where it sorts; the row itself is built again from its
// record when it is shown, so a year of a large shop is held as its keys.
struct GeneralRowKey {
  qint64 moment_ms = 0;
  TextPool::Ref id;
  RowSource source = RowSource::CustomerEvent;
};

struct GeneralRowKeys {
  std::vector<GeneralRowKey> keys;
  TextPool ids;
  QString id(std::size_t index) const { return ids.text(keys[index].id); }
};

// The rows of the period from 00:00 of `start_dt` to 23:59:59 of `end_dt`'s day, taken a stretch
// of records at a time: ledger lines, money movements that belong to no customer, stock movements
// of the accessible depots, and sales that left no ledger line of their person on their day.
// finish() sorts them by (moment, record type); rows of one moment and type keep the order their
// source handed them over in, which each source's read gives as (stamp, entry order). An account's
// movements come newest first, as its manager reads them.
class GeneralRowCollector {
 public:
  GeneralRowCollector(const QDateTime& start_dt, const QDateTime& end_dt);

  // Before any ledger line: a year holds far fewer sales than lines, so the lines are matched
  // against the sales' (person, day) pairs, not the other way round.
  void add_sales(const std::vector<core::db::Sale>& sales);
  void add_events(const std::vector<core::db::CustomerHistoryEvent>& events);
  // Already limited to the period's days, newest first; only the id, date, person, links and
  // description count.
  void add_transactions(const std::vector<core::db::FinancialTransaction>& transactions);
  void add_stock_movements(const std::vector<core::db::StockMovement>& movements, const QStringList& accessible_depots);
  GeneralRowKeys finish();

 private:
  using PersonDay = std::pair<QString, qint64>;
  bool in_period(const std::optional<QDateTime>& moment) const;
  void add(const std::optional<QDateTime>& moment, RowSource source, const QString& id);

  QDateTime start_;
  QDateTime end_;
  bool events_added_ = false;
  struct PendingSale {
    QDateTime moment;
    QString id;
    PersonDay person_day;
  };
  std::vector<PendingSale> sales_;
  // Per (person, day) of a sale: whether a ledger line of that person fell on that day.
  QHash<PersonDay, bool> sale_days_;
  GeneralRowKeys keys_;
};

}  // namespace reports::general
