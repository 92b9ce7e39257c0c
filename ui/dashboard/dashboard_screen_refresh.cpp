// The dashboard's refresh cycle around its worker, and the clock line.

#include "ui/dashboard/dashboard_screen.h"

#include "core/clock.h"
#include "core/logging.h"
#include "ui/dashboard/dashboard_clock.h"
#include "ui/dashboard/dashboard_page.h"
#include "ui/dashboard/dashboard_widgets.h"
#include "ui/dashboard/dashboard_worker.h"

#include <QLabel>
#include <QTimer>

#include <exception>

// A return for a hidden tab or a page not built yet leaves the pending flag as it was.
void DashboardScreen::_refresh_dashboard_widgets() {
  if (!shown()) return;
  if (!page_()) return;
  // A worker can stop running while its queued signals still wait. A new one then takes its place
  // here, and the handlers drop what the old one still delivers.
  if (widgets._dashboard_worker && widgets._dashboard_worker->isRunning()) {
    widgets._dashboard_refresh_pending = true;
    return;
  }
  // Cleared because the run started here also serves any request left waiting while the dashboard
  // was hidden.
  widgets._dashboard_refresh_pending = false;
  // Made here, on the GUI thread: the worker copies what it reads now.
  auto* worker = new DashboardWorker(&app);
  // Set before start(), since each handler compares its own worker with this pointer.
  widgets._dashboard_worker = worker;
  // `this` as context object queues the call to the screen's thread, so the handlers may touch
  // widgets.
  connect(worker, &DashboardWorker::data_ready, this,
          [this, worker](const QVariantMap& snapshot) { _on_dashboard_data_ready(worker, snapshot); });
  connect(worker, &DashboardWorker::error, this,
          [this, worker](const QString& text) { _on_dashboard_worker_error(worker, text); });
  connect(worker, &QThread::finished, this, [this, worker] { _on_dashboard_worker_finished(worker); });
  // Also when the window has gone before the run ended, the worker does not stay behind.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

void DashboardScreen::_on_dashboard_data_ready(DashboardWorker* worker, const QVariantMap& snapshot) {
  if (worker != widgets._dashboard_worker.data()) return;
  DashboardPage* page = page_();
  if (!page) return;
  // Nothing thrown while drawing may leave a slot and reach Qt's event loop.
  try {
    page->render_dashboard_snapshot(snapshot);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Dashboard UI render failed: ") + QString::fromUtf8(e.what());
  } catch (...) {
    qCCritical(lc_config).noquote() << QStringLiteral("Dashboard UI render failed: unknown error");
  }
}

void DashboardScreen::_on_dashboard_worker_error(DashboardWorker* worker, const QString& text) {
  if (worker != widgets._dashboard_worker.data()) return;
  qCCritical(lc_config).noquote() << QStringLiteral("Dashboard background refresh error: ") + text;
}

void DashboardScreen::_on_dashboard_worker_finished(DashboardWorker* worker) {
  // Taken before the pointer is cleared; a superseded worker must neither clear its successor nor
  // start a re-run.
  const bool current = worker == widgets._dashboard_worker.data();
  if (current) widgets._dashboard_worker = nullptr;
  // `finished` comes from the thread's last steps; once they are done the object may go.
  worker->wait();
  // Qt accepts a repeated deleteLater, so this and the connected one delete the object once.
  worker->deleteLater();
  // If the dashboard is hidden now, the flag stays set and no run starts.
  if (current && widgets._dashboard_refresh_pending && shown()) {
    widgets._dashboard_refresh_pending = false;
    QTimer::singleShot(0, this, &DashboardScreen::_refresh_dashboard_widgets);
  }
}

void DashboardScreen::_update_dashboard_datetime() {
  // Null before the page is built and after the label is destroyed.
  QLabel* label = widgets.dashboard_date_label;
  if (!label) return;
  const QDateTime now = core::now();
  QString text;
  // Plain text keeps markup characters in the formatted clock from being read as rich text.
  label->setTextFormat(Qt::PlainText);
  try {
    text = dashboard_clock_format()(now);
  } catch (const std::exception&) {
    text = dashboard_clock_fallback_text(now);
  }
  label->setText(text);
}
