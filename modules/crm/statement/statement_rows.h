#pragma once

// What one row of a customer's statement shows, computed without the table: the cell texts of
// the statement row and of the older history row with its balance column.

#include <QMap>
#include <QString>

namespace core {
class SafeLangDict;
namespace db {
struct CustomerHistoryEvent;
}
}  // namespace core

namespace crm {

struct StatementRowTexts {
  QString title;        // column 0
  QString date;         // column 1
  QString description;  // column 2
  QString type;         // column 3
  QString amount;       // column 4, unsigned
  // The row offers "Detay": on the statement, every description beginning with "{"; on the older
  // history row, only records holding counter-values.
  bool has_details = false;
};

// The statement row's description (column 2): the record's summary for a description beginning
// with "{", else the stored text.
QString statement_description_text(const core::db::CustomerHistoryEvent& event);

// The statement row: the ISO date cut to "DD.MM.YYYY" (any other date text as stored), the
// product and its quantity or weight for counter-value stock entries, else the event's columns.
StatementRowTexts statement_row_texts(const core::SafeLangDict& lang, const core::db::CustomerHistoryEvent& event);

// The older history row: the same texts but for its own description, type and detail rules.
StatementRowTexts acc_history_row_texts(const core::SafeLangDict& lang, const core::db::CustomerHistoryEvent& event);

// The balance column of the older history row: "<net> <key>" for every net beyond ±0.001, in
// key order, joined by " | "; "0.00" when none is.
QString acc_history_balance_text(const QMap<QString, double>& balance_at_event);

}  // namespace crm
