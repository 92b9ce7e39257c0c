/*
 * Reads the stock rows of one stock type in the open profile, maps them to StockItem records and
 * works out totals and unit costs per depot. The stock queries written here filter on profile,
 * live rows and stock type. Listing methods open a ListingScope before they read, so that the row
 * mapping can reuse depot names through _depot_name_for. The per-depot methods go in a fixed
 * order: depot name to id, item name to its stored spelling, then the query, as each step needs
 * the result of the one before.
 */
#include "modules/stock/stock_manager.h"

#include "core/config.h"
#include "core/records/cursor_reads.h"
#include "core/logging.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_rules.h"

#include <QDateTime>
#include <QHash>

namespace stock {

using core::db::ColumnMap;
using core::db::StockItem;

namespace {

// Depot names already read during one listing on this thread, keyed by profile and depot id:
// a page of rows from a handful of depots then costs a handful of reads, not one per row.
thread_local QHash<QString, QString>* t_listing_depot_names = nullptr;

// Provides the depot name cache for the length of one listing. The outermost scope on a thread
// lends its own map; a nested one finds the pointer set and leaves it, so both share one cache.
// Names are dropped when the outermost scope ends, and the next listing reads them afresh.
class ListingScope {
 public:
  ListingScope() : previous_(t_listing_depot_names) {
    if (!previous_) t_listing_depot_names = &names_;
  }
  // The outermost scope puts back null, so the pointer never outlives the names_ map it refers to.
  ~ListingScope() { t_listing_depot_names = previous_; }
  // A copy would restore the pointer a second time, at the end of its own lifetime.
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;

