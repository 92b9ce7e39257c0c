#pragma once

// The assistant's answer text as an HTML fragment for the chat view: "**bold**" on one line and
// pipe tables (header, a separator of at least three hyphens per column, body rows) are kept;
// everything else is escaped.

#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>

#include <optional>

namespace ai {

// Compiled once; white space classes take Unicode white space, line breaks included. (Names
// without the leading underscore: an underscore before a capital is reserved in C++.)
const QRegularExpression& TABLE_BLOCK_RE();  // named groups header, separator, body
const QRegularExpression& TABLE_ROW_RE();
const QRegularExpression& BOLD_RE();  // as short as possible, on one line

// Empty for an absent, empty or blank answer.
QString format_ai_response_html(const std::optional<QString>& text);

QStringList _split_row_cells(const QString& row_text);
QString _format_inline_html(const QString& text);
// One match of TABLE_BLOCK_RE; a block without a body row of the header's width comes out as its
// plain text lines.
QString _render_table_html(const QRegularExpressionMatch& table_match);

// &, <, >, " and ' as entities.
QString _escape_html(const QString& text);

}  // namespace ai
