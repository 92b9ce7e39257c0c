// The dashboard screen's watch on the refresh bus and its page.

#include "ui/dashboard/dashboard_screen.h"

#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/context/refresh_bus.h"
#include "ui/dashboard/dashboard_page.h"

#include <QTimer>

#include <utility>

DashboardScreen::DashboardScreen(AppServices& app_in, WindowRequests& requests_in, DashboardWidgets& widgets_in,
                                 std::function<DashboardPage*()> page, QObject* parent)
    : QObject(parent), app(app_in), requests(requests_in), widgets(widgets_in), page_(std::move(page)) {
  setObjectName(QStringLiteral("dashboard_screen"));
  // The dashboard follows the writers' own calls (the area refreshes, transaction_complete) and the
  // tab change only: its worker reads every account.
  app.refresh_bus->watch(this, QStringLiteral("dashboard"),
                         {QStringLiteral("financial_transactions"), QStringLiteral("financial_accounts")},
                         [this] { _refresh_dashboard_if_visible(); }, &RefreshBus::never_on_commit);
}

QWidget* DashboardScreen::build_page() {
  QWidget* page = page_()->build_dashboard_page(widgets);
  // The window always has its background refresh, so nothing is read while the page is built.
  QTimer::singleShot(0, this, [this] { _refresh_dashboard_widgets(); });
  return page;
}

bool DashboardScreen::shown() { return requests._page_shown(QStringLiteral("dashboard_tab_widget")); }

void DashboardScreen::_refresh_dashboard_if_visible() {
  if (!shown()) return;
  app._safe_ui_call(QStringLiteral("_refresh_dashboard_widgets"), &DashboardScreen::_refresh_dashboard_widgets, this);
}
