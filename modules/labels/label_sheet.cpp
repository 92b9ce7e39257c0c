#include "modules/labels/label_sheet.h"

#include "modules/labels/code128.h"
#include "modules/labels/pdf_canvas.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace labels {
namespace {

constexpr double kCutBoxGrey = 0.55;
constexpr double kCutBoxLineWidthPt = 0.35;
constexpr double kHeadingBelowTop = 4.5;
constexpr double kBarcodeBottom = 10.0;
constexpr double kCodeTextBaseline = 5.0;
constexpr double kHeadingPt = 8.0;
constexpr double kCodeTextPt = 7.0;
constexpr int kHeadingLength = 20;

}  // namespace

SheetGrid sheet_grid() {
  SheetGrid grid;
  grid.cols = std::max(1, int(std::floor((kSheetPageWidth - 2 * margin_x) / label_w)));
  grid.rows = std::max(1, int(std::floor((kSheetPageHeight - 2 * margin_y) / label_h)));
  grid.labels_per_page = std::max(1, grid.cols * grid.rows);
  return grid;
}

LabelPlace label_place(int index, int total, const SheetGrid& grid) {
  LabelPlace place;
  place.page = index / grid.labels_per_page;
  const int page_slot = index % grid.labels_per_page;
  const int current_row = page_slot / grid.cols;
  place.x = total == 1 ? kSheetPageWidth - margin_x - label_w : margin_x + (page_slot % grid.cols) * label_w;
  place.y = kSheetPageHeight - margin_y - (current_row + 1) * label_h;
  return place;
}

void _draw_cut_box(PdfCanvas& canvas, double box_x, double box_y) {
  canvas.save_state();
  canvas.set_stroke_grey(kCutBoxGrey);
  canvas.set_line_width(kCutBoxLineWidthPt);
  canvas.rect(box_x, box_y, label_w, label_h);
  canvas.restore_state();
}

Code128 _build_barcode(const QString& value) {
  Code128 symbol(value, preferred_width, kBarHeight);
  if (symbol.width() > target_width && symbol.width() > 0)
    return Code128(value, preferred_width * (target_width / symbol.width()), kBarHeight);
  return symbol;
}

void draw_label_sheet(PdfCanvas& canvas, const QStringList& codes, const QString& heading) {
  const SheetGrid grid = sheet_grid();
  const int total_barcodes = int(codes.size());
  for (int i = 0; i < total_barcodes; ++i) {
    if (i > 0 && i % grid.labels_per_page == 0) canvas.show_page();
    const LabelPlace place = label_place(i, total_barcodes, grid);
    const QString& code = codes.at(i);
    _draw_cut_box(canvas, place.x, place.y);
    canvas.set_font(true, kHeadingPt);
    canvas.draw_centred_string(place.x + label_w / 2, place.y + label_h - kHeadingBelowTop, heading);
    const Code128 barcode = _build_barcode(code);
    barcode.draw_on(canvas, place.x + (label_w - barcode.width()) / 2, place.y + kBarcodeBottom);
    canvas.set_font(false, kCodeTextPt);
    canvas.draw_centred_string(place.x + label_w / 2, place.y + kCodeTextBaseline, code);
  }
}

void write_label_sheet(const QString& path, const QStringList& codes, const QString& heading, bool open_print_dialog) {
  PdfCanvas canvas(kSheetPageWidth, kSheetPageHeight);
  if (open_print_dialog) canvas.set_open_action_javascript(QString::fromLatin1(AUTO_PRINT_SCRIPT));
  draw_label_sheet(canvas, codes, heading);
  canvas.save(path);
}

QString sheet_heading(const QString& product_text) {
  const qsizetype bracket = product_text.indexOf(QLatin1Char('('));
  const QString name = (bracket < 0 ? product_text : product_text.left(bracket)).trimmed();
  // Counted in characters: a pair of surrogates is one.
  QString heading;
  int count = 0;
  for (qsizetype i = 0; i < name.size() && count < kHeadingLength; ++i, ++count) {
    heading += name.at(i);
    if (name.at(i).isHighSurrogate() && i + 1 < name.size()) heading += name.at(++i);
  }
  return heading;
}

QString proposed_sheet_name(const QString& prefix, const QDateTime& at) {
  return prefix + at.toString(QStringLiteral("HHmm")) + QStringLiteral(".pdf");
}

QString auto_print_path(const QDateTime& at) {
  return QDir(QDir::tempPath()).filePath(QStringLiteral("AutoPrint_Barkod_") + at.toString(QStringLiteral("HHmmss")) +
                                         QStringLiteral(".pdf"));
}

}  // namespace labels
