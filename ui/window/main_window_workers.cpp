#include "ui/window/main_window_workers.h"

#include "ui/window/main_window.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace {

DashboardWorker::Inputs take_inputs(ZivazezEdovaRaz* app) {
  DashboardWorker::Inputs in;
  if (!app) return in;
  in.current_user = app->current_user;
  if (app->cash_managers) in.cash_managers = *app->cash_managers;
  if (app->card_managers) in.card_managers = *app->card_managers;
  in.cash_account_manager = app->cash_account_manager;
  in.card_account_manager = app->card_account_manager;
  in.currency_manager = app->currency_manager;
  in.display_currency = app->display_currency;
  return in;
}

QVariant json_to_variant(const sales::Json& value) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(sales::Json::array({value}).dump()))
      .array()
      .first()
      .toVariant();
}

}  // namespace

DashboardWorker::DashboardWorker(ZivazezEdovaRaz* app_instance)
    : QThread(nullptr), app(app_instance), inputs(take_inputs(app_instance)) {}

void DashboardWorker::run() {
  // The figures come with the home screen; until then a run reports nothing.
  if (isInterruptionRequested()) return;
}

TransactionWorker::TransactionWorker(const sales::TransactionService& transaction_service, sales::Json context_in)
    : QThread(nullptr), service(transaction_service), context(std::move(context_in)) {}

QVariantMap TransactionWorker::result_map(const sales::Json& result) {
  if (result.is_object()) return json_to_variant(result).toMap();
  const bool empty = result.is_null() || (result.is_array() && result.empty()) ||
                     (result.is_string() && result.get<std::string>().empty()) ||
                     (result.is_boolean() && !result.get<bool>()) || (result.is_number() && result == 0);
  const QVariant barcodes = empty ? QVariant(QVariantList()) : json_to_variant(result);
  return QVariantMap{{QStringLiteral("generated_barcodes"), barcodes}};
}

void TransactionWorker::run() {
  try {
    const sales::Json result = service.process_pos_transaction(context);
    emit finished_success(result_map(result));
  } catch (const std::exception& e) {
    emit error_occurred(QString::fromUtf8(e.what()));
  } catch (...) {
    emit error_occurred(QStringLiteral("Bilinmeyen hata"));
  }
}
