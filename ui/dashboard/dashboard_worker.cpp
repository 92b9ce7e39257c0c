#include "ui/dashboard/dashboard_worker.h"

#include "core/database/db_adapters.h"
#include "modules/cash/account_managers.h"

#include <exception>
#include <optional>

DashboardWorker::DashboardWorker(AppServices* app_instance)
    : QThread(nullptr), app(app_instance), inputs(app_instance ? dashboard_sources(*app_instance) : DashboardSources()) {
  // The accounts' managers read through one adapter; a cancel goes to the server over it.
  if (inputs.cash_account_manager) cancel_ = std::make_unique<core::QueryCancel>(inputs.cash_account_manager->db);
  else if (inputs.card_account_manager) cancel_ = std::make_unique<core::QueryCancel>(inputs.card_account_manager->db);
}

DashboardWorker::~DashboardWorker() = default;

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
