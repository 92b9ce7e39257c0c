#pragma once

// Deleting and replacing one line of a customer's statement. Each runs in one transaction whose
// cursor every write shares: the line goes with the stock, pieces, money and debt it moved (when
// the caller asks for that), or nothing changes. Failures are raised; nothing is shown here.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace core::db {
struct CustomerHistoryEvent;
}
namespace stock {
class DepotManager;
}

namespace crm {

struct QuickEntryServices;

// The stored type of a line upper-cased by the default Unicode mapping ("ı" and "i" give "I",
// "İ" stays), as the delete and edit test it.
QString entry_type_text(const QString& event_type);

// ---- deleting ----

enum class EntryDeletePath {
  // A transfer line: it and its mirror on the other person's account; nothing else moves.
  Transfer,
  // Stock, sold pieces and the related money, debt, sale or repair row are undone too.
  Reversal,
  // Only the line goes.
  ListOnly,
};

EntryDeletePath entry_delete_path(const core::db::CustomerHistoryEvent& event, bool affect_cash);
// The question put before deleting: the line's description as the statement shows it (for a
// record whose summary is empty, its type) and the note of the path.
QString entry_delete_question(const core::db::CustomerHistoryEvent& event, bool affect_cash);

struct EntryDeleteOutcome {
  EntryDeletePath path = EntryDeletePath::ListOnly;
  // The transfer's other line was found and deleted with it: the other person's line of the other
  // transfer type with the same date, asset and amounts, sides swapped, when exactly one matches.
  bool mirror_deleted = false;
  // A reversal found something to take back: stock, pieces, or a row the line pointed at.
  bool reversed = false;
};
// The status text after a committed delete.
QString entry_delete_status(const EntryDeleteOutcome& outcome);

EntryDeleteOutcome delete_statement_entry(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                          const core::db::CustomerHistoryEvent& event, bool affect_cash);

// ---- replacing ----

// The new line's date, "YYYY-MM-DDTHH:MM:SS": the chosen day ("DD.MM.YYYY") at the time of day of
// the line it replaces (`old_date`), or at midnight when that has none; the current moment when
// the day does not read.
QString edited_entry_date(const QString& day_text, const QString& old_date = QString());

struct EntryEditOutcome {
  QString new_event_id;
  // The money row written for a money line, when one was.
  std::optional<QString> money_row_id;
};

// Replaces `old_event` by the line the edit dialog gave (`result`: "date", "description", "type",
// and "account_data", "amount", "currency" or "depot", "product", "quantity").
EntryEditOutcome edit_statement_entry(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                      const core::db::CustomerHistoryEvent& old_event, const QVariantMap& result,
                                      bool affect_cash);

}  // namespace crm
