#pragma once

// The window's own frame: the main tab widget with its pages, the sidebar, the menu bar of the
// "Üst 2"/"Alt 2" layouts and, from DashboardWidgets, the dashboard's date and logo. The window
// inherits it: each member keeps its name on the window.

#include "ui/dashboard/dashboard_widgets.h"

#include <QList>
#include <QPointer>
#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

struct ShellWidgets : DashboardWidgets {
  QBoxLayout* main_layout = nullptr;
  QWidget* sidebar_container = nullptr;
  QVBoxLayout* sidebar_layout = nullptr;
  QTabWidget* tabs = nullptr;
  // Main tab pages, each under both of its names.
  QPointer<QWidget> dashboard_tab_widget;
  QPointer<QWidget> shopping_tab_widget, trading_tab_widget;
  QPointer<QWidget> finance_tab_widget, cash_tab_widget;
  QPointer<QWidget> stocks_tab_widget;
  QPointer<QWidget> contacts_tab_widget, customers_tab_widget;
  QPointer<QWidget> services_tab_widget, repair_tab_widget;
  QPointer<QWidget> tools_tab_widget;
  // The menu bar with its label and main-tab buttons (filled by the interface builder).
  QPointer<QWidget> mac_menu_bar_widget;
  QPointer<QLabel> mac_current_screen_label;
  QList<QPointer<QPushButton>> mac_menu_buttons;
  QString mac_btn_style;
};
