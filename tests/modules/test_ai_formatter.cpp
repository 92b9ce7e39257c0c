// The answer formatter against hand-written HTML: bold, tables and what is not a table.

#include "modules/ai/ai_formatter.h"

#include <gtest/gtest.h>

namespace {

// The expected markup up to the open header row. The cases compare whole strings, so a changed
// space or style in the formatter's output has to be repeated here.
const QString kOpen = QStringLiteral(
    "<table cellspacing='0' cellpadding='0' style='margin-top:8px; margin-bottom:8px; "
    "border-collapse:collapse; width:100%;'><thead><tr>");

// Builds the expected table. Cell text goes in as given, without escaping, so a case passes what
// the formatter should already have escaped, such as "&lt;i&gt;" for a typed "<i>".
QString table(const QStringList& header, const QList<QStringList>& rows) {
  QString html = kOpen;
  for (const QString& cell : header)
    html += "<th style='padding:8px 10px; border:1px solid #d9d1b0; background:#f7f0d2; text-align:left;'>" + cell +
            "</th>";
  html += "</tr></thead><tbody>";
  for (const QStringList& row : rows) {
    html += "<tr>";
    for (const QString& cell : row) html += "<td style='padding:8px 10px; border:1px solid #e3dcc3;'>" + cell + "</td>";
    html += "</tr>";
  }
  return html + "</tbody></table>";
}

struct Case {
  const char* name;
  QString text;
  QString html;
};

// A table needs at least two columns and a separator of three hyphens; otherwise its lines come
// out as plain text joined by <br>. Blank lines go before tables are looked for, which is why the
// second of two tables turns into body rows of the first, its "---" cells included. A body row
// with the wrong number of cells is dropped, and when none is left the block stays text.
TEST(AiFormatter, GoldenTable) {
  const QString ab_12 = table({"a", "b"}, {{"1", "2"}});
  const QList<Case> cases{
      {"bold on one line", "Toplam **5 gram** altın", "Toplam <b>5 gram</b> altın"},
      {"bold is lazy", "**a** ve **b**", "<b>a</b> ve <b>b</b>"},
      {"bold across lines stays literal", "**a\nb**", "**a<br>b**"},
      {"four asterisks", "****", "****"},
      {"blank lines and leading blanks", "a\n\n\n   b  ", "a<br>b"},
      {"markup escaped", "<script>&\"'</script>", "&lt;script&gt;&amp;&quot;&#x27;&lt;/script&gt;"},
      {"two-hyphen separator", "| a | b |\n|--|--|\n| 1 | 2 |", "| a | b |<br>|--|--|<br>| 1 | 2 |"},
      {"one column", "| a |\n|---|\n| 1 |", "| a |<br>|---|<br>| 1 |"},
      {"table", "| a | b |\n|:---|---:|\n| 1 | 2 |\n| 3 | 4 |", table({"a", "b"}, {{"1", "2"}, {"3", "4"}})},
      {"mismatched rows dropped", "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 | 5 |\n| 6 | 7 |",
       table({"a", "b"}, {{"1", "2"}, {"6", "7"}})},
      {"every row wrong", "| a | b |\n|---|---|\n| 1 | 2 | 3 |", "| a | b |<br>|---|---|<br>| 1 | 2 | 3 |"},
      {"two tables joined by blank lines", "| a | b |\n|---|---|\n| 1 | 2 |\n\n| c | d |\n|---|---|\n| 3 | 4 |",
       table({"a", "b"}, {{"1", "2"}, {"c", "d"}, {"---", "---"}, {"3", "4"}})},
      {"empty cell", "| a | b |\n|---|---|\n| 1 |   |", table({"a", "b"}, {{"1", ""}})},
      {"a || row ends the block", "| a | b |\n|---|---|\n| 1 | 2 |\n|| 3 |\nson", ab_12 + "<br>|| 3 |<br>son"},
      {"a || first body row: no table", "| a | b |\n|---|---|\n|| 3 |\n| 1 | 2 |",
       "| a | b |<br>|---|---|<br>|| 3 |<br>| 1 | 2 |"},
      {"CRLF", "Özet:\r\n| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\nSon", "Özet:<br>" + ab_12 + "<br>Son"},
      {"text before and after", "Özet:\n| a | b |\n|---|---|\n| 1 | 2 |\nSon", "Özet:<br>" + ab_12 + "<br>Son"},
      {"text before the first pipe", "Tablo: | a | b |\n|---|---|\n| 1 | 2 |", "Tablo:<br>" + ab_12},
      {"cells escaped, bold kept literal", "| <i> | **x** |\n|---|---|\n| & | y |",
       table({"&lt;i&gt;", "**x**"}, {{"&amp;", "y"}})},
      {"lone carriage return stays", "a\rb", "a\rb"},
  };
  // A failed EXPECT lets the loop go on, so one run reports every broken case by its name.
  for (const Case& c : cases) EXPECT_EQ(ai::format_ai_response_html(c.text), c.html) << c.name;
}

// QString compares null and empty as equal, so these checks ask for no text but do not tell the
// two apart.
TEST(AiFormatter, AbsentEmptyOrBlankGiveNothing) {
  EXPECT_EQ(ai::format_ai_response_html(std::nullopt), QString());
  EXPECT_EQ(ai::format_ai_response_html(QString()), QString());
  EXPECT_EQ(ai::format_ai_response_html(QStringLiteral(" \n\t\r\n ")), QString());
}

// The whole run of pipes at either end is taken off, so "||a | b||" gives two cells, not four. A
// blank cell between inner pipes stays as an empty string, which keeps the column count right.
TEST(AiFormatter, RowCells) {
  EXPECT_EQ(ai::_split_row_cells("  ||a | b||  "), QStringList({"a", "b"}));
  EXPECT_EQ(ai::_split_row_cells("| 1 |   |"), QStringList({"1", ""}));
  EXPECT_EQ(ai::_split_row_cells("| x |"), QStringList({"x"}));
}

}  // namespace
