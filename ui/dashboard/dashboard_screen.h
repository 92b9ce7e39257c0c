#pragma once

// The dashboard screen: its page, the refresh cycle around its worker and the clock line. The
// object is a child of the window and watches the money tables on the refresh bus itself; the
// window's dashboard members forward to it.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class AppServices;
class WindowRequests;
class DashboardPage;
class DashboardWorker;
class QWidget;
struct DashboardWidgets;

class DashboardScreen : public QObject {
  Q_OBJECT

 public:
  // `page` gives the page the dashboard is drawn on, nullptr before it is built.
  DashboardScreen(AppServices& app, WindowRequests& requests, DashboardWidgets& widgets, std::function<DashboardPage*()> page,
                  QObject* parent);

  AppServices& app;
  WindowRequests& requests;
  DashboardWidgets& widgets;

  // Builds the page `page` gives; its first figures are read on the next pass of the event loop.
  QWidget* build_page();
  // Whether the dashboard is the main tab shown now.
  bool shown();
  void _refresh_dashboard_if_visible();
  // One dashboard worker at a time on the shown dashboard; a request while it runs becomes one
  // re-run after it ends; results of a superseded worker are dropped.
  void _refresh_dashboard_widgets();
  void _on_dashboard_data_ready(DashboardWorker* worker, const QVariantMap& snapshot);
  void _on_dashboard_worker_error(DashboardWorker* worker, const QString& text);
  void _on_dashboard_worker_finished(DashboardWorker* worker);
  void _update_dashboard_datetime();

 private:
  std::function<DashboardPage*()> page_;
};
