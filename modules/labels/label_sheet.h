#pragma once

// The A4 label sheet: 58 x 32 mm labels in a 3 x 8 grid without gaps, each with a heading, a Code
// 128 barcode fitted to the label and the code's text, inside a thin grey cut box. A sheet of one
// code puts its lone label in the page's top-right corner. Both barcode dialogs draw it.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace labels {

class Code128;
class PdfCanvas;

// Fixed sheet values, in millimetres; not settings.
inline constexpr double kSheetPageWidth = 210.0;
inline constexpr double kSheetPageHeight = 297.0;
inline constexpr double label_w = 58.0;
inline constexpr double label_h = 32.0;
inline constexpr double margin_x = 6.0;
inline constexpr double margin_y = 10.0;
inline constexpr double kBarHeight = 11.0;
inline constexpr double preferred_width = 0.3;
inline constexpr double target_width = label_w - 8.0;

// The viewer's print dialog, shown when an automatically printed sheet is opened.
inline constexpr const char* AUTO_PRINT_SCRIPT = "this.print({bUI:true,bSilent:false,bShrinkToFit:true});";

struct SheetGrid {
  int cols = 1;
  int rows = 1;
  int labels_per_page = 1;
};
SheetGrid sheet_grid();

// Where label `index` of `total` goes: its page (from 0) and bottom-left corner.
struct LabelPlace {
  int page = 0;
  double x = 0;
  double y = 0;
};
LabelPlace label_place(int index, int total, const SheetGrid& grid);

// The cut box of the label whose bottom-left corner is (box_x, box_y): grey 0.55, 0.35 pt, stroked.
void _draw_cut_box(PdfCanvas& canvas, double box_x, double box_y);
// The symbol of `value` at 0.3 mm modules, built once more with proportionally thinner modules when
// it is wider than 50 mm. Raises core::RidodaError when the value cannot be encoded.
Code128 _build_barcode(const QString& value);

// Draws one label per code, in order, onto an A4 canvas (a new page every 24 labels).
void draw_label_sheet(PdfCanvas& canvas, const QStringList& codes, const QString& heading);
// A new A4 document at `path` holding the sheet; with `open_print_dialog` its catalogue asks the
// viewer for the print dialog on opening. Raises core::RidodaError on any failure; the file is
// written whole or not at all.
void write_label_sheet(const QString& path, const QStringList& codes, const QString& heading,
                       bool open_print_dialog = false);

// The heading of the bulk dialog's labels: the product text before its first "(", trimmed, at
// most 20 characters.
QString sheet_heading(const QString& product_text);
// `prefix` + HHMM + ".pdf".
QString proposed_sheet_name(const QString& prefix, const QDateTime& at);
// The temporary folder's "AutoPrint_Barkod_" + HHMMSS + ".pdf".
QString auto_print_path(const QDateTime& at);

}  // namespace labels
