/*
 * Reads typed price figures, formats them for fields and notes, and keeps unit price and total in
 * step as a row is edited. recompute_prices branches on the edited field, `source`, and sets only
 * the figures that follow from it; the rest of the update keeps its defaults.
 */
#include "modules/sales/pos_prices.h"

#include "core/decimal.h"
#include "core/json_writer.h"

#include <cmath>
#include <stdexcept>

namespace sales {

namespace {

// Fine gold is counted at 0.995.
constexpr double FINE_GOLD = 0.995;

}  // namespace

std::optional<double> read_price_field(const QString& text) {
  QString normalized = text.trimmed();
  normalized.replace(QLatin1Char(','), QLatin1Char('.'));
  if (normalized.isEmpty()) return 0.0;
  bool ok = false;
  const double value = normalized.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString field_figure(double value) {
  // Half-up from the figure's own decimals, as the line that books it rounds: 3.085 shows 3.09,
  // though its nearest double lies just below.
  if (!std::isfinite(value)) return QString::number(value, 'f', 2);
  try {
    return core::Decimal::from_double(value).quantize(2, core::Rounding::HalfUp).to_string();
  } catch (const std::overflow_error&) {
    // Far past any price: no kuruş to round.
    return QString::number(value, 'f', 2);
  }
}

QString note_figure(double value) { return QString::fromStdString(core::json::format_double(value)); }

PriceUpdate recompute_prices(const QString& stock_type, const QString& source, const PriceRow& row, double milyem,
                             double piece_weight, bool manual_notes) {
  PriceUpdate update;
  if (source == QLatin1String("qty") || source == QLatin1String("rate")) {
    // Returns before a note is set, so without a rate above 0 the update stays as constructed.
    if (!(row.rate > 0.0)) return update;
    const auto unit_of = [&row](double total) { return row.quantity > 0.0 ? total / row.quantity : 0.0; };
    if (stock_type == QLatin1String("Ziynet")) {
      const double gross = row.quantity * piece_weight;
      // `milyem` is a fraction on the scale of FINE_GOLD. Two coins of 1.75 g at 0.916 weigh 3.5 g
      // gross and count about 3.2221 g; at a rate of 1000 the total is about 3222.11 and the unit
      // 1611.06. The note shows 3.22, but the total uses the unrounded weight.
      const double has = gross * (milyem / FINE_GOLD);
      const double total = has * row.rate;
      update.unit = unit_of(total);
      update.total = total;
      update.note = QStringLiteral("Hesap: ") + note_figure(row.quantity) + QStringLiteral(" Adet x ") +
                    note_figure(piece_weight) + QStringLiteral("gr = ") + field_figure(gross) +
                    QStringLiteral("gr | Has: ") + field_figure(has) + QStringLiteral("gr");
    } else if (stock_type == QLatin1String("Scrap")) {
      // Here the quantity is already grams: 10 g at 0.585 count about 5.8794 g.
      const double has = row.quantity * (milyem / FINE_GOLD);
      const double total = has * row.rate;
      update.unit = unit_of(total);
      update.total = total;
      update.note = QStringLiteral("Hesap: ") + note_figure(row.quantity) + QStringLiteral("gr x ") +
                    note_figure(milyem) + QStringLiteral(" Milyem = Has: ") + field_figure(has) +
                    QStringLiteral("gr");
    } else if (stock_type == QLatin1String("Product")) {
      // Only the note is set; unit and total wait for the pieces' weights.
      update.note = QStringLiteral("Hesap: Altın detayları (gramaj) listeye eklendikten sonra hesaplanacaktır.");
    } else {
      update.note = QString();
    }
  } else if (source == QLatin1String("unit")) {
    // The product of the figures as typed, as the cart line computes it: 1.234 x 2.5 is 3.085.
    try {
      update.total = (core::Decimal::from_double(row.quantity) * core::Decimal::from_double(row.unit)).to_double();
    } catch (const std::overflow_error&) {
      update.total = row.quantity * row.unit;
    }
    if (manual_notes) update.note = QStringLiteral("Hesap: Manuel Birim Fiyat girişi uygulandı.");
  } else if (source == QLatin1String("total")) {
    // With a quantity of 0 the unit is left unset, whereas the quantity and rate branch sets it to
    // 0.
    if (row.quantity > 0.0) update.unit = row.total / row.quantity;
    if (manual_notes) update.note = QStringLiteral("Hesap: Manuel Toplam Tutar girişi uygulandı.");
  }
  return update;
}

}  // namespace sales
