#pragma once

// The dashboard's parts that live as long as the window: its page's clock and logo labels and its
// background read. The window's frame inherits it (ShellWidgets), so `window->dashboard_date_label`
// and the dashboard screen's are the same one.

#include <QPointer>

class DashboardWorker;
class QLabel;

struct DashboardWidgets {
  QPointer<QLabel> dashboard_date_label;
  QPointer<QLabel> dashboard_logo_label;
  // The read under way, one at a time; a request while it runs becomes one re-run after it.
  QPointer<DashboardWorker> _dashboard_worker;
  bool _dashboard_refresh_pending = false;
};
