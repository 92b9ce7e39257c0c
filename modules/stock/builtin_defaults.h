#pragma once

// The default check shared by the category and depot managers.

#include "core/config.h"
#include "core/records/base_manager.h"

#include <QString>

namespace stock {

// Looks for every alias of a built-in name (its text in each language, then the fallback) and
// inserts `active_text` when none is present. The read-only boss view inserts nothing.
template <class M>
void ensure_builtin_row(M& manager, const QString& key, const QString& fallback, const QString& active_text) {
  if (manager.data_manager.is_aggregate) return;
  for (const QString& alias : core::get_language_aliases(key, fallback)) {
    if (manager.find_by_attribute(QStringLiteral("name"), alias)) return;
  }
  typename M::Record record{};
  record.name = active_text;
  manager.add_item(record);
}

// Names sorted by plain code point, no locale rules.
QStringList sorted_by_code_point(QStringList names);

}  // namespace stock
