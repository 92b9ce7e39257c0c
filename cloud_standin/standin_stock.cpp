#include "cloud_standin/standin_stock.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace cloud_standin::stock_count {
namespace {

// Quantities are DECIMAL(19,4): held here as whole ten-thousandths.
constexpr int kScale = 4;

// What no image's quantity reads as: the held value is then replaced as the change gives it.
constexpr long long kUnreadable = -9'000'000'000'000'000'000LL;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal as an image holds it: text ("397.0000", "-2", "4E+2") or a JSON number; null is 0.
// nullopt for anything else.
std::optional<long long> units_of(const json& value) {
  if (value.is_null()) return 0;
  std::string text;
  if (value.is_string()) text = value.get<std::string>();
  else if (value.is_number()) text = value.dump();
  else return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  int before_point = 0;
  bool point = false;
  for (; i < text.size() && (is_digit(text[i]) || (text[i] == '.' && !point)); ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    digits.push_back(text[i]);
    if (!point) ++before_point;
  }
  if (digits.empty() || digits.size() > 30) return std::nullopt;
  int exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponent_negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > 40) return std::nullopt;
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  // digits × 10^(before_point + exponent − digits) in units of 10^−kScale.
  const int shift = before_point + exponent - static_cast<int>(digits.size()) + kScale;
  long long units = 0;
  const std::size_t kept = shift >= 0 ? digits.size() : static_cast<std::size_t>(
                                                            std::max(0, static_cast<int>(digits.size()) + shift));
  for (std::size_t d = 0; d < kept; ++d) {
    if (units > 900'000'000'000'000'000LL) return std::nullopt;
    units = units * 10 + (digits[d] - '0');
  }
  for (int s = 0; s < shift; ++s) {
    if (units > 900'000'000'000'000'000LL) return std::nullopt;
    units *= 10;
  }
  return negative ? -units : units;
}

json text_of_units(long long units) {
  const bool negative = units < 0;
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(fraction.begin(), static_cast<std::size_t>(kScale) - fraction.size(), '0');
  return json((negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction);
}

bool is_quantity(std::string_view column) {
  return column == kQuantityColumns[0] || column == kQuantityColumns[1];
}

std::string text(const json& row, const char* key) {
  if (!row.is_object() || !row.contains(key) || row[key].is_null()) return {};
  return row[key].is_string() ? row[key].get<std::string>() : row[key].dump();
}

bool is_plain(const json& row) { return text(row, "unique_barcode").empty(); }

// Rows of one position: profile, depot, kind and name.
bool same_position(const json& a, const json& b) {
  const auto kind = [](const json& row) {
    const std::string type = text(row, "stock_type");
    return type.empty() ? std::string("Product") : type;
  };
  return text(a, "profile_id") == text(b, "profile_id") && text(a, "depot_id") == text(b, "depot_id") &&
         text(a, "item_type_name") == text(b, "item_type_name") && kind(a) == kind(b);
}

// Takes what `row` lacks below zero in each quantity from the other plain rows of its position,
// oldest first; returns the ids of the rows it took from, in that order, with their rows before.
std::vector<std::pair<std::string, json>> cover_shortfall(json& rows, const std::string& record) {
  std::vector<std::pair<std::string, json>> touched;
  json& row = rows[record];
  if (!is_plain(row) || text(row, "is_deleted") == "1") return touched;
  std::vector<std::string> others;
  for (const auto& [id, other] : rows.items())
    if (id != record && is_plain(other) && text(other, "is_deleted") != "1" && same_position(row, other))
      others.push_back(id);
  std::sort(others.begin(), others.end(), [&rows](const std::string& a, const std::string& b) {
    const std::string at = text(rows[a], "created_at"), bt = text(rows[b], "created_at");
    return at != bt ? at < bt : a < b;
  });
  for (const char* column : kQuantityColumns) {
    if (!row.contains(column) || row[column].is_null()) continue;
    std::optional<long long> held = units_of(row[column]);
    for (const std::string& id : others) {
      if (!held || *held >= 0) break;
      json& other = rows[id];
      const std::optional<long long> theirs = other.contains(column) ? units_of(other[column]) : std::nullopt;
      if (!theirs || *theirs <= 0) continue;
      const long long taken = std::min(*theirs, -*held);
      if (std::none_of(touched.begin(), touched.end(), [&id](const auto& t) { return t.first == id; }))
        touched.emplace_back(id, other);
      other[column] = text_of_units(*theirs - taken);
      *held += taken;
      row[column] = text_of_units(*held);
    }
  }
  return touched;
}

// The row a merged-away row's quantity went to, when the stand-in holds it.
std::optional<std::string> keeper_of(const json& rows, const json& row) {
  const std::string barcode = text(row, "unique_barcode");
  if (barcode.rfind(kMergedMark, 0) != 0) return std::nullopt;
  const std::size_t at = barcode.find(kMergedInto);
  if (at == std::string::npos) return std::nullopt;
  const std::string keeper = barcode.substr(at + std::strlen(kMergedInto));
  if (keeper.empty() || !rows.contains(keeper) || !rows[keeper].is_object()) return std::nullopt;
  return keeper;
}

// Where what the merged-away row `record` holds ends: the row at the end of its chain of keepers
// that the stand-in holds. Merges made alike on every installation point to smaller ids and end;
// a cycle (made by installations that chose their keepers by their own stamps) ends at its
// smallest id, which every installation finds alike, and never at nothing.
std::string chain_end(const json& rows, const std::string& record) {
  std::vector<std::string> chain{record};
  for (;;) {
    const std::optional<std::string> keeper = keeper_of(rows, rows[chain.back()]);
    if (!keeper) return chain.back();
    const auto seen = std::find(chain.begin(), chain.end(), *keeper);
    if (seen != chain.end()) return *std::min_element(seen, chain.end());
    chain.push_back(*keeper);
  }
}

// Moves what the merged-away row `record` holds to the end of its chain of keepers; gives that
// row's id and its row before, or nothing when nothing changed there.
std::optional<std::pair<std::string, json>> pass_to_keeper(json& rows, const std::string& record) {
  if (!keeper_of(rows, rows[record])) return std::nullopt;
  const std::string target = chain_end(rows, record);
  json& to = rows[target];
  const json to_before = to;
  // Only a cycle ends at a merged row: that row holds the position again.
  bool changed = false;
  if (keeper_of(rows, to)) {
    to["unique_barcode"] = "";
    to["is_deleted"] = 0;
    changed = true;
  }
  if (target == record) return changed ? std::optional{std::pair{target, to_before}} : std::nullopt;
  json& from = rows[record];
  for (const char* column : kQuantityColumns) {
    if (!from.contains(column) || from[column].is_null()) continue;
    const std::optional<long long> held = units_of(from[column]);
    const std::optional<long long> theirs = to.contains(column) ? units_of(to[column]) : 0;
    if (!held || *held == 0 || !theirs) continue;
    to[column] = text_of_units(*theirs + *held);
    from[column] = text_of_units(0);
    changed = true;
  }
  if (!changed) return std::nullopt;
  return std::pair{target, to_before};
}

json with_images(const json& payload, const json& before, const json& after) {
  json out = payload.is_object() ? payload : json::object();
  out["before"] = before;
  out["after"] = after;
  return out;
}

}  // namespace

bool refuses(const std::string& table, const json& before, const json& theirs) {
  if (table == kTable) return false;
  // The stamp is no business column: it is each writer's local wall-clock time, and tells
  // nothing of which version a change was made on.
  for (const auto& [column, value] : before.items()) {
    if (column == "updated_at") continue;
    if (theirs.contains(column) && theirs[column] != value) return true;
  }
  return false;
}

bool repeats_operation(const json& owners, const std::string& device, const json& transaction_uuid) {
  if (!owners.is_object() || !transaction_uuid.is_string()) return false;
  const auto found = owners.find(transaction_uuid.get<std::string>());
  return found != owners.end() && found->is_string() && found->get<std::string>() != device;
}

void note_operation(json& owners, const std::string& device, const json& transaction_uuid) {
  if (!transaction_uuid.is_string() || transaction_uuid.get<std::string>().empty() || device.empty()) return;
  if (!owners.is_object()) owners = json::object();
  if (!owners.contains(transaction_uuid.get<std::string>())) owners[transaction_uuid.get<std::string>()] = device;
}

std::vector<Change> settle(json& rows, const std::string& action, const std::string& record, const json& payload) {
  const auto image = [&payload](const char* key) -> const json* {
    return payload.contains(key) && payload[key].is_object() && !payload[key].empty() ? &payload[key] : nullptr;
  };
  const json* before = image("before");
  const json* after = image("after");
  if (action == "DELETE" && !after) {
    rows.erase(record);
    return {Change{record, payload}};
  }
  if (!after) return {Change{record, payload}};
  if (!rows.contains(record) || !rows[record].is_object()) {
    rows[record] = *after;
    return {Change{record, payload}};
  }

  json& held = rows[record];
  const json was = held;
  for (const auto& [column, value] : after->items()) {
    if (is_quantity(column)) {
      // An ADD of a row held already (the other installation made the same position) adds what it
      // brought; a change adds what it did.
      const json none;
      const json& from = action == "ADD" || !before || !before->contains(column) ? none : (*before)[column];
      const json& base = held.contains(column) ? held[column] : none;
      const bool readable = action == "ADD" || (before && before->contains(column));
      const long long now_units = units_of(value).value_or(kUnreadable);
      const long long from_units = units_of(from).value_or(kUnreadable);
      const long long base_units = units_of(base).value_or(kUnreadable);
      if (readable && now_units != kUnreadable && from_units != kUnreadable && base_units != kUnreadable)
        held[column] = text_of_units(base_units + (now_units - from_units));
      else
        held[column] = value;
    } else if (action != "ADD" && (!before || !before->contains(column) || (*before)[column] != value)) {
      held[column] = value;
    } else if (action == "ADD" && (column == "is_deleted" || column == "updated_at")) {
      // The booking that wrote the row last gives its stamp, as the booking's till holds it.
      held[column] = value;
    }
  }
  const std::optional<std::pair<std::string, json>> kept = pass_to_keeper(rows, record);
  const std::string covered = kept ? kept->first : record;
  const json uncovered = rows[covered];
  const std::vector<std::pair<std::string, json>> covering = cover_shortfall(rows, covered);
  std::vector<Change> out{Change{record, with_images(payload, was, kept ? rows[record] : uncovered)}};
  if (kept) {
    out.push_back(Change{kept->first, json{{"profile_id", payload.value("profile_id", json())},
                                           {"before", kept->second},
                                           {"after", rows[kept->first]},
                                           {"meta", json{{"source", "merged_row"}}}}});
  } else if (!covering.empty()) {
    // What covered the row is a change of its own, so the till that made the change gets it too.
    out.push_back(Change{record, json{{"profile_id", payload.value("profile_id", json())},
                                      {"before", uncovered},
                                      {"after", rows[record]},
                                      {"meta", json{{"source", "depot_shortfall"}}}}});
  }
  for (const auto& [id, other_before] : covering) {
    out.push_back(Change{id, json{{"profile_id", payload.value("profile_id", json())},
                                  {"before", other_before},
                                  {"after", rows[id]},
                                  {"meta", json{{"source", "depot_shortfall"}}}}});
  }
  return out;
}

}  // namespace cloud_standin::stock_count
