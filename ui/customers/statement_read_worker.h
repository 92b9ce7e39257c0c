#pragma once

// Reads a person's statement off the window's thread.

#include "modules/crm/statement/statement_lines.h"

#include <QString>
#include <QThread>

#include <memory>

namespace core {
class QueryCancel;
}

namespace crm {

class CustomerHistoryManager;

// One read of the statement of `person_name`. Its result is read on the window's thread once
// `finished` arrived there; a stopped run's result is never read.
class StatementReadWorker : public QThread {
  Q_OBJECT

 public:
  StatementReadWorker(CustomerHistoryManager& history, QString person_name, bool reset_selection_to_top);
  ~StatementReadWorker() override;

  // Asks the run to stop and ends its read on the server; any thread, returns at once.
  void stop();

  const QString person_name;
  // What the fill that asked for the read wants done with the cutoff once the rows are in.
  const bool reset_selection_to_top;
  StatementLines lines;
  // The reason the read failed; empty when it did not.
  QString error_text;

 protected:
  void run() override;

 private:
  CustomerHistoryManager& history_;
  std::unique_ptr<core::QueryCancel> cancel_;
};

}  // namespace crm
