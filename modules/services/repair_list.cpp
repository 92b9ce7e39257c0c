/*
 * Translates repair statuses between their stored text, their language keys and the text shown,
 * and prepares the rows of the repair list. A stored "In Repair" becomes the key in_repair for
 * display, and status_from_box_text rebuilds the stored form from the chosen text, so both
 * directions must agree on spelling.
 */
#include "modules/services/repair_list.h"

#include "core/records/newest_first.h"
#include "core/text_case.h"

#include <algorithm>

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
  // A status without a translation is shown as it is stored.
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

// Finds the key whose translation equals the box text, then turns in_repair into "In Repair". Text
// that matches no translation is itself title-cased.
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

// The filter compares whole customer names, case included.
std::vector<RepairRecord> repair_list_rows(std::vector<RepairRecord> records, const QString& filter,
                                           const QString& show_all_text) {
  if (filter != show_all_text)
    std::erase_if(records, [&filter](const RepairRecord& r) { return r.customer_full_name != filter; });

  return core::newest_first(std::move(records), [](const RepairRecord& r) -> const QString& { return r.receipt_date; });
}

}  // namespace repair
