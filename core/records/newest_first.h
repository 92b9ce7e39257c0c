#pragma once

// Lists shown newest first: by a display date text ("%d.%m.%Y"), then by creation time, both
// descending; an unreadable date sorts below every real one and ties keep their order.

#include "core/config.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <algorithm>
#include <limits>
#include <vector>

namespace core {

template <class Record, class DateText>
std::vector<Record> newest_first(std::vector<Record> records, DateText date_text) {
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
  std::stable_sort(keys.begin(), keys.end(), [&records](const Keyed& a, const Keyed& b) {
    if (a.day != b.day) return a.day > b.day;
    return records[a.index].created_at > records[b.index].created_at;
  });
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const Keyed& key : keys) sorted.push_back(std::move(records[key.index]));
  return sorted;
}

}  // namespace core
