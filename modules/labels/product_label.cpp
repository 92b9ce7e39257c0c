/*
 * Prepares the texts, code and barcode symbol of a single product label and draws them on one A4
 * page. write_product_label brings the steps together: it cuts and cleans the texts, fits the
 * symbol to the label, and saves only after everything has been drawn. The code and the file name
 * are worked out by separate functions, so the caller settles the code first and passes it in with
 * the label.
 */
#include "modules/labels/product_label.h"

#include "core/file_names.h"
#include "core/text_case.h"
#include "modules/labels/code128.h"
#include "modules/labels/label_sheet.h"
#include "modules/labels/pdf_canvas.h"

namespace labels {
namespace {

constexpr int kNameLength = 16;
constexpr int kCodeLetters = 3;

// The first `count` characters of `text`; a surrogate pair counts as one.
QString first_characters(const QString& text, int count) {
  // `end` counts UTF-16 units while `taken` counts characters, so the cut never falls inside a
  // surrogate pair.
  qsizetype end = 0;
  for (int taken = 0; end < text.size() && taken < count; ++taken)
    end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
  return text.left(end);
}

}  // namespace

QString clean_label_text(const QString& text) {
  QString out = text;
  // Each replacement is one unit for one unit, so the length does not change and it makes no
  // difference whether a text is cut before or after cleaning.
  out.replace(QChar(0x0130), QLatin1Char('I'));
  out.replace(QChar(0x0131), QLatin1Char('i'));
  out.replace(QChar(0x015E), QLatin1Char('S'));
  out.replace(QChar(0x015F), QLatin1Char('s'));
  out.replace(QChar(0x011E), QLatin1Char('G'));
  out.replace(QChar(0x011F), QLatin1Char('g'));
  return out;
}

QString label_product_name(const QString& name) {
  const QString head = first_characters(name, kNameLength);
  // The head is shorter only if something was cut: 16 characters stay as they are, 17 become 16
  // and two dots.
  return head.size() < name.size() ? head + QStringLiteral("..") : name;
}

QString label_weight_text(double weight_gr) {
  return QString::number(weight_gr, 'f', 2) + QStringLiteral(" gr");
}

QString label_code(const QString& barcode, const QString& product_name, const QDateTime& at) {
  if (!barcode.isEmpty()) return barcode;
  // "kol" at 14:07:09 gives "KOL0709". A shorter name gives fewer letters, and an empty one leaves
  // just the four digits.
  return core::unicode_upper(first_characters(product_name, kCodeLetters)) + at.toString(QStringLiteral("mmss"));
}

QString proposed_label_name(const QString& product_name, const QString& code) {
  return core::bare_file_name(QStringLiteral("etiket_") + product_name + QLatin1Char('_') + code +
                              QStringLiteral(".pdf"));
}

Code128 product_label_barcode(const QString& code) {
  Code128 symbol(code, kProductLabelModule, kProductLabelBarHeight);
  if (symbol.width() > kProductLabelFitWidth && symbol.width() > 0) {
    // The quiet zones keep their least width, so only the bars give way: the whole symbol then
    // fills the 48 mm exactly.
    const double module = (kProductLabelFitWidth - 2 * symbol.quiet_zone()) / symbol.modules();
    return Code128(code, module, kProductLabelBarHeight);
  }
  return symbol;
}

void write_product_label(const QString& path, const ProductLabel& label) {
  constexpr double x = kProductLabelX;
  constexpr double y = kProductLabelY;
  // Heights are measured upwards from the page's lower edge, so lines near the label's top are
  // placed by subtracting from `top`.
  constexpr double top = y + label_h;
  PdfCanvas canvas(kSheetPageWidth, kSheetPageHeight);
  _draw_cut_box(canvas, x, y);
  canvas.set_font(true, 7);
  canvas.draw_centred_string(x + label_w / 2, top - 4.5, clean_label_text(label.shop_name));
  canvas.set_font(false, 6);
  // Text starts 3 mm from the left edge and the right-aligned texts end at 55 mm, leaving the same
  // 3 mm on a 58 mm label.
  canvas.draw_string(x + 3, top - 9.5, clean_label_text(label_product_name(label.product_name)));
  canvas.draw_string(x + 3, top - 13, clean_label_text(label.karat));
  canvas.set_font(true, 8);
  canvas.draw_right_string(x + 55, top - 9.5, label.price_text);
  canvas.set_font(false, 6);
  canvas.draw_right_string(x + 55, top - 13, label_weight_text(label.weight_gr));
  // A code that cannot be encoded throws here, before save(), so nothing is written to `path`.
  const Code128 symbol = product_label_barcode(label.code);
  symbol.draw_on(canvas, x + (label_w - symbol.width()) / 2, y + 7);
  canvas.set_font(false, 5);
  canvas.draw_centred_string(x + label_w / 2, y + 3, label.code);
  canvas.save(path);
}

}  // namespace labels
