#pragma once

// The record an edit's new goods line keeps of the stock it moved, so that the line is undone as a
// quick entry's is. Its move is kept apart from `mode`, which statements and reports read as a
// posting's: the line still shows and counts as the plain corrected line it always was.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace crm {

class HistoryDescription;

struct EditedMove {
  // The kind of stock moved: "Product", "Ziynet" or "Scrap".
  QString kind;
  bool took_in = false;
  QString product;
  double quantity = 0.0;
  QString depot;
  // What a unit of the rows taken out cost; none for goods taken in.
  std::optional<double> unit_cost;
  // The line's text as the statement shows it.
  QString text;
};

// The stored form of the line's description.
QString edited_line_record(const EditedMove& move);

// Whether the record is one an edit wrote. Readers of balances count such a line by its own debt
// and credit columns, as the plain line it stands for.
bool is_edited_record(const HistoryDescription& record);
bool is_edited_object(const nlohmann::ordered_json& object);

// The move a line's record names: its posting's mode, else the edit's ("ZiynetOut", "ProductIn").
QString recorded_move_mode(const HistoryDescription& record);

}  // namespace crm
