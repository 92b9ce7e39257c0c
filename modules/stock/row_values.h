#pragma once

// Reading the ledger's rows: one reader per kind of value, shared by the stock managers.

#include "core/database/db_adapters.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace stock {

// The column's text; NULL and a missing column give "".
QString row_text(const core::Row& row, const char* column);
// A DATETIME as "YYYY-MM-DD HH:MM:SS", other values as their text, NULL as "".
QString row_stamp_text(const core::Row& row, const char* column);
// A number column as a double; NULL and a missing column give 0.
double row_double(const core::Row& row, const char* column);
// A number, or number text in plain decimal form ("12.5", " -3 ", "1e-5"); nothing for NULL, for
// text that is no such number ("12,5", "abc", ""), and for a value that is no finite double
// ("1e400", NaN).
std::optional<double> strict_number(const QVariant& value);

}  // namespace stock
