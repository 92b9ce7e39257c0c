#pragma once

// The window's worker threads. Each takes what it reads when it is made, on the GUI thread, so
// nothing the GUI thread refills (account maps, the signed-in user) changes under it.

#include "modules/labels/pdf_canvas.h"
#include "modules/sales/transaction_service.h"
#include "ui/window/dashboard_snapshot.h"

#include <QThread>
#include <QVariantMap>

#include <memory>
#include <variant>

class AppContext;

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
  explicit DashboardWorker(AppContext* app_instance);
  ~DashboardWorker() override;

  // The window it was made for; never read from the worker's thread.
  AppContext* app = nullptr;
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

// Posts one counter sale or purchase off the GUI thread.
class TransactionWorker : public QThread {
  Q_OBJECT

 public:
  // Keeps its own copy of the service (managers map, account maps, user) and of the context. A
  // context in JSON is read when the worker runs, so a malformed one arrives as the error signal.
  TransactionWorker(const sales::TransactionService& transaction_service, sales::Json context);
  TransactionWorker(const sales::TransactionService& transaction_service, sales::PosContext context);

  sales::TransactionService service;
  const std::variant<sales::Json, sales::PosContext> context;

  // The service's result as the success signal carries it: a map unchanged, anything else under
  // "generated_barcodes" (an empty list for nothing).
  static QVariantMap result_map(const sales::Json& result);

 signals:
  void finished_success(const QVariantMap& result);
  void error_occurred(const QString& text);

 protected:
  void run() override;
};
