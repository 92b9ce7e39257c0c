#pragma once

// Reads a person's statement off the window's thread.

#include "modules/crm/statement/statement_lines.h"
#include "ui/context/database_read_thread.h"

#include <QString>

namespace crm {

class CustomerHistoryManager;

// One read of the statement of `person_name`.
class StatementReadWorker : public DatabaseReadThread {
  Q_OBJECT

 public:
  StatementReadWorker(CustomerHistoryManager& history, QString person_name, bool reset_selection_to_top);

  const QString person_name;
  // What the fill that asked for the read wants done with the cutoff once the rows are in.
  const bool reset_selection_to_top;
  StatementLines lines;

 protected:
  void read() override;

 private:
  CustomerHistoryManager& history_;
};

}  // namespace crm
