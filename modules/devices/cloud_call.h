#pragma once

// One devices or scanner request at a time on a thread of the devices' own pool, its outcome handed
// back on the owner's thread by signal, so no widget waits for the network. Abandoning the call (or
// deleting it with its owner) drops a late outcome and asks a running request that may be dropped
// half-way to stop.

#include "modules/devices/devices_api.h"

#include <QFutureWatcher>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace devices {

struct CallOutcome {
  bool ok = false;
  // What the work gave back when it succeeded.
  Json reply;
  // The Turkish text of the failure (failure_text of what the work raised).
  QString failure;

  // A failure found before any request was sent, handed to the same handler as an answer.
  static CallOutcome failed(const QString& text) { return CallOutcome{false, {}, text}; }
};

// The stop question a request passes on when it may be dropped half-way.
using Abandoned = std::function<bool()>;

class CloudCall : public QObject {
  Q_OBJECT

 public:
  // Runs off the GUI thread: raises on failure; touches no widget and nothing of the owner.
  using Work = std::function<Json(const Abandoned& abandoned)>;

  explicit CloudCall(QObject* parent = nullptr);
  ~CloudCall() override;
  CloudCall(const CloudCall&) = delete;
  CloudCall& operator=(const CloudCall&) = delete;

  bool busy() const { return watcher_ != nullptr; }
  // Starts `work` unless one is still running (then false and nothing happens).
  bool start(Work work);
  // Drops the running request's outcome; `finished` is not emitted for it.
  void abandon();

 signals:
  void finished(const devices::CallOutcome& outcome);

 private:
  QFutureWatcher<CallOutcome>* watcher_ = nullptr;
  std::shared_ptr<std::atomic<bool>> abandoned_;
};

}  // namespace devices

Q_DECLARE_METATYPE(devices::CallOutcome)
