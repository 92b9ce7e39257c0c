#pragma once

// The one database of a test process: created with the full schema once, and between tests
// brought back to exactly what a new database holds (rows, counters and sequences). Creating the
// schema costs about two seconds under load; clearing it with DELETE (foreign-key checks off) a few
// tens of milliseconds.

#include <QString>
#include <QStringList>

#include <map>

namespace testsupport {

class KeptSchema {
 public:
  // The process's instance.
  static KeptSchema& instance();

  // The database's name, holding the rows and counters of a new schema. Made on first use and
  // again after a test changed its structure (under a new name, so that nothing cached for the
  // old one carries over).
  QString take();
  // After a test: its triggers are dropped; a database whose tables, columns, indexes or routines
  // differ from the new schema's (or that the test dropped) is thrown away.
  void give_back();

  // The tables, columns, indexes, triggers and routines of `database`, one line each, in a fixed
  // order.
  static QStringList structure_of(const QString& database);

 private:
  KeptSchema() = default;
  void create();
  void clear();
  void drop();

  QString name_;
  QString seed_name_;
  QStringList structure_;
  QStringList tables_;
  QStringList sequences_;
  QStringList seeded_tables_;
  std::map<QString, qlonglong> counters_;
  bool dirty_ = false;
};

}  // namespace testsupport