 private:
  QHash<QString, QString>* previous_;
  QHash<QString, QString> names_;
};

}  // namespace

StockManager::StockManager(core::db::DataManager& data_manager, core::StockType stock_type)
    : StockManager(data_manager, core::value(stock_type)) {}

StockManager::StockManager(core::db::DataManager& data_manager, const QString& stock_type)
    : BaseManager(data_manager, QStringLiteral("stock_items")), stock_type_filter(stock_type), depot_manager(data_manager) {}

QString StockManager::_stock_type_value() const { return stock_type_filter; }

QString StockManager::_normalize_item_key(const QVariant& value) { return normalize_item_key(value); }

// Tries an exact match in SQL first, then compares the normalized keys of the depot's in-stock
// names here. Only a single distinct name is accepted; with two spellings under one key the choice
// is open and the caller's text comes back unchanged.
QString StockManager::_resolve_item_type_name_for_depot(const QString& item_type, const QString& depot_id,
                                                        core::Cursor* cursor) {
  const QString exact = QStringLiteral(
      "SELECT item_type_name\n"
      "FROM stock_items\n"
      "WHERE profile_id = %s AND depot_id = %s AND item_type_name = %s\n"
      "AND is_deleted = 0 AND stock_type = %s AND quantity > 0\n"
      "LIMIT 1");
  const core::Params exact_params{profile_id, depot_id, item_type, _stock_type_value()};
  const std::optional<core::Row> hit = core::db::fetch_one_on(db, cursor, exact, exact_params);
  if (hit) {
    const QString stored = hit->value(QStringLiteral("item_type_name")).toString();
    // The server may match a name in another case, so the stored spelling is returned and not the
    // one asked for.
    if (!stored.isEmpty()) return stored;
  }

  const QString target = normalize_item_key(item_type);
  // An empty key would pair with any stored name that also normalizes to nothing.
  if (target.isEmpty()) return item_type;

  const QString candidates_sql = QStringLiteral(
      "SELECT item_type_name\n"
      "FROM stock_items\n"
      "WHERE profile_id = %s AND depot_id = %s\n"
      "AND is_deleted = 0 AND stock_type = %s AND quantity > 0");
  const core::Params candidate_params{profile_id, depot_id, _stock_type_value()};
  const core::Rows candidates = core::db::fetch_all_on(db, cursor, candidates_sql, candidate_params);
  QStringList matches;
  for (const core::Row& row : candidates) {
    const QVariant v = row.value(QStringLiteral("item_type_name"));
    const QString name = v.isNull() ? QString() : v.toString();
    // Repeated rows of one spelling count once: five rows named "STERLIN" give one match, and a
    // second spelling with the same key makes it two.
    if (normalize_item_key(name) == target && !matches.contains(name)) matches << name;
  }
  return matches.size() == 1 ? matches.first() : item_type;
}

StockManager::RecordList StockManager::get_all() {
  // The scope must outlive the mapping as well as the read, since depot names are looked up row by
  // row.
  ListingScope scope;
  return _records_from_rows(
      db.fetch_all(QStringLiteral("SELECT *\nFROM stock_items\nWHERE profile_id = %s AND is_deleted = 0 AND stock_type = %s"),
                   {profile_id, _stock_type_value()}));
}

// Joins up to two conditions with OR. Parameters follow the order of the placeholders: profile,
// stock type, then one per barcode. Two barcodes with leading_blanks give "(unique_barcode IN (%s,
// %s) OR (unique_barcode > '' AND unique_barcode < '!'))".
StockManager::RecordList StockManager::get_by_barcodes(const QStringList& barcodes, bool leading_blanks) {
  QStringList matches;
  core::Params params{profile_id, _stock_type_value()};
  if (!barcodes.isEmpty()) {
    QStringList marks;
    for (const QString& barcode : barcodes) {
      marks << QStringLiteral("%s");
      params << barcode;
    }
    matches << QStringLiteral("unique_barcode IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  // Everything below "!" that is not empty: a code stored with a blank or tab in front.
  if (leading_blanks) matches << QStringLiteral("(unique_barcode > '' AND unique_barcode < '!')");
  // With no condition the clause would end in "AND ()", which is no valid SQL; asking for nothing
  // gives an empty list.
  if (matches.isEmpty()) return {};
  ListingScope scope;
  return _records_from_rows(db.fetch_all(
      QStringLiteral("SELECT *\nFROM stock_items\nWHERE profile_id = %s AND is_deleted = 0 AND stock_type = %s AND (") +
          matches.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
      params));
}

StockManager::RecordList StockManager::get_by_item_type(const QString& item_type) {
  ListingScope scope;
  return _records_from_rows(db.fetch_all(
      QStringLiteral("SELECT *\nFROM stock_items\nWHERE profile_id = %s AND is_deleted = 0 AND stock_type = %s"
                     " AND item_type_name = %s"),
      {profile_id, _stock_type_value(), item_type}));
}

StockManager::RecordList StockManager::get_in_stock_by_item_type(const QString& item_type) {
  ListingScope scope;
  return _records_from_rows(db.fetch_all(
      QStringLiteral("SELECT *\nFROM stock_items\nWHERE profile_id = %s AND is_deleted = 0 AND stock_type = %s"
                     " AND item_type_name = %s AND quantity > 0"),
      {profile_id, _stock_type_value(), item_type}));
}

std::pair<StockManager::RecordList, qint64> StockManager::get_page(const QVariant& page, const QVariant& page_size,
                                                                   const ColumnMap& filters) {
  ColumnMap query_filters = filters;
  // Set on the copy after the caller's filters, so a stock_type among them gives way to this
  // manager's own.
  query_filters.insert(QStringLiteral("stock_type"), _stock_type_value());
  QStringList shown;
  for (const QString& key : query_filters.keys()) {
    const QVariant v = query_filters.value(key);
    // Null filters are left out of the log line only; they are still passed on to the base query.
    if (!v.isNull() && v.isValid()) shown << key + QStringLiteral(": ") + v.toString();
  }
  qCDebug(lc_config).noquote() << QStringLiteral("StockManager.get_page stock_type=%1 page=%2 page_size=%3 filters={%4}")
                                      .arg(_stock_type_value(), page.toString(), page_size.toString(),
                                           shown.join(QStringLiteral(", ")));
  ListingScope scope;
  return BaseManager::get_page(page, page_size, query_filters);
}

// Swaps the record's fields for the table's columns: item_type becomes item_type_name and
// depot_name becomes depot_id. A record without a depot name leaves depot_id as it came in, while
// a name that finds no depot writes NULL.
std::optional<ColumnMap> StockManager::_custom_map_to_sql(const StockItem& item, ColumnMap& sql_data) {
  sql_data.insert(QStringLiteral("item_type_name"), item.item_type);
  sql_data.remove(QStringLiteral("item_type"));
  if (!item.depot_name.isEmpty()) {
    const std::optional<QString> depot = depot_manager.get_id_by_name(item.depot_name, _adding_on());
    sql_data.insert(QStringLiteral("depot_id"), depot ? QVariant(*depot) : QVariant());
  }
  sql_data.remove(QStringLiteral("depot_name"));
  // The manager's type is written even when the record carries another one.
  sql_data.insert(QStringLiteral("stock_type"), _stock_type_value());
  return sql_data;
}

QString StockManager::_depot_name_for(const QString& depot_id, const QString& row_profile_id) {
  // A row is named after a depot of its own profile, so the boss view's rows of other branches
  // keep their depot names.
  const QString owner = row_profile_id.isEmpty() ? profile_id : row_profile_id;
  // The profile is part of the key because the query depends on it too: depot "D1" under profiles
  // "A" and "B" is kept as "A/D1" and "B/D1". Outside a listing there is no cache and each call
  // reads the table.
  const QString key = owner + QLatin1Char('/') + depot_id;
  if (t_listing_depot_names) {
    const auto it = t_listing_depot_names->constFind(key);
    if (it != t_listing_depot_names->constEnd()) return it.value();
  }
  const std::optional<core::Row> depot = db.fetch_one(
      QStringLiteral("SELECT name FROM depots WHERE id=%s AND profile_id=%s AND is_deleted=0"), {depot_id, owner});
  const QString name = depot ? depot->value(QStringLiteral("name")).toString() : QStringLiteral("Unknown");
  // "Unknown" is cached as well, so many rows of a deleted depot cost one read.
  if (t_listing_depot_names) t_listing_depot_names->insert(key, name);
  return name;
}

std::optional<StockItem> StockManager::_custom_map_from_sql(const core::Row& row) {
  StockItem item;
  item.item_type = row.value(QStringLiteral("item_type_name")).toString();
  const QString stored_type = row.value(QStringLiteral("stock_type")).toString();
  // A row without a stock type takes this manager's.
  item.stock_type = stored_type.isEmpty() ? _stock_type_value() : stored_type;
  item.unique_barcode = row.value(QStringLiteral("unique_barcode")).toString();
  item.quantity = row_double(row, "quantity");
  item.quantity_gr = row_double(row, "quantity_gr");
  item.purchase_price_base = row_double(row, "purchase_price_base");
  item.id = row.value(QStringLiteral("id")).toString();
  item.created_at = row_stamp_text(row, "created_at");
  // Must be filled before the depot name, which is looked up under the row's own profile.
  item.profile_id = row.value(QStringLiteral("profile_id")).toString();
  const QString depot_id = row.value(QStringLiteral("depot_id")).toString();
  // A row with no depot id gets the default depot's name without a query; an id without a live
  // depot gets "Unknown".
  item.depot_name = depot_id.isEmpty() ? core::get_default_depot_name() : _depot_name_for(depot_id, item.profile_id);
  return item;
}

std::optional<StockItem> StockManager::find_by_attribute(const QString& attr_name, const QVariant& value) {
  // Callers use the record's field name, the table has another. The column goes into the SQL text
  // as a quoted identifier because a placeholder can only stand for a value. No order is given, so
  // among several matches the server decides which row comes back.
  const QString column = attr_name == QLatin1String("item_type") ? QStringLiteral("item_type_name") : attr_name;
  const std::optional<core::Row> row = db.fetch_one(
      QStringLiteral("SELECT * FROM stock_items WHERE ") + _quote_identifier(column) +
          QStringLiteral(" = %s AND profile_id = %s AND is_deleted = 0 AND stock_type = %s LIMIT 1"),
      {value, profile_id, _stock_type_value()});
  if (!row) return std::nullopt;
  return _map_sql_to_dataclass(*row);
}

// Sums everything in one query. A row's basis is its grams when above 0, else its quantity, and
// the average is total value over total basis. Rows of 2 pieces, 10 g at 50 and 3 pieces, 20 g at
// 80 give 2100 / 30 = 70. A further row of -1 lowers the quantity from 5 to 4 but leaves the 70,
// because value and basis skip it.
std::optional<StockItem> StockManager::get_stock_by_type_and_depot(const QString& item_type, const QString& depot_name) {
  const std::optional<QString> depot_id = depot_manager.get_id_by_name(depot_name);
  if (!depot_id) return std::nullopt;
  const QString name = _resolve_item_type_name_for_depot(item_type, *depot_id);
  const std::optional<core::Row> row = db.fetch_one(
      QStringLiteral("SELECT\n"
                     "COALESCE(SUM(quantity), 0) AS total_qty,\n"
                     "COALESCE(SUM(quantity_gr), 0) AS total_gram,\n"
                     "COALESCE(SUM(CASE WHEN quantity > 0 THEN (CASE WHEN COALESCE(quantity_gr, 0) > 0"
                     " THEN quantity_gr ELSE quantity END) * purchase_price_base END), 0) AS total_val,\n"
                     "COALESCE(SUM(CASE WHEN quantity > 0 THEN (CASE WHEN COALESCE(quantity_gr, 0) > 0"
                     " THEN quantity_gr ELSE quantity END) END), 0) AS total_basis_qty\n"
                     "FROM stock_items\n"
                     "WHERE item_type_name = %s AND depot_id = %s AND profile_id = %s AND is_deleted = 0 AND stock_type = %s"),
      {name, *depot_id, profile_id, _stock_type_value()});
  const core::Row totals = row.value_or(core::Row());
  const double total_qty = row_double(totals, "total_qty");
  // An aggregate without GROUP BY returns a row of zeros even when nothing matches, so the total
  // decides whether there is stock. Rows that cancel out, such as 3 and -3, also give nothing.
  if (!(total_qty > 0)) return std::nullopt;
  const double total_val = row_double(totals, "total_val");
  const double total_basis = row_double(totals, "total_basis_qty");

  StockItem summary;
  // Carries the resolved name, which may differ from the one passed in. The summary stands for
  // many rows, so no id or barcode is set.
  summary.item_type = name;
  summary.quantity = total_qty;
  summary.quantity_gr = row_double(totals, "total_gram");
  summary.depot_name = depot_name;
  // The threshold keeps a basis of zero or mere rounding residue out of the division. The 0 it
  // gives instead is read by position_unit_cost as "no price".
  summary.purchase_price_base = total_basis > 1e-09 ? total_val / total_basis : 0.0;
  return summary;
}

// Falls through to the newest priced row in two cases: the depot's total is not above zero, or the
// rows holding stock average to 0 because they carry no price.
std::optional<double> StockManager::position_unit_cost(const QString& item_type, const QString& depot_name) {
  if (const std::optional<StockItem> held = get_stock_by_type_and_depot(item_type, depot_name))
    if (held->purchase_price_base > 0) return held->purchase_price_base;
  const std::optional<QString> depot_id = depot_manager.get_id_by_name(depot_name);
  if (!depot_id) return std::nullopt;
  // Quantity is not tested, so emptied rows count: a sold-out item last stocked at 40 and then at
  // 45 gives 45. The id settles the order between rows created at the same time.
  const std::optional<core::Row> newest = db.fetch_one(
      QStringLiteral("SELECT purchase_price_base FROM stock_items WHERE item_type_name = %s AND depot_id = %s AND "
                     "profile_id = %s AND is_deleted = 0 AND stock_type = %s AND purchase_price_base > 0 "
                     "ORDER BY created_at DESC, id DESC LIMIT 1"),
      {_resolve_item_type_name_for_depot(item_type, *depot_id), *depot_id, profile_id, _stock_type_value()});
  if (!newest) return std::nullopt;
  return row_double(*newest, "purchase_price_base");
}

}  // namespace stock
