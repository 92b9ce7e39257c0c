#pragma once

// The rows a query gives, one line each: the named columns joined by "|", decimals as plain
// numbers.

#include "core/database/db_adapters.h"
#include "core/decimal.h"

#include <QStringList>

namespace testsupport {

inline QStringList query_lines(core::BaseDBAdapter& db, const QString& sql, const QStringList& columns) {
  QStringList out;
  for (const core::Row& row : db.fetch_all(sql)) {
    QStringList cells;
    for (const QString& column : columns) {
      const QVariant value = row.value(column);
      cells << (value.metaType() == QMetaType::fromType<core::Decimal>()
                    ? QString::number(value.value<core::Decimal>().to_double())
                    : value.toString());
    }
    out << cells.join(QLatin1Char('|'));
  }
  return out;
}

}  // namespace testsupport
