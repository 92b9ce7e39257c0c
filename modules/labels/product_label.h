#pragma once

// The jeweller's label of one product definition: a single 58 x 32 mm label in the top-right
// corner of an A4 page, with the shop name, the product name and karat, the sale price and weight,
// and the definition's code as a Code 128 symbol over its text. Drawn with the label sheet's cut
// box and the Code 128 drawing.

#include <QDateTime>
#include <QString>

namespace labels {

class Code128;

// The label's lower-left corner on the A4 page, in millimetres.
inline constexpr double kProductLabelX = 210.0 - 6.0 - 58.0;
inline constexpr double kProductLabelY = 297.0 - 10.0 - 32.0;
// The symbol: 0.24 mm modules and 10 mm bars, fitted into the label width less 10 mm.
inline constexpr double kProductLabelModule = 0.24;
inline constexpr double kProductLabelBarHeight = 10.0;
inline constexpr double kProductLabelFitWidth = 58.0 - 10.0;

struct ProductLabel {
  QString shop_name;     // cleaned by the writer
  QString product_name;  // cut and cleaned by the writer
  QString karat;         // cleaned by the writer
  QString price_text;    // as shown
  double weight_gr = 0.0;
  QString code;          // printed and encoded unchanged
};

// The six Turkish letters the label's standard fonts lack, written as their plain forms (İ ı Ş ş
// Ğ ğ); every other character stays.
QString clean_label_text(const QString& text);
// The first 16 characters and ".." when longer, else the whole name.
QString label_product_name(const QString& name);
// "12.50 gr".
QString label_weight_text(double weight_gr);
// The definition's code, or when it has none the first three characters of the name in capitals
// and the minutes and seconds of `at` ("%M%S"). A built code is only printed, never stored.
QString label_code(const QString& barcode, const QString& product_name, const QDateTime& at);
// "etiket_<name>_<code>.pdf" with blanks and both slashes written as "_", so the proposal never
// names another folder.
QString proposed_label_name(const QString& product_name, const QString& code);

// The label's symbol: 0.24 mm modules, built once more with thinner ones when it is wider than
// 48 mm quiet zones included, so that it is then 48 mm wide; a narrower one is never enlarged.
// Raises core::RidodaError when the code cannot be encoded.
Code128 product_label_barcode(const QString& code);
// Writes the one-page PDF at `path`. Raises core::RidodaError on any failure; the file is written
// whole or not at all.
void write_product_label(const QString& path, const ProductLabel& label);

}  // namespace labels
