#pragma once

// The services page: one tab per service type of the open profile, each a job page of its own,
// and the buttons that define a new type or delete the current one with all of its jobs.

#include <QWidget>

#include <memory>

class QTabWidget;
class AppServices;
class WindowRequests;

namespace services {
class ServiceManager;
}

class ServicesWidget : public QWidget {
  Q_OBJECT
  // The window's services refresh finds the page by this member and `_refresh_tabs`.
  Q_PROPERTY(QObject* tabs READ tabs_object)

 public:
  ServicesWidget(AppServices& main_app, WindowRequests& requests);
  ~ServicesWidget() override;

  AppServices& main_app;
  WindowRequests& requests;
  // The page's own store over the window's data manager.
  std::unique_ptr<services::ServiceManager> manager;
  QTabWidget* tabs = nullptr;

  QObject* tabs_object() const;

  void _init_ui();
  // Fresh pages from the store; the current index is kept when it still exists, else the first.
  Q_INVOKABLE void _refresh_tabs();
  void _add_service_type();
  void _delete_current_service_type();

 private:
  // A user action: a refusal or failure is logged and shown in a "Hata" box, and the page shows
  // the store's state afterwards.
  void _run_action(const char* name, void (ServicesWidget::*action)());
};
