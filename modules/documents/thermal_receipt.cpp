/*
 * Lays out a narrow sales or purchase receipt as a single PDF page whose height grows with the
 * number of lines. receipt_lines turns a cart into printable rows, and write_thermal_receipt sizes
 * the page, has draw_thermal_receipt fill it and saves it. The head sits at fixed distances from
 * the top, while everything below the rows moves down by the same step per row.
 */
#include "modules/documents/thermal_receipt.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/labels/pdf_canvas.h"

namespace documents {
namespace {

// Distances from the top of the page, in millimetres.
constexpr double kShopNameTop = 15;
constexpr double kPhoneTop = 20;
constexpr double kFirstRuleTop = 28;
constexpr double kDateTop = 33;
constexpr double kCustomerTop = 37;
constexpr double kKindTop = 41;
constexpr double kHeaderTop = 47;
constexpr double kHeaderRuleTop = 49;
constexpr double kFirstLineTop = 53;
constexpr double kLineStep = 4;
// Below the lines, before adding kLineStep per line.
constexpr double kLinesRuleTop = 55;
constexpr double kTotalTop = 61;
constexpr double kThanksTop = 71;
constexpr double kThanksSecondTop = 74;
constexpr double kPerLineHeight = 12;
constexpr double kBaseHeight = 110;
// Leaves 20 mm at the right for the line total; quantity and price are right-aligned to end here.
constexpr double kMiddleColumnEnd = kReceiptWidth - kReceiptMargin - 20;
constexpr double kRightColumnEnd = kReceiptWidth - kReceiptMargin;
constexpr double kCentre = kReceiptWidth / 2;
constexpr double kRuleWidthPt = 0.5;
constexpr int kCustomerChars = 20;
constexpr int kProductChars = 18;

using Member = sales::CartLine::Member;
// Checked in this order, so a line lacking several members is reported by the first one listed.
const Member kLineMembers[] = {Member::type, Member::quantity, Member::unit_price, Member::subtotal};

QVariant member_value(const sales::CartLine& line, Member member) {
  // Dereferences the member without a check, so callers must have tested has() first, as
  // receipt_lines does.
  return core::json::to_variant(*line.member(member));
}

}  // namespace

// Three lines give 12 * 3 + 110 = 146 mm. Rows advance by only 4 mm each, so the blank space at
// the foot grows with the line count.
double thermal_receipt_height(int line_count) { return kPerLineHeight * line_count + kBaseHeight; }

// Replaces one letter by one letter, so the length is unchanged, and "Şığ" becomes "Sig". Letters
// outside the six cases, such as Ü or Ç, stay as they are.
QString fold_receipt_letters(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    switch (c.unicode()) {
      case 0x0130: c = QLatin1Char('I'); break;  // İ
      case 0x0131: c = QLatin1Char('i'); break;  // ı
      case 0x015E: c = QLatin1Char('S'); break;  // Ş
      case 0x015F: c = QLatin1Char('s'); break;  // ş
      case 0x011E: c = QLatin1Char('G'); break;  // Ğ
      case 0x011F: c = QLatin1Char('g'); break;  // ğ
      default: break;
    }
  }
  return out;
}

QString cut_receipt_text(const QString& text, int max_chars) {
  // Counted in characters: a surrogate pair is one.
  QString head;
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Tested before adding the next character, so text of exactly max_chars is returned whole.
    // With a limit of 20, a text of 21 characters becomes its first 20 plus "..", 22 in all.
    if (count == max_chars) return head + QStringLiteral("..");
    head += text.at(i);
    // Takes the second half of a pair along, so the cut cannot split a character.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size()) head += text.at(++i);
    ++count;
  }
  return head;
}

QString proposed_receipt_name(const QDateTime& at) {
  return QStringLiteral("Fis_") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".pdf");
}

std::vector<ThermalReceiptLine> receipt_lines(const sales::Cart& cart) {
  std::vector<ThermalReceiptLine> out;
  out.reserve(cart.size());
  for (const sales::CartLine& line : cart) {
    // All four members are checked before any is read; one incomplete line rejects the whole cart.
    for (const Member member : kLineMembers)
      if (!line.has(member))
        throw core::RidodaError(QStringLiteral("Sepet satırında '") +
                                QString::fromLatin1(sales::CartLine::name(member)) + QStringLiteral("' alanı yok."));
    out.push_back({line.type(), member_value(line, Member::quantity), member_value(line, Member::unit_price),
                   member_value(line, Member::subtotal)});
  }
  return out;
}

