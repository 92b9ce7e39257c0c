#pragma once

// A read of the database off the window's thread that the window may give up at any moment.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>

namespace core {
class BaseDBAdapter;
class QueryCancel;
}  // namespace core

// Runs `read` once on its own thread. Its result is read on the window's thread once `finished`
// arrived there; a stopped run's result is never read.
class DatabaseReadThread : public QThread {
  Q_OBJECT

 public:
  explicit DatabaseReadThread(core::BaseDBAdapter& db);
  ~DatabaseReadThread() override;

  // Asks the run to stop and ends its statement on the server; any thread, returns at once.
  void stop();

  // The reason the read failed; empty when it did not.
  QString error_text;

 protected:
  // Fills the subclass's result; may throw.
  virtual void read() = 0;

 private:
  void run() final;

  std::unique_ptr<core::QueryCancel> cancel_;
};

// Gives up the read `current` holds: a running one is stopped and its result dropped; one still
// waiting for its turn never runs.
template <class Worker>
void stop_database_read(QPointer<Worker>& current) {
  Worker* const read = current.data();
  current = nullptr;
  if (!read) return;
  read->stop();
  if (!read->isRunning() && !read->isFinished()) read->deleteLater();
}

// Starts `worker` as a child of `owner` (so that the owner going stops and waits for it) in place
// of the read `current` held, which is given up. `take` gets the worker on the owner's thread once
// it finished, while it is still the current one.
//
// A stopped read runs on until the server has ended its statement, holding a connection of the
// pool. So a read of the same kind still ending makes `worker` wait for it: a burst of refreshes
// then runs one read at a time and the last one asked for, instead of a read per refresh that
// empties the pool for every other caller.
template <class Worker, class Take>
void start_database_read(QObject* owner, QPointer<Worker>& current, Worker* worker, Take take) {
  stop_database_read(current);
  worker->setParent(owner);
  current = worker;
  QObject::connect(worker, &QThread::finished, owner, [&current, worker, take] {
    worker->deleteLater();
    if (worker != current) return;
    current = nullptr;
    take(*worker);
  });
  // A read given up while it waited is never started, even with its turn already on its way.
  const auto start_once = [&current, worker] {
    if (worker == current && !worker->isRunning() && !worker->isFinished()) worker->start();
  };
  for (Worker* other : owner->template findChildren<Worker*>(Qt::FindDirectChildrenOnly)) {
    if (other == worker || !other->isRunning()) continue;
    // Connected before it is asked again, so an end in between is not missed.
    QObject::connect(other, &QThread::finished, worker, start_once);
    if (other->isRunning()) return;
  }
  start_once();
}
