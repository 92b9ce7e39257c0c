#include "ui/window/startup_reminders_worker.h"

#include "core/database/db_adapters.h"
#include "modules/crm/debt_manager.h"

#include <exception>

StartupRemindersWorker::StartupRemindersWorker(crm::DebtManager& debts, const QDate& first, const QDate& last)
    : QThread(nullptr), debts_(debts), first_(first), last_(last),
      cancel_(std::make_unique<core::QueryCancel>(debts.db)) {}

StartupRemindersWorker::~StartupRemindersWorker() = default;

void StartupRemindersWorker::stop() {
  requestInterruption();
  cancel_->cancel();
}

void StartupRemindersWorker::run() {
  const core::QueryCancel::Scope watch(*cancel_);
  try {
    due_debts = debts_.get_unpaid_due_between(first_, last_);
  } catch (const std::exception& e) {
    error_text = QString::fromUtf8(e.what());
    if (error_text.isEmpty()) error_text = QStringLiteral("unknown error");
  } catch (...) {
    error_text = QStringLiteral("unknown error");
  }
}
