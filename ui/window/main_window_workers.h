#pragma once

// The window's worker threads. Each takes what it reads when it is made, on the GUI thread, so
// nothing the GUI thread refills (account maps, the signed-in user) changes under it.

#include "modules/sales/transaction_service.h"

#include <QThread>
#include <QVariantMap>

#include <memory>

class ZivazezEdovaRaz;

namespace cash {
class CashAccountManager;
class CardAccountManager;
class CurrencyManager;
}  // namespace cash

// The PDF page canvas is part of this build.
inline constexpr bool HAS_PDF_CANVAS = true;

// Gathers the dashboard figures off the GUI thread.
class DashboardWorker : public QThread {
  Q_OBJECT

 public:
  // What a run reads, copied from the window when the worker is made.
  struct Inputs {
    QVariantMap current_user;
    QMap<QString, cash::FinancialTransactionManager*> cash_managers;
    QMap<QString, cash::FinancialTransactionManager*> card_managers;
    cash::CashAccountManager* cash_account_manager = nullptr;
    cash::CardAccountManager* card_account_manager = nullptr;
    cash::CurrencyManager* currency_manager = nullptr;
    QString display_currency;
  };

  explicit DashboardWorker(ZivazezEdovaRaz* app_instance);

  ZivazezEdovaRaz* app = nullptr;
  const Inputs inputs;

 signals:
  void data_ready(const QVariantMap& snapshot);
  void error(const QString& text);

 protected:
  void run() override;
};

// Posts one counter sale or purchase off the GUI thread.
class TransactionWorker : public QThread {
  Q_OBJECT

 public:
  // Keeps its own copy of the service (managers map, account maps, user) and of the context.
  TransactionWorker(const sales::TransactionService& transaction_service, sales::Json context);

  sales::TransactionService service;
  const sales::Json context;

  // The service's result as the success signal carries it: a map unchanged, anything else under
  // "generated_barcodes" (an empty list for nothing).
  static QVariantMap result_map(const sales::Json& result);

 signals:
  void finished_success(const QVariantMap& result);
  void error_occurred(const QString& text);

 protected:
  void run() override;
};
