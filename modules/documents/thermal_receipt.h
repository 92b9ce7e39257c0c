#pragma once

// The counter's 80 mm thermal receipt: one PDF page 12 mm taller per cart line, drawn on the page
// canvas. It prints the cart's lines as they are stored and the total text the counter shows; it
// computes nothing and touches no database.

#include "modules/sales/pos_cart.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace labels {
class PdfCanvas;
}

namespace documents {

inline constexpr double kReceiptWidth = 80.0;
inline constexpr double kReceiptMargin = 2.0;

struct ThermalReceiptLine {
  QString product;
  // As the cart holds them; figures that are no number print as "0".
  QVariant quantity;
  QVariant unit_price;
  QVariant subtotal;
};

struct ThermalReceipt {
  QString shop_name;
  QString shop_phone;
  // The party as typed; "Musteri" when empty.
  QString customer_name;
  bool is_sale = true;
  // Printed exactly as given.
  QString total_text;
  std::vector<ThermalReceiptLine> lines;
};

// 12 mm per line on top of 110 mm.
double thermal_receipt_height(int line_count);
// İ ı Ş ş Ğ ğ as I i S s G g; every other character unchanged.
QString fold_receipt_letters(const QString& text);
// The first `max_chars` characters and "..", when the text is longer than that.
QString cut_receipt_text(const QString& text, int max_chars);
// "Fis_" + "%Y%m%d_%H%M%S" + ".pdf".
QString proposed_receipt_name(const QDateTime& at);

// The printed lines of a cart, in order. Raises core::RidodaError when a line lacks `type`,
// `quantity`, `unit_price` or `subtotal`.
std::vector<ThermalReceiptLine> receipt_lines(const sales::Cart& cart);

// Draws the receipt on a canvas of kReceiptWidth x thermal_receipt_height(lines); the date line
// reads `printed_at`.
void draw_thermal_receipt(labels::PdfCanvas& canvas, const ThermalReceipt& receipt, const QDateTime& printed_at);
// The receipt as a new one-page PDF at `path`, dated with the clock's present moment. Raises
// core::RidodaError when it cannot be written.
void write_thermal_receipt(const QString& path, const ThermalReceipt& receipt);

}  // namespace documents
