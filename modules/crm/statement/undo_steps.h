#pragma once

// The steps every undo of a statement line shares: a plain stock quantity put back or taken out
// again, the rows a line points at removed for good, and the change events' source. Plans read
// committed rows before the transaction opens; the writes join its cursor.

#include "core/database/db_adapters.h"
#include "core/records/change_capture.h"
#include "core/records/records_stock.h"
#include "modules/crm/statement/line_stock_kind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace core::db {
struct CustomerHistoryEvent;
}
namespace stock {
class DepotManager;
class ProductDefinitionManager;
class StockManager;
}  // namespace stock

namespace crm {

class HistoryDescription;
struct QuickEntryServices;

// One stock change that undoes a line: its quantity put back at `price`, or taken out again.
struct StockUndo {
  stock::StockManager* manager = nullptr;
  QString product;
  double quantity = 0.0;
  QString depot;
  bool put_back = false;
  double price = 0.0;
};

// The depot's unit cost of the product (`StockManager::position_unit_cost`), 0 when it has none:
// the price stock comes back at when its line recorded none.
double average_cost(stock::StockManager& manager, const QString& product, const QString& depot);
// Read before the transaction opens: the depot choice and the average cost look at committed stock.
// Stock a line took out comes back at `taken_cost`, what a unit of the rows it left cost, when the
// line recorded it (0 included); at the depot's average otherwise.
StockUndo plan_stock_undo(stock::StockManager& manager, stock::DepotManager& depot_manager, const QString& product,
                          double quantity, const QString& preferred_depot, bool took_out,
                          std::optional<double> taken_cost = std::nullopt);
// What a unit of the rows a quick entry or cash deal took out cost, as its record keeps it
// ("main_cost"); none for a line stored before lines kept it, or one that took no plain quantity.
std::optional<double> recorded_unit_cost(const HistoryDescription& record);
void apply_stock_undo(const StockUndo& undo, core::Cursor& cursor);
// The stock movement log's row telling the undo (no writer removes one): stock put back came from
// the person into the depot ("Satış İptali"), stock taken out again went to the person ("Alış
// İptali").
void log_stock_undo(const QuickEntryServices& services, const StockUndo& undo, const QString& person,
                    core::Cursor& cursor);

// The meta every change event of a statement line's undo carries.
core::db::OrderedRow undo_meta();

// Makes the statement change open on `cursor` one operation of its own, money-only ones too, so
// the cloud takes or refuses all of it; called before the change queues anything.
void name_line_change(core::Cursor& cursor);

// Every one of the four tables holding a row with the id (money, debt, sale, repair) loses it for
// good, each with its change event. Whether any row went.
bool delete_related_rows(const QuickEntryServices& services, const QString& profile_id, const QString& related_id,
                         core::Cursor& cursor);

// Every money row naming the line (`related_record_id`), locked.
QStringList money_rows_naming_line(const QString& profile_id, const QString& line_id, core::Cursor& cursor);
// The money rows a line booked, locked: those naming it, and for a cash sale or purchase stored
// before its rows named their line, the unlinked rows its posting wrote with it (the deal's
// description, direction and day, stored within seconds of the line). When another such deal of
// the person, product and day was stored within those seconds, which rows are whose cannot be
// told, and none is given.
QStringList booked_money_rows(const QuickEntryServices& services, const QString& profile_id,
                              const core::db::CustomerHistoryEvent& line, core::Cursor& cursor);
// The rows of `table` with these ids removed for good, each with its change event.
void delete_rows(const QuickEntryServices& services, const QString& profile_id, const QString& table,
                 const QStringList& ids, core::Cursor& cursor);

// The definitions of the three kinds of stock the services reach.
DefinitionBooks definition_books(const QuickEntryServices& services);
// The stock and the definitions of a kind ("Ziynet" coins, "Scrap" scrap, else gold products).
stock::StockManager& kind_stock_manager(const QuickEntryServices& services, const QString& kind);
stock::ProductDefinitionManager& kind_definitions(const QuickEntryServices& services, const QString& kind);

// The line's stored moment, to the second (its display text stops at the minute); the display
// text read when the row is not found.
std::optional<QDateTime> stored_moment(const QuickEntryServices& services, const core::db::CustomerHistoryEvent& event);

// The live stock row holding the piece, if one does.
std::optional<core::db::StockItem> live_piece(stock::StockManager& manager, const QString& barcode);

}  // namespace crm
