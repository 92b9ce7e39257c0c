#pragma once

// The stand-in's count of stock rows and its rules for refusing a change (standin_stock.cpp). A
// change of a row's quantities is what a posting did at a counter (coins out, coins in): the
// stand-in applies that difference to the row it holds, in the order the changes arrive, and
// stores the change as its row before and after.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace cloud_standin::stock_count {

using json = nlohmann::ordered_json;

inline constexpr const char* kTable = "stock_items";
inline constexpr const char* kQuantityColumns[] = {"quantity", "quantity_gr"};

// A row merged into another by a repricing carries "__MERGED__<own id>__INTO__<keeper id>" as its
// barcode: whatever quantity reaches it later belongs to the keeper.
inline constexpr const char* kMergedMark = "__MERGED__";
inline constexpr const char* kMergedInto = "__INTO__";

// Whether an UPDATE or DELETE is refused because its `before` row differs from `theirs`, the last
// row another device left for the record. A stock row's change never is: its quantities are
// counted and its other columns take the change's values as changes arrive.
bool refuses(const std::string& table, const json& before, const json& theirs);

// Whether `transaction_uuid` is an operation another device has stored already: an undo of one
// line taken on two installations carries the same operation id, and counts once.
// `owners` maps each stored operation to the device that stored it first.
bool repeats_operation(const json& owners, const std::string& device, const json& transaction_uuid);
void note_operation(json& owners, const std::string& device, const json& transaction_uuid);

// One change to store: the record and the payload as the log keeps it.
struct Change {
  std::string record;
  json payload;
};

// Settles a pushed change of a stock row into `rows` (the profile's held rows by id) and returns
// what to store: first the pushed change on the held row, then, when a shortfall was covered, the
// held row's cover and one change for each other row of the position it was taken from. A plain row the change takes below zero takes the rest
// from the position's other plain rows in its depot, oldest first, as the counter does; what no
// row covers stays as a count below zero. A row merged away holds nothing: what it would hold
// goes to its keeper, as a change of the keeper's own.
std::vector<Change> settle(json& rows, const std::string& action, const std::string& record, const json& payload);

}  // namespace cloud_standin::stock_count
