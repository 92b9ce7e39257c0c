// The dashboard's refresh cycle around its worker, and the clock line.

#include "ui/window/main_window.h"

#include "core/clock.h"
#include "core/logging.h"
#include "ui/window/dashboard_clock.h"
#include "ui/window/main_window_workers.h"
#include "ui/window/ui_builder.h"

#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <exception>

bool ZivazezEdovaRaz::_dashboard_shown() const {
  return tabs && dashboard_tab_widget && tabs->currentWidget() == dashboard_tab_widget.data();
}

void ZivazezEdovaRaz::_refresh_dashboard_widgets() {
  if (!_dashboard_shown()) return;
  if (!dashboard_ui_helper) return;
  if (_dashboard_worker && _dashboard_worker->isRunning()) {
    _dashboard_refresh_pending = true;
    return;
  }
  _dashboard_refresh_pending = false;
  // Made here, on the GUI thread: the worker copies what it reads now.
  auto* worker = new DashboardWorker(this);
  _dashboard_worker = worker;
  connect(worker, &DashboardWorker::data_ready, this,
          [this, worker](const QVariantMap& snapshot) { _on_dashboard_data_ready(worker, snapshot); });
  connect(worker, &DashboardWorker::error, this,
          [this, worker](const QString& text) { _on_dashboard_worker_error(worker, text); });
  connect(worker, &QThread::finished, this, [this, worker] { _on_dashboard_worker_finished(worker); });
  // Also when the window has gone before the run ended, the worker does not stay behind.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

void ZivazezEdovaRaz::_on_dashboard_data_ready(DashboardWorker* worker, const QVariantMap& snapshot) {
  if (worker != _dashboard_worker.data()) return;
  if (!dashboard_ui_helper) return;
  try {
    dashboard_ui_helper->render_dashboard_snapshot(snapshot);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Dashboard UI render failed: ") + QString::fromUtf8(e.what());
  } catch (...) {
    qCCritical(lc_config).noquote() << QStringLiteral("Dashboard UI render failed: unknown error");
  }
}

void ZivazezEdovaRaz::_on_dashboard_worker_error(DashboardWorker* worker, const QString& text) {
  if (worker != _dashboard_worker.data()) return;
  qCCritical(lc_config).noquote() << QStringLiteral("Dashboard background refresh error: ") + text;
}

void ZivazezEdovaRaz::_on_dashboard_worker_finished(DashboardWorker* worker) {
  const bool current = worker == _dashboard_worker.data();
  if (current) _dashboard_worker = nullptr;
  // `finished` comes from the thread's last steps; once they are done the object may go.
  worker->wait();
  worker->deleteLater();
  if (current && _dashboard_refresh_pending && _dashboard_shown()) {
    _dashboard_refresh_pending = false;
    QTimer::singleShot(0, this, &ZivazezEdovaRaz::_refresh_dashboard_widgets);
  }
}

void ZivazezEdovaRaz::_update_dashboard_datetime() {
  if (!dashboard_date_label) return;
  const QDateTime now = core::now();
  QString text;
  dashboard_date_label->setTextFormat(Qt::PlainText);
  try {
    text = dashboard_clock_format()(now);
  } catch (const std::exception&) {
    text = dashboard_clock_fallback_text(now);
  }
  dashboard_date_label->setText(text);
}
