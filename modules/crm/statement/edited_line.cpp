/*
 * Writes an edited stock move as a compact JSON history description and recognises such records
 * later by their edit_mode key, which the writer always sets.
 */
#include "modules/crm/statement/edited_line.h"

#include "core/json_writer.h"
#include "modules/crm/history_description.h"

namespace crm {

namespace {

constexpr const char* kEditMode = "edit_mode";

}  // namespace

QString edited_line_record(const EditedMove& move) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["main_desc"] = move.text.toStdString();
  record[kEditMode] = (move.kind + (move.took_in ? QStringLiteral("In") : QStringLiteral("Out"))).toStdString();
  record["main_product"] = move.product.toStdString();
  record["main_qty"] = move.quantity;
  record["main_depot"] = move.depot.toStdString();
  // Left out when unknown, so a missing cost stays distinct from a cost of 0.
  if (move.unit_cost) record["main_cost"] = *move.unit_cost;
  return QString::fromStdString(core::json::dumps_compact(record));
}

bool is_edited_record(const HistoryDescription& record) {
  return record.is_json() && is_edited_object(record.object());
}

bool is_edited_object(const nlohmann::ordered_json& object) { return object.is_object() && object.contains(kEditMode); }

// The record's own mode wins; edit_mode, such as a kind followed by "In", answers only when that
// is empty.
QString recorded_move_mode(const HistoryDescription& record) {
  const QString mode = record.mode();
  return mode.isEmpty() ? record.text(kEditMode) : mode;
}

}  // namespace crm
