/*
 * Walks the pipe tables found in an answer: text between tables goes through the inline formatter,
 * each table through the table renderer, and the non-empty pieces are joined with line breaks.
 * Text is escaped before it is put between tags, so markup in the result comes from the literals
 * here. The patterns are built on first use and shared by later calls; nothing else is kept
 * between calls.
 */
#include "modules/ai/ai_formatter.h"

namespace ai {
namespace {

constexpr auto kUnicodeClasses = QRegularExpression::UseUnicodePropertiesOption;

const QString kTableOpen = QStringLiteral(
    "<table cellspacing='0' cellpadding='0' style='margin-top:8px; margin-bottom:8px; "
    "border-collapse:collapse; width:100%;'><thead><tr>");
const QString kHeaderCell =
    QStringLiteral("<th style='padding:8px 10px; border:1px solid #d9d1b0; background:#f7f0d2; text-align:left;'>");
const QString kBodyCell = QStringLiteral("<td style='padding:8px 10px; border:1px solid #e3dcc3;'>");

}  // namespace

const QRegularExpression& TABLE_BLOCK_RE() {
  // The cell group has to occur twice in a row, so "| a |" alone never starts a table.
  static const QRegularExpression re(
      QStringLiteral(R"((?P<header>\|\s*[^|\n]+(?:\s*\|\s*[^|\n]+)+\s*\|)\s*)"
                     R"((?P<separator>\|\s*:?-{3,}:?(?:\s*\|\s*:?-{3,}:?)+\s*\|)\s*)"
                     R"((?P<body>(?:\|\s*[^|\n]+(?:\s*\|\s*[^|\n]+)+\s*\|\s*)+))"),
      kUnicodeClasses | QRegularExpression::MultilineOption);
  return re;
}

const QRegularExpression& TABLE_ROW_RE() {
  static const QRegularExpression re(QStringLiteral(R"(\|\s*[^|\n]+(?:\s*\|\s*[^|\n]+)+\s*\|)"), kUnicodeClasses);
  return re;
}

const QRegularExpression& BOLD_RE() {
  // The dot stops at a line break because DotMatchesEverythingOption is not set; the lazy group
  // makes "**a** b **c**" two bold parts instead of one long one.
  static const QRegularExpression re(QStringLiteral(R"(\*\*(.+?)\*\*)"), kUnicodeClasses);
  return re;
}

QString _escape_html(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    // One pass over the source characters: the "&" of an entity just written is not looked at
    // again, so "<" gives "&lt;" and not "&amp;lt;".
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      case '\'': out += QLatin1String("&#x27;"); break;
      default: out += c;
    }
  }
  return out;
}

QStringList _split_row_cells(const QString& row_text) {
  QString row = row_text.trimmed();
  // The outer pipes go first, or the split would add an empty cell at each end: "| a | b |"
  // becomes " a | b " and then "a" and "b". Empty cells between two pipes inside the row are kept,
  // so the cell count stays comparable with the header's.
  qsizetype start = 0, end = row.size();
  while (start < end && row.at(start) == u'|') ++start;
  while (end > start && row.at(end - 1) == u'|') --end;
  QStringList cells = row.mid(start, end - start).split(u'|');
  for (QString& cell : cells) cell = cell.trimmed();
  return cells;
}

QString _format_inline_html(const QString& text) {
  QString escaped = _escape_html(text.trimmed());
  if (escaped.isEmpty()) return {};
  // Has to follow the escaping, which would otherwise turn the <b> tags into visible text.
  // Asterisks pass through the escaping unchanged, so the pattern still finds them.
  escaped.replace(BOLD_RE(), QStringLiteral("<b>\\1</b>"));
  QStringList lines;
  for (const QString& line : escaped.split(u'\n')) {
    const QString kept = line.trimmed();
    if (!kept.isEmpty()) lines << kept;
  }
  return lines.join(QStringLiteral("<br>"));
}

QString _render_table_html(const QRegularExpressionMatch& table_match) {
  const QStringList header = _split_row_cells(table_match.captured(QStringLiteral("header")));
  QList<QStringList> rows;
  auto it = TABLE_ROW_RE().globalMatch(table_match.captured(QStringLiteral("body")));
  while (it.hasNext()) {
    QStringList cells = _split_row_cells(it.next().captured(0));
    // A row whose width differs from the header's is left out while the others are still shown.
    if (cells.size() == header.size()) rows << cells;
  }
  if (rows.isEmpty() || header.isEmpty()) return _format_inline_html(table_match.captured(0));

  QString html = kTableOpen;
  for (const QString& cell : header) html += kHeaderCell + _escape_html(cell) + QStringLiteral("</th>");
  html += QStringLiteral("</tr></thead><tbody>");
  for (const QStringList& row : rows) {
    html += QStringLiteral("<tr>");
    for (const QString& cell : row) html += kBodyCell + _escape_html(cell) + QStringLiteral("</td>");
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</tbody></table>");
  return html;
}

QString format_ai_response_html(const std::optional<QString>& text) {
  QString source = text.value_or(QString());
  // Done before matching, since the patterns and the line split take only "\n" as the end of a
  // line.
  source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  source = source.trimmed();
  if (source.isEmpty()) return {};

  QStringList parts;
  const auto add = [&parts](const QString& part) {
    if (!part.isEmpty()) parts << part;
  };
  qsizetype position = 0;
  auto it = TABLE_BLOCK_RE().globalMatch(source);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // The text since the previous table. When a table opens the answer the length is 0, the piece
    // is empty and add() drops it, so no stray <br> appears.
    add(_format_inline_html(source.mid(position, match.capturedStart(0) - position)));
    add(_render_table_html(match));
    position = match.capturedEnd(0);
  }
  // The rest after the last table, or the whole answer when no table was found and position is
  // still 0.
  add(_format_inline_html(source.mid(position)));
  return parts.join(QStringLiteral("<br>"));
}

}  // namespace ai