void draw_thermal_receipt(labels::PdfCanvas& canvas, const ThermalReceipt& receipt, const QDateTime& printed_at) {
  const int n = static_cast<int>(receipt.lines.size());
  const double height = canvas.page_height();
  // Canvas heights count up from the bottom edge while the layout constants count down from the
  // top, so each position is turned round here.
  const auto y = [height](double from_top) { return height - from_top; };
  const auto rule = [&canvas, &y](double from_top) {
    canvas.line(kReceiptMargin, y(from_top), kRightColumnEnd, y(from_top));
  };

  canvas.set_font(true, 12);
  canvas.draw_centred_string(kCentre, y(kShopNameTop), fold_receipt_letters(receipt.shop_name));
  // Without a phone number the space stays blank; the parts below do not move up.
  if (!receipt.shop_phone.isEmpty()) {
    canvas.set_font(false, 8);
    canvas.draw_centred_string(kCentre, y(kPhoneTop), QStringLiteral("Tel: ") + receipt.shop_phone);
  }
  // Set once ahead of the first rule and used for all three.
  canvas.set_line_width(kRuleWidthPt);
  rule(kFirstRuleTop);

  canvas.set_font(false, 8);
  canvas.draw_string(kReceiptMargin, y(kDateTop),
                     QStringLiteral("Tarih: ") + printed_at.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  const QString customer = receipt.customer_name.isEmpty() ? QStringLiteral("Musteri") : receipt.customer_name;
  // Folding comes before cutting, and the limit applies to the name alone, not to the "Sayin: "
  // label.
  canvas.draw_string(kReceiptMargin, y(kCustomerTop),
                     QStringLiteral("Sayin: ") + cut_receipt_text(fold_receipt_letters(customer), kCustomerChars));
  canvas.draw_string(kReceiptMargin, y(kKindTop),
                     QStringLiteral("Islem: ") +
                         (receipt.is_sale ? QStringLiteral("Satis Fisi") : QStringLiteral("Alis Fisi")));

  canvas.set_font(true, 7);
  canvas.draw_string(kReceiptMargin, y(kHeaderTop), QStringLiteral("URUN"));
  canvas.draw_right_string(kMiddleColumnEnd, y(kHeaderTop), QStringLiteral("MIK x FIYAT"));
  canvas.draw_right_string(kRightColumnEnd, y(kHeaderTop), QStringLiteral("TUTAR"));
  rule(kHeaderRuleTop);

  canvas.set_font(false, 7);
  for (int k = 0; k < n; ++k) {
    const ThermalReceiptLine& line = receipt.lines[static_cast<std::size_t>(k)];
    // Row 0 lies at 53 mm and row 2 at 53 + 4 * 2 = 61 mm.
    const double top = kFirstLineTop + kLineStep * k;
    canvas.draw_string(kReceiptMargin, y(top), cut_receipt_text(fold_receipt_letters(line.product), kProductChars));
    canvas.draw_right_string(kMiddleColumnEnd, y(top),
                             core::format_number(line.quantity, 3) + QStringLiteral(" x ") +
                                 core::format_number(line.unit_price));
    canvas.draw_right_string(kRightColumnEnd, y(top), core::format_number(line.subtotal));
  }
  // Shift for the whole foot. With three lines it is 12, which puts the rule at 67 mm, the total
  // at 73 and the last text at 86; with no lines the foot stays at its base positions.
  const double after_lines = kLineStep * n;
  rule(kLinesRuleTop + after_lines);

  canvas.set_font(true, 12);
  canvas.draw_string(kReceiptMargin, y(kTotalTop + after_lines), QStringLiteral("TOPLAM:"));
  // Printed as handed over; it is not added up from the lines, so the caller has to keep the two
  // in agreement.
  canvas.draw_right_string(kRightColumnEnd, y(kTotalTop + after_lines), receipt.total_text);

  canvas.set_font(false, 7);
  canvas.draw_centred_string(kCentre, y(kThanksTop + after_lines), QStringLiteral("Bizi tercih ettiginiz icin"));
  canvas.draw_centred_string(kCentre, y(kThanksSecondTop + after_lines), QStringLiteral("tesekkur ederiz."));
}

void write_thermal_receipt(const QString& path, const ThermalReceipt& receipt) {
  // The page height is fixed when the canvas is made, and drawing measures from it, so the line
  // count must come from the same receipt that is drawn.
  labels::PdfCanvas canvas(kReceiptWidth, thermal_receipt_height(static_cast<int>(receipt.lines.size())));
  draw_thermal_receipt(canvas, receipt, core::now());
  canvas.save(path);
}

}  // namespace documents
