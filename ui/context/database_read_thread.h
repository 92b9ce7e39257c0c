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

// Starts `worker` as a child of `owner` (so that the owner going stops and waits for it) in place
// of the read `current` held, which is stopped and whose result is dropped. `take` gets the worker
// on the owner's thread once it finished, while it is still the current one.
template <class Worker, class Take>
void start_database_read(QObject* owner, QPointer<Worker>& current, Worker* worker, Take take) {
  if (current) current->stop();
  worker->setParent(owner);
  current = worker;
  QObject::connect(worker, &QThread::finished, owner, [&current, worker, take] {
    worker->deleteLater();
    if (worker != current) return;
    current = nullptr;
    take(*worker);
  });
  worker->start();
}
