#pragma once

// Undoing a line of the counter (its mode ends in "(POS)"), deleted or edited from the statement:
// one rule for every cart, read from the record's detail rows, one per cart line.

#include "modules/crm/statement/undo_steps.h"
#include "modules/stock/piece_purchase_undo.h"
#include "modules/stock/piece_sale_undo.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace crm {

class HistoryDescription;

// A line of the counter, sold or bought with its cart; its record lists the cart's lines, while its
// product is only the cart's summary ("Bilezik, Yüzük").
bool is_counter_record(const QString& mode);
bool is_counter_sale(const QString& mode);

// What deleting or editing a counter line reverses, whatever its cart. A sale: every sold line back
// as itself, the sale row and the money taken out. A purchase: every line it took in out again and
// the money paid back; goods no longer there refuse the whole change. The posting's movement log
// rows stay, each line's undo writing its own.
struct CounterUndo {
  stock::StockManager* manager = nullptr;
  stock::PiecesBack pieces_back;
  stock::PiecesOut pieces_out;
  std::vector<StockUndo> quantities;
  QString sale_id;
  // The counter's money rows point at the line rather than the line at them.
  QString event_id;
};

// Read before the transaction opens, like the other undo plans. The record's detail rows follow
// the cart line by line (a piece, or goods counted or weighed: `miktar` is what moved), so the
// sale's line at the same place gives the depot and the cost. Each line's row of the posting's
// stock log names the depot it left or entered too: a purchase has no other, and a line without
// one (the log row gone) falls back to the record's depot. Only products move as pieces; the
// posting books barcoded scrap by its grams.
CounterUndo plan_counter_undo(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                              const core::db::CustomerHistoryEvent& event, const HistoryDescription& record,
                              const QString& type_text);

void apply_counter_undo(const QuickEntryServices& services, const CounterUndo& undo, const QString& profile_id,
                        core::Cursor& cursor);

}  // namespace crm
