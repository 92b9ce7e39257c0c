/*
 * Takes the dashboard's snapshot read and the counter's posting off the window's thread. Each
 * `run` catches every exception, since one leaving a QThread's `run` would end the program, and
 * hands its outcome over as a signal. The dashboard worker can be stopped midway and then stays
 * silent; the posting worker emits either its result or an error text.
 */
#include "ui/window/main_window_workers.h"

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "modules/cash/account_managers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>
#include <optional>

namespace {

// QJsonDocument parses only an array or object at the top level, so the value travels inside a
// one-element array: 5 is sent as [5] and `first` takes it out again.
QVariant json_to_variant(const sales::Json& value) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(sales::Json::array({value}).dump()))
      .array()
      .first()
      .toVariant();
}

}  // namespace

DashboardWorker::DashboardWorker(AppContext* app_instance)
    : QThread(nullptr), app(app_instance), inputs(app_instance ? dashboard_sources(*app_instance) : DashboardSources()) {
  // The accounts' managers read through one adapter; a cancel goes to the server over it.
  if (inputs.cash_account_manager) cancel_ = std::make_unique<core::QueryCancel>(inputs.cash_account_manager->db);
  else if (inputs.card_account_manager) cancel_ = std::make_unique<core::QueryCancel>(inputs.card_account_manager->db);
}

DashboardWorker::~DashboardWorker() = default;

// The flag goes up before the cancel: the cancelled read may throw at once in `run`, which drops
// the error only if it already sees the request.
void DashboardWorker::stop() {
  requestInterruption();
  if (cancel_) cancel_->cancel();
}

void DashboardWorker::run() {
  std::optional<core::QueryCancel::Scope> watch;
  if (cancel_) watch.emplace(*cancel_);
  // A read that was cancelled fails; a stopped run reports neither that nor its snapshot.
  try {
    const std::optional<QVariantMap> snapshot =
        build_dashboard_snapshot(inputs, [this] { return isInterruptionRequested(); });
    if (snapshot && !isInterruptionRequested()) emit data_ready(*snapshot);
  } catch (const std::exception& e) {
    if (!isInterruptionRequested()) emit error(QString::fromUtf8(e.what()));
  } catch (...) {
    if (!isInterruptionRequested()) emit error(QStringLiteral("unknown error"));
  }
}

TransactionWorker::TransactionWorker(const sales::TransactionService& transaction_service, sales::Json context_in)
    : QThread(nullptr), service(transaction_service), context(std::move(context_in)) {}

TransactionWorker::TransactionWorker(const sales::TransactionService& transaction_service,
                                     sales::PosContext context_in)
    : QThread(nullptr), service(transaction_service), context(std::move(context_in)) {}

// An object passes through unchanged. Anything else goes under `generated_barcodes`: ["A1","A2"]
// arrives there as a two-item list, while null, "", 0, false and [] become an empty list.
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
    // The alternative held in `context` picks the service overload.
    const sales::Json result =
        std::visit([this](const auto& given) { return service.process_pos_transaction(given); }, context);
    emit finished_success(result_map(result));
  } catch (const std::exception& e) {
    emit error_occurred(core::is_database_failure(e) ? core::database_failure_message(e) : QString::fromUtf8(e.what()));
  } catch (...) {
    emit error_occurred(QStringLiteral("Bilinmeyen hata"));
  }
}
