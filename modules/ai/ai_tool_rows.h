#pragma once

// The tool result the assistant's service gets for one query: the rows as one line of JSON, cut
// after a fixed number of code points, or an error record.

#include <QString>
#include <QStringList>

namespace core {
class BaseDBAdapter;
}

namespace ai {

inline constexpr qsizetype kToolResultLimit = 12000;  // code points
inline const QString kCutMarker = QStringLiteral("... [ÇOK UZUN]");

// A JSON array with one object per row, columns in result order, ", " and ": " between items,
// non-ASCII written as itself: integers and floats as numbers, NULL as null, every other value as
// the server's text (DECIMAL with all its digits, "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS"). Past the
// limit: the first kToolResultLimit code points and the marker; rows after that are never read.
// Runs as the read-only account over the rows of `profile_ids` (none: no profile's rows); raises
// core::DatabaseError when the query fails.
QString tool_rows_json(const core::BaseDBAdapter& db, const QString& sql, int max_statement_seconds = 10,
                       const QStringList& profile_ids = {});

// {"error": message}, with every non-ASCII character as a \u escape.
QString tool_error_json(const QString& message);

// The first `count` code points (a surrogate pair is never split).
QString left_code_points(const QString& text, qsizetype count);

}  // namespace ai
