/*
 * Runs one query as the read-only account and writes its rows into a JSON text as they arrive,
 * counting code points so that reading can stop once the limit is passed. The column kind decides
 * whether a value is tried as a number or goes out as text. The finished text is then cut to the
 * limit, and failures get an error object of their own.
 */
#include "modules/ai/ai_tool_rows.h"

#include "core/database/readonly_account.h"
#include "core/json_writer.h"

#include <charconv>
#include <string>

namespace ai {
namespace {

using ordered_json = nlohmann::ordered_json;

qsizetype utf8_code_points(const std::string& text) {
  qsizetype count = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped: "Ç" takes two bytes and
  // counts once.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

ordered_json json_value(const core::ReadOnlyColumn& column, const QByteArray& text) {
  const char* begin = text.constData();
  const char* end = begin + text.size();
  switch (column.kind) {
    case core::ReadOnlyColumn::Kind::Integer: {
      long long value = 0;
      const auto [ptr, ec] = std::from_chars(begin, end, value);
      // The whole text must be consumed: "12abc" would otherwise pass as 12. A value that is
      // malformed or out of range falls through to the text form below.
      if (ec == std::errc() && ptr == end) return value;
      break;
    }
    case core::ReadOnlyColumn::Kind::Unsigned: {
      unsigned long long value = 0;
      const auto [ptr, ec] = std::from_chars(begin, end, value);
      if (ec == std::errc() && ptr == end) return value;
      break;
    }
    case core::ReadOnlyColumn::Kind::Float: {
      bool ok = false;
      const double value = text.toDouble(&ok);
      if (ok) return value;
      break;
    }
    case core::ReadOnlyColumn::Kind::Text:
      break;
  }
  // Invalid UTF-8 (a binary column) is replaced rather than refused: the service gets text.
  return QString::fromUtf8(text).toStdString();
}

}  // namespace

QString left_code_points(const QString& text, qsizetype count) {
  qsizetype units = 0;
  // Steps by two units over a surrogate pair and by one otherwise. A count beyond the end returns
  // the whole text.
  for (qsizetype seen = 0; seen < count && units < text.size(); ++seen)
    units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
  return text.left(units);
}

QString tool_rows_json(const core::BaseDBAdapter& db, const QString& sql, int max_statement_seconds,
                       const QStringList& profile_ids) {
  std::string out = "[";
  // Starts at 1 for the opening bracket already in the output.
  qsizetype code_points = 1;
  bool cut = false;
  core::run_read_only_query(
      db, sql, profile_ids,
      [&](const QList<core::ReadOnlyColumn>& columns, const core::ReadOnlyRow& row) {
        ordered_json object = ordered_json::object();
        for (qsizetype i = 0; i < columns.size(); ++i)
          object[columns.at(i).name.toStdString()] = row.at(i) ? json_value(columns.at(i), *row.at(i)) : ordered_json();
        const std::string item = (out.size() > 1 ? ", " : "") + core::json::dumps_compact(object);
        out += item;
        code_points += utf8_code_points(item);
        cut = code_points > kToolResultLimit;
        // Returning false ends the reading; the row that crossed the limit is already in the
        // output, so the cut below has enough text.
        return !cut;
      },
      max_statement_seconds);
  if (!cut) out += ']';
  const QString text = QString::fromStdString(out);
  // Counted again because of the closing bracket: rows that end at exactly 12000 do not set cut,
  // but the bracket makes 12001 and the text is shortened after all.
  if (utf8_code_points(out) <= kToolResultLimit) return text;
  return left_code_points(text, kToolResultLimit) + kCutMarker;
}

QString tool_error_json(const QString& message) {
  return QStringLiteral("{\"error\": ") + QString::fromStdString(core::json::quote(message.toStdString(), true)) +
         u'}';
}

}  // namespace ai
