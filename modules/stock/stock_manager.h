#pragma once

#include "core/constants.h"
#include "core/records/base_manager.h"
#include "core/records/records_stock.h"
#include "modules/stock/depot_manager.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace stock {

// The stock rows of one stock type ("Product", "Ziynet" or "Scrap") of the open profile: reads,
// merging additions, first-in-first-out removal, depot transfers and barcoded removal. Every
// writer takes an optional cursor: with one it joins the caller's transaction, without one it
// runs in a transaction of its own. Stock refusals (shortage, unknown depot) are
// core::ValidationError.
class StockManager : public core::db::BaseManager<core::db::StockItem> {
 public:
  explicit StockManager(core::db::DataManager& data_manager, core::StockType stock_type = core::StockType::PRODUCT);
  StockManager(core::db::DataManager& data_manager, const QString& stock_type);

  QString stock_type_filter;
  DepotManager depot_manager;

  QString _stock_type_value() const;
  static QString _normalize_item_key(const QVariant& value);
  // The name under which the depot holds live stock of the item (matching "STERLİN" with a
  // stored "STERLIN"), or `item_type` when there is none or more than one.
  QString _resolve_item_type_name_for_depot(const QString& item_type, const QString& depot_id,
                                            core::Cursor* cursor = nullptr);

  RecordList get_all() override;
  std::pair<RecordList, qint64> get_page(const QVariant& page = 1, const QVariant& page_size = 50,
                                         const core::db::ColumnMap& filters = core::db::ColumnMap()) override;
  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::StockItem& item,
                                                        core::db::ColumnMap& sql_data) override;
  std::optional<core::db::StockItem> _custom_map_from_sql(const core::Row& row) override;
  std::optional<core::db::StockItem> find_by_attribute(const QString& attr_name, const QVariant& value) override;
  // The rows get_all would list whose barcode the server matches one of `barcodes` (case-blind,
  // trailing blanks ignored), and with `leading_blanks` also those whose barcode begins with a
  // blank or control character: a superset that callers narrow with their own exact comparison.
  RecordList get_by_barcodes(const QStringList& barcodes, bool leading_blanks = false);
  // The rows get_all would list whose item name the server matches `item_type` (case-blind,
  // trailing blanks ignored): a superset callers narrow with their own exact comparison.
  RecordList get_by_item_type(const QString& item_type);
  // The same, only the rows that still hold stock (a quantity above 0): a ten-year product's
  // emptied rows are most of it.
  RecordList get_in_stock_by_item_type(const QString& item_type);

  // Totals of one item in one depot with the average cost per unit of the pricing basis. The
  // average is of the rows holding stock: a row below zero (two tills sold the last pieces) is
  // stock owed, not stock bought at its price.
  std::optional<core::db::StockItem> get_stock_by_type_and_depot(const QString& item_type, const QString& depot_name);
  // What a unit of the position costs: the average of its rows holding stock, else (none holds
  // any) the price of its newest priced row, the last price it was held at; none when no row of
  // it was ever priced.
  std::optional<double> position_unit_cost(const QString& item_type, const QString& depot_name);

  // The ids of the item's rows in the depot that hold stock, read without a lock: what a removal
  // there takes, for a posting that locks all its positions' rows at once (lock_stock_rows).
  QStringList in_stock_row_ids(core::Cursor& cursor, const QString& item_type, const QString& depot_name);

  // Merges into the plain row of the same price (within 0.0001) or inserts one. A quantity of 0
  // adds nothing; a negative quantity or an unknown depot raises core::ValidationError.
  void add_or_update_stock(const QString& item_type, double quantity, double purchase_price_base,
                           const QString& depot_name, core::Cursor* cursor = nullptr);
  void _execute_add_stock_sql(core::Cursor& cursor, const QString& depot_id, const QString& item_type,
                              double quantity, double purchase_price_base);

  // False when nothing was removed (quantity <= 0, unknown depot, shortage). A database error
  // raises (a shortage text would send the user to correct stock that is there), and so does on a
  // caller's cursor any failure after a row changed, so the caller cannot commit half a removal.
  // `taken_cost`: the cost of what was taken, each row's share at its own price (rows below zero
  // hold nothing to take).
  bool remove_stock(const QString& item_type, double quantity, const QString& depot_name,
                    core::Cursor* cursor = nullptr, double* taken_cost = nullptr);
  // `wrote` is set once the first row has changed.
  bool _execute_remove_stock_sql(core::Cursor& cursor, const QString& depot_id, const QString& item_type,
                                 double quantity, bool* wrote = nullptr, double* taken_cost = nullptr);

  // Moves plain (unbarcoded) stock at its carried cost; returns the unit cost given to the
  // destination.
  double transfer_stock_bulk(const QString& item_type, double quantity, const QString& source_depot_name,
                             const QString& dest_depot_name, core::Cursor* cursor = nullptr);
  double _execute_transfer_stock_sql(core::Cursor& cursor, const QString& source_depot_id,
                                     const QString& dest_depot_id, const QString& item_type, double quantity);

  // Deletes the live rows carrying the barcodes; raises core::ValidationError when fewer rows
  // than barcodes were found. `removed`: the rows as they went.
  bool remove_stock_by_barcodes(const QStringList& barcodes, const QString& depot_name, core::Cursor* cursor = nullptr,
                                core::Rows* removed = nullptr);
  void _queue_deleted_rows(core::Cursor& cur, const core::Rows& deleted_rows, const QStringList& column_order);

  // The next free codes "<prefix>/NNN"; nothing is written or reserved.
  QStringList generate_bulk_barcodes(const QString& main_barcode_prefix, int quantity);

  // The name get_all gives a row of that depot id and profile: its live depot's, else "Unknown".
  QString _depot_name_for(const QString& depot_id, const QString& row_profile_id);
};

// Locks the stock rows of `ids` by primary key, in id order, and reads them as they stand (id,
// quantity, purchase_price_base, unique_barcode, is_deleted). Every posting takes the rows it
// changes so: no two wait on each other in a cycle, and no lock covers an index range that
// another posting's change of a quantity moves an entry into.
core::Rows lock_stock_rows(core::Cursor& cursor, const QStringList& ids);

}  // namespace stock
