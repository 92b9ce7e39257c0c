#pragma once

// The parts of a main window that a test drives, reached without the window's class: its context,
// its QMainWindow, the interface builder, each screen's widgets, each screen object and each
// controller. Only window_parts.cpp includes the window's header, so a change to the window
// rebuilds the tests of the window, not the tests of every screen.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class DashboardWorker;
class QSignalSpy;
class QTimer;
class ZivazezEdovaRaz;

namespace testsupport {

struct WindowDeleter {
  void operator()(ZivazezEdovaRaz* window) const;
};
using OwnedWindow = std::unique_ptr<ZivazezEdovaRaz, WindowDeleter>;

// A new window on `profile_name` as the start-up makes it; nothing is caught.
OwnedWindow make_window(const QString& profile_file_path, const QString& profile_name,
                        const std::optional<QVariantMap>& user = std::nullopt);

// The window as one of its parts: AppServices, WindowRequests, QMainWindow, InterfaceBuilder, a
// widget struct (MoneyWidgets, ...), a screen object (MoneyScreen, ...) or a controller
// (cash::FinanceManager, ...). A screen object or controller the window has not made is a failed
// test, not a crash.
template <class Part>
Part& part(ZivazezEdovaRaz& window);
template <class Part>
const Part& part(const ZivazezEdovaRaz& window) {
  return part<Part>(const_cast<ZivazezEdovaRaz&>(window));
}

// Per stock type, the widgets of the window's stock and counter pages.
QHash<QString, QVariantMap>& stock_widgets(ZivazezEdovaRaz& window);

// The window's own navigation and category rebuilds, for tests that reach a page as the user does.
void open_stocks_subtab(ZivazezEdovaRaz& window, const QString& object_name);
void open_depots_tab(ZivazezEdovaRaz& window);
void safe_navigate_to_tab(ZivazezEdovaRaz& window, const QString& widget_attr_name);
void navigate_to_item(ZivazezEdovaRaz& window, const QVariantMap& data);
void rebuild_shopping_category_tab(ZivazezEdovaRaz& window);
void rebuild_customer_category_tab(ZivazezEdovaRaz& window);

// The dashboard's background read while one runs, and the timer that starts the next.
QPointer<DashboardWorker>& dashboard_worker(ZivazezEdovaRaz& window);
QTimer* dashboard_data_timer(ZivazezEdovaRaz& window);

// A spy on the window's data_changed(key, payload) signal.
std::unique_ptr<QSignalSpy> data_changed_spy(ZivazezEdovaRaz& window);

}  // namespace testsupport
