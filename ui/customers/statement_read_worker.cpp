#include "ui/customers/statement_read_worker.h"

#include "core/database/db_adapters.h"
#include "modules/crm/customer_history_manager.h"

#include <exception>
#include <utility>

namespace crm {

StatementReadWorker::StatementReadWorker(CustomerHistoryManager& history, QString person_name_in,
                                         bool reset_selection_to_top_in)
    : QThread(nullptr), person_name(std::move(person_name_in)), reset_selection_to_top(reset_selection_to_top_in),
      history_(history), cancel_(std::make_unique<core::QueryCancel>(history.db)) {}

StatementReadWorker::~StatementReadWorker() = default;

void StatementReadWorker::stop() {
  requestInterruption();
  cancel_->cancel();
}

void StatementReadWorker::run() {
  const core::QueryCancel::Scope watch(*cancel_);
  try {
    lines = read_statement_lines(history_, person_name);
  } catch (const std::exception& e) {
    error_text = QString::fromUtf8(e.what());
    if (error_text.isEmpty()) error_text = QStringLiteral("unknown error");
  } catch (...) {
    error_text = QStringLiteral("unknown error");
  }
}

}  // namespace crm
