/*
 * Sorts an index vector rather than the rows, so each sort key is computed once and rows move only
 * at the end, in one order shared by both result vectors.
 */
#include "modules/crm/person_list.h"

#include "core/text_case.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace crm {
namespace {

// UTF-16 units weighed so that comparing them compares code points: surrogates (beyond U+FFFF)
// come after U+E000..U+FFFF.
char16_t code_point_weight(char16_t unit) {
  // The two shifts swap the blocks without overlap: 0xD83D becomes 0xF83D, above U+FFFD, which
  // becomes 0xF7FD.
  if (unit >= 0xD800 && unit < 0xE000) return static_cast<char16_t>(unit + 0x2000);
  if (unit >= 0xE000) return static_cast<char16_t>(unit - 0x800);
  return unit;
}

bool code_point_less(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
    if (x != y) return code_point_weight(x) < code_point_weight(y);
  }
  // With no differing unit the shorter name comes first; equal names give false both ways, as the
  // sort requires.
  return a.size() < b.size();
}

}  // namespace

PersonList read_person_list(PersonManager& persons) {
  std::vector<PersonListRow> read = persons.get_person_list_rows();
  std::vector<QString> keys;
  keys.reserve(read.size());
  for (const PersonListRow& row : read) keys.push_back(core::unicode_lower(row.full_name));
  std::vector<std::size_t> order(read.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&keys](std::size_t a, std::size_t b) { return code_point_less(keys[a], keys[b]); });
  PersonList list;
  list.rows.reserve(read.size());
  list.search_keys.reserve(read.size());
  for (const std::size_t i : order) {
    // The key must be taken before the move below, which leaves the source row's name unspecified.
    list.search_keys.push_back(core::name_search_key(read[i].full_name));
    list.rows.push_back(std::move(read[i]));
  }
  return list;
}

}  // namespace crm
