#pragma once

// The customer controller behind the customer screens. The value rules below are shared with
// the reports and every reader of ledger descriptions.

#include <QString>
#include <QVariant>

#include <optional>

namespace crm {

class CRMManager {
 public:
  // Reads a number written with "," or "." as decimal mark, the later of the two being the
  // decimal one ("1.234,56" and "1,234.56" both give 1234.56). Numbers and booleans pass as
  // reals; anything unreadable (or empty, a zero DECIMAL included) gives `default_value`.
  static double _safe_to_float(const QVariant& value, double default_value = 0.0);
  // The same rule with a null default: unreadable input gives no value.
  static std::optional<double> _safe_to_float(const QVariant& value, std::nullopt_t);

  // The value's text form; "" for a null, empty, false or zero value. Letters are not folded.
  static QString _normalize_text(const QVariant& value);
};

}  // namespace crm
