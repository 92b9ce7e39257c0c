#pragma once

// An Office Open XML workbook of one sheet, streamed row by row into a file: texts as inline
// strings, numbers in their shortest round-trip form whatever the C locale says, three cell styles.

#include "modules/reports/zip_writer.h"

#include <QFileDevice>
#include <QList>
#include <QString>
#include <QVariant>

#include <string>

namespace reports {

enum class XlsxStyle {
  Plain,
  Header,  // bold, centred both ways, a thin border on all four sides
  Bold,
};

struct XlsxCell {
  QVariant value;  // a text, a number (integers, floating point, Decimal), a boolean, or null
  XlsxStyle style = XlsxStyle::Plain;
};

// Whether a value goes into a number cell.
bool is_number_cell(const QVariant& value);
// The letters of a 0-based column: A ... Z, AA ...
QString column_letters(int column);

class XlsxWriter {
 public:
  // Writes the package's fixed parts into `file` (open, empty) and starts the sheet, named
  // `sheet_name`, with `column_widths` (in characters of the default font, stored with the
  // font's cell padding as the format's readers expect) from column A on.
  // A name the format refuses (empty, over 31 characters, one of \ / ? * [ ] :, an apostrophe at
  // either end) throws core::RidodaError.
  XlsxWriter(QFileDevice& file, const QString& sheet_name, const QList<double>& column_widths);

  // `row` is 0-based and ascends from call to call; cells run from column A. A null cell without a
  // style is left out, and a row without cells is not written. Every text is stored as text; the
  // caller has refused control characters other than tab, line feed and carriage return, and
  // numbers that are not finite.
  void write_row(int row, const QList<XlsxCell>& cells);
  // Ends the sheet and the package; the file is complete once this returns.
  void finish();

 private:
  void flush_sheet();

  ZipWriter zip_;
  std::string sheet_;
};

}  // namespace reports
