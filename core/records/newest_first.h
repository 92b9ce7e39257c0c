#pragma once

// Lists shown newest first: by a display date text ("%d.%m.%Y", with or without the time), then
// by creation time, both descending; an unreadable date sorts below every real one and ties keep
// their order.

#include "core/config.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <algorithm>
#include <limits>
#include <vector>

namespace core {

namespace detail {

// `newer_on_tie(a, b)` says whether `a` goes first among records of the same date.
template <class Record, class DateText, class NewerOnTie>
std::vector<Record> sorted_newest_first(std::vector<Record> records, DateText date_text, NewerOnTie newer_on_tie) {
  struct Keyed {
    qint64 day;
    std::size_t index;
  };
  // A list repeats few date texts: each is read once.
  QHash<QString, qint64> day_of_text;
  std::vector<Keyed> keys;
  keys.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const QString& text = date_text(records[i]);
    auto found = day_of_text.constFind(text);
    if (found == day_of_text.cend()) {
      const std::optional<QDateTime> parsed = parse_date_from_display(text);
      found = day_of_text.insert(
          text, parsed && parsed->isValid() ? parsed->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    }
    keys.push_back({*found, i});
  }
  std::stable_sort(keys.begin(), keys.end(), [&records, &newer_on_tie](const Keyed& a, const Keyed& b) {
    if (a.day != b.day) return a.day > b.day;
    return newer_on_tie(records[a.index], records[b.index]);
  });
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const Keyed& key : keys) sorted.push_back(std::move(records[key.index]));
  return sorted;
}

}  // namespace detail

template <class Record, class DateText>
std::vector<Record> newest_first(std::vector<Record> records, DateText date_text) {
  return detail::sorted_newest_first(std::move(records), date_text,
                                     [](const Record& a, const Record& b) { return a.created_at > b.created_at; });
}

// By the date text alone: records of one date keep the order they came in.
template <class Record, class DateText>
std::vector<Record> newest_first_by_date(std::vector<Record> records, DateText date_text) {
  return detail::sorted_newest_first(std::move(records), date_text, [](const Record&, const Record&) { return false; });
}

}  // namespace core
