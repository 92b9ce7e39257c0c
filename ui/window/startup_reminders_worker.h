#pragma once

// Reads the debts the start-up reminders list, off the window's thread.

#include "core/records/records_people.h"
#include "ui/context/database_read_thread.h"

#include <QDate>

#include <vector>

namespace crm {
class DebtManager;
}

// One read of the unpaid debts due from `first` to `last`.
class StartupRemindersWorker : public DatabaseReadThread {
  Q_OBJECT

 public:
  StartupRemindersWorker(crm::DebtManager& debts, const QDate& first, const QDate& last);

  std::vector<core::db::DebtRecord> due_debts;

 protected:
  void read() override;

 private:
  crm::DebtManager& debts_;
  const QDate first_;
  const QDate last_;
};
