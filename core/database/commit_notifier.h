#pragma once

// Tells the program which tables a transaction wrote, once it committed. The committing cursor
// collects the tables its change events named; a rolled-back transaction names nothing, and a
// transaction whose events named no table sends nothing.

#include <QObject>
#include <QStringList>

#include <atomic>

namespace core {

class Cursor;

// The tables named by the change events of one transaction, collected while its scope is open
// (the transaction scope opens one for its cursor). A cursor outside a scope collects nothing: no
// scope commits what it wrote.
class ChangedTables {
 public:
  explicit ChangedTables(const Cursor& cursor);
  ~ChangedTables();
  ChangedTables(const ChangedTables&) = delete;
  ChangedTables& operator=(const ChangedTables&) = delete;

  // First mention first, each once.
  QStringList tables() const;
  // Change capture: an event on `cursor` named `table`.
  static void note(const Cursor& cursor, const QString& table);
  // The transaction UUID of an event of `table` on `cursor`: the proposed one, except in a scope
  // that queues a change of a stock row. Such a scope is one operation of its writer (a sale with
  // its stock, money and ledger rows), and all its events carry its first UUID, with no mark the
  // writer must remember. At the scope's first stock event, `regrouped` gets the UUIDs its earlier
  // events were queued with, which must take that UUID too.
  static QString transaction_uuid(const Cursor& cursor, const QString& proposed, const QString& table,
                                  QStringList& regrouped);
  // Makes the open scope on `cursor` one operation under `uuid` from now on (an operation whose
  // id another installation derives alike); gives the UUIDs its earlier events were queued with.
  static QStringList name_operation(const Cursor& cursor, const QString& uuid);

 private:
  const Cursor* cursor_;
};

class CommitNotifier : public QObject {
  Q_OBJECT

 public:
  // The process's one notifier; it outlives every window.
  static CommitNotifier& instance();

  // Number of the latest commit that named tables, 0 before any; any thread.
  quint64 last_sequence() const { return sequence_.load(); }
  // Called by the transaction scope after its commit, on the committing thread.
  void publish(const QStringList& tables);

 signals:
  // Emitted on the committing thread, once per commit: a receiver on another thread connects
  // queued and gets it on its own.
  void committed(quint64 sequence, const QStringList& tables);

 private:
  CommitNotifier() = default;
  std::atomic<quint64> sequence_{0};
};

}  // namespace core
