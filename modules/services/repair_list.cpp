#include "modules/services/repair_list.h"

#include "core/text_case.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <limits>

namespace repair {

using core::db::RepairRecord;

const QStringList& status_keys() {
  static const QStringList keys{QStringLiteral("received"), QStringLiteral("in_repair"), QStringLiteral("ready"),
                                QStringLiteral("delivered")};
  return keys;
}

QString status_key(const QString& status) {
  return core::unicode_lower(status).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString status_display_text(const core::SafeLangDict& lang, const QString& status) {
  return lang.get(status_key(status)).value_or(status);
}

QString title_case(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool after_letter = false;
  for (const QChar c : text) {
    if (c.isLetter()) {
      out += after_letter ? c.toLower() : c.toUpper();
      after_letter = true;
    } else {
      out += c;
      after_letter = false;
    }
  }
  return out;
}

QString status_from_box_text(const core::SafeLangDict& lang, const QString& box_text) {
  QString key = box_text;
  for (const QString& candidate : status_keys()) {
    if (lang[candidate] == box_text) {
      key = candidate;
      break;
    }
  }
  return title_case(key).replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::vector<RepairRecord> repair_list_rows(std::vector<RepairRecord> records, const QString& filter,
                                           const QString& show_all_text) {
  if (filter != show_all_text)
    std::erase_if(records, [&filter](const RepairRecord& r) { return r.customer_full_name != filter; });

  // A shop repeats few receipt days: each text is read once.
  QHash<QString, qint64> day_of_text;
  struct Keyed {
    qint64 day;
    std::size_t index;
  };
  std::vector<Keyed> keys;
  keys.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const QString& text = records[i].receipt_date;
    auto found = day_of_text.constFind(text);
    if (found == day_of_text.cend()) {
      const std::optional<QDateTime> parsed = core::parse_date_from_display(text);
      found = day_of_text.insert(
          text, parsed && parsed->isValid() ? parsed->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    }
    keys.push_back({*found, i});
  }
  std::stable_sort(keys.begin(), keys.end(), [&records](const Keyed& a, const Keyed& b) {
    if (a.day != b.day) return a.day > b.day;
    return records[a.index].created_at > records[b.index].created_at;
  });
  std::vector<RepairRecord> sorted;
  sorted.reserve(records.size());
  for (const Keyed& key : keys) sorted.push_back(std::move(records[key.index]));
  return sorted;
}

}  // namespace repair
