#pragma once

// The gold pieces of one product line as the entry dialog hands them to whoever posts the line,
// and the fine-gold arithmetic that every gold screen shares.

#include <QString>
#include <QVariant>

namespace stock {

// One piece. `gram`, `milyem`, `has_gram` and `line_price` are the numbers as the entry table
// shows them: the milyem is not normalised (0.9160 or 916) and the has grams are not recomputed.
struct GoldPieceDetails {
  QString barcode;
  double gram = 0.0;
  double milyem = 0.0;
  double has_gram = 0.0;
  QString karat;
  double line_price = 0.0;
  QString line_currency = QStringLiteral("TRY");

  bool operator==(const GoldPieceDetails&) const = default;
};

// The refusal of a gold posting whose pieces lack a barcode or a weight.
inline constexpr const char* kGoldDetailsMissing = "Altın detayları eksik. İşlem iptal edildi.";

// A purity as a fraction: empty, 0 and unreadable text give 0; above 10 it is read as thousandths
// (916 -> 0.916), while exactly 10 stays 10. No other bound: negatives pass unchanged.
double normalize_milyem_value(const QVariant& value);

// Fine grams of a gross weight: gram x (purity / 0.995), the division first, unrounded; 0 when
// either is 0 or below, or when the gross weight does not read as a number.
double gross_to_has_995(const QVariant& gram_value, const QVariant& milyem_value);

}  // namespace stock
