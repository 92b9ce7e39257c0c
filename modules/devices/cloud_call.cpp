#include "modules/devices/cloud_call.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace devices {
namespace {

constexpr int kCloudThreads = 4;

// Kept apart from the global pool: a slow cloud must not hold up the program's other background
// work. At exit it waits for its requests; abandoned ones stop within about a second.
struct CloudPool {
  CloudPool() { pool.setMaxThreadCount(kCloudThreads); }
  QThreadPool pool;
};

QThreadPool& cloud_pool() {
  static CloudPool instance;
  return instance.pool;
}

}  // namespace

CloudCall::CloudCall(QObject* parent) : QObject(parent) {}

CloudCall::~CloudCall() { abandon(); }

bool CloudCall::start(Work work) {
  if (busy()) return false;
  abandoned_ = std::make_shared<std::atomic<bool>>(false);
  auto* watcher = new QFutureWatcher<CallOutcome>(this);
  watcher_ = watcher;
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    if (watcher != watcher_) return;
    const CallOutcome outcome = watcher->result();
    watcher_ = nullptr;
    watcher->deleteLater();
    emit finished(outcome);
  });
  const std::shared_ptr<std::atomic<bool>> flag = abandoned_;
  watcher->setFuture(QtConcurrent::run(&cloud_pool(), [work = std::move(work), flag] {
    CallOutcome outcome;
    try {
      outcome.reply = work([flag] { return flag->load(); });
      outcome.ok = true;
    } catch (const std::exception& error) {
      outcome.failure = failure_text(error);
    }
    return outcome;
  }));
  return true;
}

void CloudCall::abandon() {
  if (!watcher_) return;
  abandoned_->store(true);
  QFutureWatcher<CallOutcome>* watcher = watcher_;
  watcher_ = nullptr;
  watcher->disconnect(this);
  watcher->deleteLater();
}

}  // namespace devices
