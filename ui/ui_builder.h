#pragma once

// Builds the window's pages. This version gives the dashboard and every category an empty page
// (each category an empty sub-tab widget, registered on the window under its page names), an
// empty sidebar and an empty menu bar; the screens fill them as they come.

#include <QVariantList>

class QScrollArea;
class QTabWidget;
class QWidget;
class ZivazezEdovaRaz;

class InterfaceBuilder {
 public:
  explicit InterfaceBuilder(ZivazezEdovaRaz& app);

  QWidget* create_dashboard_tab();
  QWidget* build_shopping_category();
  QWidget* build_finance_category();
  QWidget* build_stock_category();
  QWidget* build_customer_category();
  QWidget* build_services_category();
  QWidget* build_tools_category();
  QWidget* create_ai_tab();
  QWidget* build_settings_category();

  // One map per sidebar button: "tab_index", "text", "icon".
  QVariantList get_main_tabs_config();
  // A scroll area whose content widget holds one checkable button per entry, each carrying its
  // "tab_index" property.
  QScrollArea* create_sidebar_widget(const QVariantList& buttons_config);
  QWidget* create_mac_style_menubar();

 private:
  ZivazezEdovaRaz& app_;
};
