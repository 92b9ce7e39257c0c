/*
 * Reads one person's statement through the history manager when the base thread class calls
 * read(), and leaves the rows in lines.
 */
#include "ui/customers/statement_read_worker.h"

#include "modules/crm/customer_history_manager.h"

#include <utility>

namespace crm {

// The history is held by reference, so it must outlive the worker.
StatementReadWorker::StatementReadWorker(CustomerHistoryManager& history, QString person_name_in,
                                         bool reset_selection_to_top_in)
    : DatabaseReadThread(history.db), person_name(std::move(person_name_in)),
      reset_selection_to_top(reset_selection_to_top_in), history_(history) {}

void StatementReadWorker::read() { lines = read_statement_lines(history_, person_name); }

}  // namespace crm
