#pragma once

// The counter's posting thread. It takes what it reads when it is made, on the GUI thread, so
// nothing the GUI thread refills (account maps, the signed-in user) changes under it.

#include "modules/sales/pos_context.h"
#include "modules/sales/transaction_service.h"

#include <QThread>
#include <QVariantMap>

#include <variant>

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
