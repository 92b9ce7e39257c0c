/*
 * Posts one sale or purchase on a thread of its own and reports the outcome by signal. The worker
 * passes whichever context form it was built with to its own service copy, turns the JSON answer
 * into a QVariantMap and emits it; an exception becomes an error text instead.
 */
#include "ui/counter/transaction_worker.h"

#include "core/errors.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace {

QVariant json_to_variant(const sales::Json& value) {
  // QJsonDocument takes only an array or object at its top, so the value travels wrapped: 5
  // becomes [5], is parsed, then unwrapped.
  return QJsonDocument::fromJson(QByteArray::fromStdString(sales::Json::array({value}).dump()))
      .array()
      .first()
      .toVariant();
}

}  // namespace

TransactionWorker::TransactionWorker(const sales::TransactionService& transaction_service, sales::Json context_in)
    : QThread(nullptr), service(transaction_service), context(std::move(context_in)) {}

TransactionWorker::TransactionWorker(const sales::TransactionService& transaction_service,
                                     sales::PosContext context_in)
    : QThread(nullptr), service(transaction_service), context(std::move(context_in)) {}

QVariantMap TransactionWorker::result_map(const sales::Json& result) {
  if (result.is_object()) return json_to_variant(result).toMap();
  // Null, [], "", false and 0 all count as nothing and give an empty list.
  const bool empty = result.is_null() || (result.is_array() && result.empty()) ||
                     (result.is_string() && result.get<std::string>().empty()) ||
                     (result.is_boolean() && !result.get<bool>()) || (result.is_number() && result == 0);
  const QVariant barcodes = empty ? QVariant(QVariantList()) : json_to_variant(result);
  return QVariantMap{{QStringLiteral("generated_barcodes"), barcodes}};
}

void TransactionWorker::run() {
  // An exception leaving a QThread's run() would end the program, so both catches turn it into a
  // signal.
  try {
    const sales::Json result =
        std::visit([this](const auto& given) { return service.process_pos_transaction(given); }, context);
    emit finished_success(result_map(result));
  } catch (const std::exception& e) {
    emit error_occurred(core::is_database_failure(e) ? core::database_failure_message(e) : QString::fromUtf8(e.what()));
  } catch (...) {
    emit error_occurred(QStringLiteral("Bilinmeyen hata"));
  }
}
