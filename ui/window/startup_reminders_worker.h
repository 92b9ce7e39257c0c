#pragma once

// Reads the debts the start-up reminders list, off the window's thread.

#include "core/records/records_people.h"

#include <QDate>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

namespace core {
class QueryCancel;
}
namespace crm {
class DebtManager;
}

// One read of the unpaid debts due from `first` to `last`. Its result is read on the window's
// thread once `finished` arrived there; a stopped run's result is never read.
class StartupRemindersWorker : public QThread {
  Q_OBJECT

 public:
  StartupRemindersWorker(crm::DebtManager& debts, const QDate& first, const QDate& last);
  ~StartupRemindersWorker() override;

  // Asks the run to stop and ends its read on the server; any thread, returns at once.
  void stop();

  std::vector<core::db::DebtRecord> due_debts;
  // The reason the read failed; empty when it did not.
  QString error_text;

 protected:
  void run() override;

 private:
  crm::DebtManager& debts_;
  const QDate first_;
  const QDate last_;
  std::unique_ptr<core::QueryCancel> cancel_;
};
