#pragma once

// The services page's refresh as the window runs it. The services widget and its type tabs name
// their refreshers as invokable methods (`_refresh_tabs`, `_refresh_customers`, `_load_data`) and
// their parts as members (`tabs`, `table`), so a page built elsewhere can stand in for them.

#include <QString>

#include <functional>

class QWidget;

namespace services_refresh {

// Runs one named refresher, catching and logging what it throws.
using GuardedCall = std::function<void(const QString& name, const std::function<void()>& call)>;

// With `definitions`, the services widget on `page` rebuilds its type tabs; otherwise each type tab
// reloads its customers and jobs. Then the shown type tab's table is repainted. A page without the
// services widget is left alone.
void refresh(QWidget* page, bool definitions, const GuardedCall& call, const std::function<void(QWidget*)>& repaint);

}  // namespace services_refresh
