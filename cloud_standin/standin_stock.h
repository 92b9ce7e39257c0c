#pragma once

// The stand-in's count of stock rows (standin_stock.cpp). A change of a row's quantities is what a
// posting did at a counter (coins out, coins in): the stand-in applies that difference to the row
// it holds, in the order the changes arrive, and stores the change as its row before and after.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace cloud_standin::stock_count {

using json = nlohmann::ordered_json;

inline constexpr const char* kTable = "stock_items";
inline constexpr const char* kQuantityColumns[] = {"quantity", "quantity_gr"};

// One change to store: the record and the payload as the log keeps it.
struct Change {
  std::string record;
  json payload;
};

// Settles a pushed change of a stock row into `rows` (the profile's held rows by id) and returns
// what to store: first the pushed change on the held row, then, when a shortfall was covered, the
// held row's cover and one change for each other row of the position it was taken from. A plain row the change takes below zero takes the rest
// from the position's other plain rows in its depot, oldest first, as the counter does; what no
// row covers stays as a count below zero.
std::vector<Change> settle(json& rows, const std::string& action, const std::string& record, const json& payload);

}  // namespace cloud_standin::stock_count
