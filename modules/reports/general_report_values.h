#pragma once

// How the general report reads the loosely stored values of its sources (numbers as text with a
// decimal comma, dates in several forms, the description JSON of ledger lines) and writes its
// short texts. Nothing here raises on bad input: an unreadable value gives the default.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace reports::general {

using Json = nlohmann::ordered_json;

// "" for a value that counts as empty (none, "", zero, false, an empty list or map), else the
// value's ordinary text form, untrimmed.
QString plain_text(const QVariant& value);
QString plain_text(const Json& value);
// The member `key` of `object` as plain text ("" when absent or `object` is no object).
QString member_plain_text(const Json& object, const char* key);

// None or "" give `default_value`; anything else is read as a number after every "," became ".",
// so a text holding both separators ("1.250,75") gives `default_value` too, as does a number that
// is not finite ("inf", "nan").
double safe_float(const QVariant& value, double default_value = 0.0);
double safe_float(const Json& value, double default_value = 0.0);

// The plain text with every line break written " | ", trimmed.
QString normalize_text(const QVariant& value);

// A table cell whose tooltip repeats its text.
struct TooltippedCell {
  QString text;
  QString tooltip;
};
TooltippedCell make_tooltipped_item(const QVariant& text);

// A date-time value as it is; else the display reader; else the longest leading part that reads
// as "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD", "DD.MM.YYYY HH:MM" or "DD.MM.YYYY" (tried in this
// order). No zone is applied: an ISO offset is dropped and the wall-clock time kept.
std::optional<QDateTime> parse_general_datetime(const QVariant& value);

// The text after the first "Depo:" (any letter case) up to a line break or "|", trimmed.
QString extract_depot_from_text(const QVariant& text);
// "cash" -> "Nakit", "card" -> "Kart", "bank" -> "Banka", "debt" -> "Borç", "account" -> "Cari"
// (trimmed, any letter case); any other method as typed, trimmed.
QString format_payment_method_label(const QVariant& method);
// "1,500 TRY Nakit", "2.500 Has (2.50 gr, 22)"; "" without a type or a positive amount.
QString format_exchange_item_text(const Json& item);
// The texts of the list's map entries, joined by " + ".
QString build_general_payment_text(const Json& exchange_items);
// Barcode entries of a parsed description: one per detail row with a barcode ("B1 - 5.30 gr -
// 22K"), then the bare barcodes of `barcodes` that no entry equals.
QStringList extract_barcodes_from_json(const Json& payload);
// The comma-separated pieces after the first "Detay:" that runs to the end of the text.
QStringList extract_barcodes_from_text(const QVariant& description);

}  // namespace reports::general
