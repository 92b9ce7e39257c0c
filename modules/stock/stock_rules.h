#pragma once

// The ledger's arithmetic and text rules that need no database: the comparison form of item
// names, the first-in-first-out walk, the shortage text, LIKE escaping and code numbering.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace stock {

// Below this a remainder left by double arithmetic ends the walk.
inline constexpr double kWalkStopThreshold = 0.0001;

// Comparison form of an item type name: trimmed, fully case-folded (not the Turkic folding),
// compatibility-decomposed, combining marks dropped, white-space runs collapsed to one blank.
QString normalize_item_key(const QVariant& value);

// The shortest text that reads back to the same double, with ".0" on whole values ("5.0",
// "2.5", "1e-05", "1e+16"): the form the shortage message and the movement log show.
QString shortest_double_text(double value);

// "Yetersiz stok! İstenen: 5.0, Mevcut: 0"; no available total means no row was found.
QString shortage_message(double requested, std::optional<double> available);

struct FifoRow {
  QString id;
  double quantity = 0.0;
  double unit_price = 0.0;  // 0 for a NULL price
};

struct FifoStep {
  QString id;
  bool to_zero = false;       // the row is used up
  double new_quantity = 0.0;  // the quantity left on the row (0 when used up)
  double taken = 0.0;
};

struct FifoPlan {
  std::vector<FifoStep> steps;
  double total_cost = 0.0;  // sum of taken x unit price
};

// Plans the walk over rows given oldest first. Throws core::ValidationError with the shortage
// message when the rows hold less than `quantity`; nothing is planned then.
FifoPlan plan_fifo_walk(const std::vector<FifoRow>& rows, double quantity);

// Escapes the LIKE wildcards (and the escape character itself) with `escape`, so the text
// matches only itself; the statement must say ESCAPE with the same character.
inline constexpr QChar kLikeEscape = QLatin1Char('!');
QString escape_like(const QString& text, QChar escape = kLikeEscape);

// The next `quantity` codes "<prefix>/NNN" after the highest number already used under the
// prefix: the digits after the last slash of each stored code. Numbers of any length count.
QStringList next_bulk_codes(const QString& prefix, const QStringList& stored_codes, int quantity);

// "SYS-" and the first eight hexadecimal digits of a fresh random UUID, in upper case.
QString draw_system_barcode();

}  // namespace stock
