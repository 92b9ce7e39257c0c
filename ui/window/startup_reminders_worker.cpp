/*
 * Gives the base thread the debt manager's database and leaves the range's unpaid debts in
 * `due_debts`.
 */
#include "ui/window/startup_reminders_worker.h"

#include "modules/crm/debt_manager.h"

StartupRemindersWorker::StartupRemindersWorker(crm::DebtManager& debts, const QDate& first, const QDate& last)
    : DatabaseReadThread(debts.db), debts_(debts), first_(first), last_(last) {}

void StartupRemindersWorker::read() { due_debts = debts_.get_unpaid_due_between(first_, last_); }
