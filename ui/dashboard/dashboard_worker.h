#pragma once

// The dashboard's worker thread. It takes what it reads when it is made, on the GUI thread, so
// nothing the GUI thread refills (account maps, the signed-in user) changes under it.

#include "ui/dashboard/dashboard_snapshot.h"

#include <QThread>
#include <QVariantMap>

#include <memory>

class AppServices;

namespace core {
class QueryCancel;
}

// Gathers the dashboard snapshot off the GUI thread. What it reads is copied from the window when
// it is made (on the GUI thread); its run touches no window object. Once asked to stop it emits
// nothing: it stops at the interruption test before each account, and `stop` also ends the read
// running then, which on a long ledger takes seconds.
class DashboardWorker : public QThread {
  Q_OBJECT

 public:
  explicit DashboardWorker(AppServices* app_instance);
  ~DashboardWorker() override;

  // The window it was made for; never read from the worker's thread.
  AppServices* app = nullptr;
  const DashboardSources inputs;

  // Asks the run to stop and cancels its read on the server; any thread, returns at once.
  void stop();

 signals:
  void data_ready(const QVariantMap& snapshot);
  void error(const QString& text);

 protected:
  void run() override;

 private:
  std::unique_ptr<core::QueryCancel> cancel_;
};
