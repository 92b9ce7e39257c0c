// The window's side of the dashboard screen: it is made right after the refresh bus, its page is
// built on the interface builder, and the window's dashboard members hand on to it.

#include "ui/window/main_window.h"

#include "ui/dashboard/dashboard_screen.h"
#include "ui/window/ui_builder.h"

void ZivazezEdovaRaz::_create_dashboard_screen() {
  dashboard_screen =
      new DashboardScreen(*this, *this, *this, [this]() -> DashboardPage* { return dashboard_ui_helper; }, this);
}

QWidget* InterfaceBuilder::create_dashboard_tab() {
  main_app.dashboard_ui_helper = this;
  return main_app.dashboard_screen->build_page();
}

bool ZivazezEdovaRaz::_dashboard_shown() const { return dashboard_screen->shown(); }

void ZivazezEdovaRaz::_refresh_dashboard_if_visible() { dashboard_screen->_refresh_dashboard_if_visible(); }

void ZivazezEdovaRaz::_refresh_dashboard_widgets() { dashboard_screen->_refresh_dashboard_widgets(); }

void ZivazezEdovaRaz::_on_dashboard_data_ready(DashboardWorker* worker, const QVariantMap& snapshot) {
  dashboard_screen->_on_dashboard_data_ready(worker, snapshot);
}

void ZivazezEdovaRaz::_on_dashboard_worker_error(DashboardWorker* worker, const QString& text) {
  dashboard_screen->_on_dashboard_worker_error(worker, text);
}

// Kept: a documented entry point, no caller yet.
void ZivazezEdovaRaz::_on_dashboard_worker_finished(DashboardWorker* worker) {
  dashboard_screen->_on_dashboard_worker_finished(worker);
}

void ZivazezEdovaRaz::_update_dashboard_datetime() { dashboard_screen->_update_dashboard_datetime(); }
