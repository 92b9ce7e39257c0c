#include "modules/crm/statement/statement_lines.h"

#include "core/records/newest_first.h"
#include "modules/crm/customer_history_manager.h"

#include <utility>

namespace crm {

StatementLines read_statement_lines(CustomerHistoryManager& history, const QString& person_name) {
  using core::db::CustomerHistoryEvent;
  // The database compares names blind to case and some accents; the statement wants the exact name.
  std::vector<CustomerHistoryEvent> kept;
  for (CustomerHistoryEvent& event : history.get_all_with_person_name(person_name))
    if (event.person_full_name == person_name) kept.push_back(std::move(event));
  StatementLines lines;
  lines.events = core::newest_first_by_date(
      std::move(kept), [](const CustomerHistoryEvent& event) -> const QString& { return event.event_date; });
  lines.balance_parts.reserve(lines.events.size());
  for (const CustomerHistoryEvent& event : lines.events) lines.balance_parts.push_back(balance_parts(event));
  return lines;
}

}  // namespace crm
