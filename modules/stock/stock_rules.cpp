/*
 * Implements text and arithmetic helpers that work on their arguments and, for the barcode draw,
 * on a random UUID. plan_fifo_walk first checks that the rows cover the request, then spreads it
 * over them; it returns a plan and changes no row itself. next_bulk_codes counts on digit strings
 * through strip_zeros, greater and add, so no integer type limits the length of a stored number.
 */
#include "modules/stock/stock_rules.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "core/text_case.h"

#include <QUuid>

#include <unicode/uchar.h>

#include <cmath>


namespace stock {

QString normalize_item_key(const QVariant& value) {
  QString text = (value.isNull() || !value.isValid()) ? QString() : value.toString();
  text = text.trimmed();
  if (text.isEmpty()) return QString();

  const QString bare = core::unicode_strip_marks(core::unicode_casefold(text));
  QString out;
  out.reserve(bare.size());
  bool in_space = false;
  // Per code unit: every white-space character lies in the basic plane.
  for (const QChar c : bare) {
    if (u_isUWhiteSpace(c.unicode())) {
      if (!in_space) out.append(QLatin1Char(' '));
      in_space = true;
      continue;
    }
    in_space = false;
    out.append(c);
  }
  return out;
}

QString shortest_double_text(double value) { return QString::fromStdString(core::json::format_double(value)); }

QString shortage_message(double requested, std::optional<double> available) {
  return QStringLiteral("Yetersiz stok! İstenen: ") + shortest_double_text(requested) + QStringLiteral(", Mevcut: ") +
         (available ? shortest_double_text(*available) : QStringLiteral("0"));
}

FifoPlan plan_fifo_walk(const std::vector<FifoRow>& rows, double quantity) {
  // Compared in the ten-thousandths the rows are stored in: rows of 3.3 and 5.5 hold 8.8, even
  // though their binary sum falls short of the binary 8.8.
  const auto stored_units = [](double value) { return std::llround(value * 10000.0); };
  // The double sum serves the shortage message; the test below uses the integer units.
  double available = 0.0;
  long long available_units = 0;
  for (const FifoRow& row : rows) {
    available += row.quantity;
    available_units += stored_units(row.quantity);
  }
  if (available_units < stored_units(quantity))
    throw core::ValidationError(shortage_message(quantity, rows.empty() ? std::nullopt : std::optional(available)));

  FifoPlan plan;
  double remainder = quantity;
  for (const FifoRow& row : rows) {
    if (remainder <= kWalkStopThreshold) break;
    FifoStep step;
    step.id = row.id;
    // A row equal to the remainder is used up by the other branch. Taking 4 from rows of 3 and 5
    // zeroes the first, then takes 1 from the second and leaves 4 on it.
    if (row.quantity > remainder) {
      step.new_quantity = row.quantity - remainder;
      step.taken = remainder;
      remainder = 0.0;
    } else {
      step.to_zero = true;
      step.taken = row.quantity;
      remainder -= row.quantity;
    }
    plan.total_cost += step.taken * row.unit_price;
    plan.steps.push_back(step);
  }
  return plan;
}

QString escape_like(const QString& text, QChar escape) {
  QString out;
  out.reserve(text.size() * 2);
  for (const QChar c : text) {
    // The escape character is escaped too, or one in the text would swallow the character after
    // it: "5%!" becomes "5!%!!".
    if (c == escape || c == QLatin1Char('%') || c == QLatin1Char('_')) out.append(escape);
    out.append(c);
  }
  return out;
}

namespace {

bool all_ascii_digits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Digit strings without leading zeros ("0" for zero), compared and added exactly.
QString strip_zeros(const QString& digits) {
  qsizetype i = 0;
  while (i + 1 < digits.size() && digits[i] == QLatin1Char('0')) ++i;
  return digits.mid(i);
}

// Length decides first, which holds only for digits without leading zeros: "100" beats "99",
// though plain text order says otherwise.
bool greater(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() > b.size();
  return a > b;
}

// The whole addend enters as the carry at the last digit: "995" plus 12 gives 7 carry 1, then 0
// and 0, and the carry left over goes in front, "1007".
QString add(const QString& digits, int addend) {
  QString out = digits;
  int carry = addend;
  for (qsizetype i = out.size() - 1; i >= 0 && carry > 0; --i) {
    const int sum = (out[i].unicode() - '0') + carry;
    out[i] = QLatin1Char(static_cast<char>('0' + sum % 10));
    carry = sum / 10;
  }
  if (carry > 0) out.prepend(QString::number(carry));
  return out;
}

}  // namespace

QStringList next_bulk_codes(const QString& prefix, const QStringList& stored_codes, int quantity) {
  QString highest = QStringLiteral("0");
  for (const QString& code : stored_codes) {
    const QStringList parts = code.split(QLatin1Char('/'));
    // A code without a slash or with a non-digit tail is ignored. Stored "A/007" and "A/12" make
    // 12 the highest, so the next code ends in "/013".
    if (parts.size() > 1 && all_ascii_digits(parts.last())) {
      const QString number = strip_zeros(parts.last());
      if (greater(number, highest)) highest = number;
    }
  }
  QStringList codes;
  for (int i = 1; i <= quantity; ++i) {
    QString number = add(highest, i);
    while (number.size() < 3) number.prepend(QLatin1Char('0'));
    codes << prefix + QLatin1Char('/') + number;
  }
  return codes;
}

QString draw_system_barcode() {
  // Id128 prints the UUID without braces or hyphens, so the eight characters are all hexadecimal
  // digits. Whether the code is free is not checked here.
  return QStringLiteral("SYS-") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
}

}  // namespace stock
