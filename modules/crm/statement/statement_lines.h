#pragma once

// A person's statement as the accounts screen lists it, read in one go so that a caller can run
// it on a worker thread: the lines and what each adds to the balances, nothing per row beyond.

#include "core/records/records_people.h"
#include "modules/crm/statement/statement_balance.h"

#include <QString>

#include <vector>

namespace crm {

class CustomerHistoryManager;

struct StatementLines {
  // The lines of exactly that name, newest first by their date; lines of one date in the
  // reverse of the order they were written.
  std::vector<core::db::CustomerHistoryEvent> events;
  // One per line, in the same order.
  std::vector<BalanceParts> balance_parts;
};

// Throws what the read throws.
StatementLines read_statement_lines(CustomerHistoryManager& history, const QString& person_name);

}  // namespace crm
