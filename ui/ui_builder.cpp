/*
 * Creates the window's top-level pages and its sidebar. Each category method gets a named, empty
 * tab widget from category_page, and all but the settings one also store it in the window's
 * members, through which other code can reach it and add sub-tabs. The widgets are returned
 * without a parent, so the caller has to place them in the window or delete them. Calling a
 * category method again makes a new page and points the members at that one.
 */
#include "ui/ui_builder.h"

#include "ui/main_window.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QTabWidget* category_page(const char* object_name) {
  auto* page = new QTabWidget;
  page->setObjectName(QString::fromLatin1(object_name));
  return page;
}

}  // namespace

InterfaceBuilder::InterfaceBuilder(ZivazezEdovaRaz& app) : app_(app) {}

QWidget* InterfaceBuilder::create_dashboard_tab() { return new QWidget; }

QWidget* InterfaceBuilder::build_shopping_category() {
  QTabWidget* page = category_page("shopping_category");
  // Both members point to the same widget, so a sub-tab added through one is also seen through the
  // other. The finance, customer and services pages are shared in the same way.
  app_.shopping_tab_widget = page;
  app_.trading_tab_widget = page;
  return page;
}

QWidget* InterfaceBuilder::build_finance_category() {
  QTabWidget* page = category_page("finance_category");
  app_.finance_tab_widget = page;
  app_.cash_tab_widget = page;
  return page;
}

QWidget* InterfaceBuilder::build_stock_category() {
  QTabWidget* page = category_page("stock_category");
  app_.stocks_tab_widget = page;
  return page;
}

QWidget* InterfaceBuilder::build_customer_category() {
  QTabWidget* page = category_page("customer_category");
  app_.contacts_tab_widget = page;
  app_.customers_tab_widget = page;
  return page;
}

QWidget* InterfaceBuilder::build_services_category() {
  QTabWidget* page = category_page("services_category");
  app_.services_tab_widget = page;
  app_.repair_tab_widget = page;
  return page;
}

QWidget* InterfaceBuilder::build_tools_category() {
  QTabWidget* page = category_page("tools_category");
  app_.tools_tab_widget = page;
  return page;
}

QWidget* InterfaceBuilder::create_ai_tab() { return new QWidget; }

QWidget* InterfaceBuilder::build_settings_category() { return category_page("settings_category"); }

QVariantList InterfaceBuilder::get_main_tabs_config() { return {}; }

QScrollArea* InterfaceBuilder::create_sidebar_widget(const QVariantList& buttons_config) {
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  for (const QVariant& entry : buttons_config) {
    const QVariantMap config = entry.toMap();
    auto* button = new QPushButton(config.value(QStringLiteral("text")).toString(), content);
    button->setCheckable(true);
    // An entry without "tab_index" leaves the property unset. Reading it unconditionally would
    // give 0, which could not be told from a real first tab.
    if (config.contains(QStringLiteral("tab_index")))
      button->setProperty("tab_index", config.value(QStringLiteral("tab_index")).toInt());
    layout->addWidget(button);
  }
  // The stretch comes last and takes the spare height, which keeps the buttons together at the
  // top.
  layout->addStretch(1);
  area->setWidget(content);
  return area;
}

QWidget* InterfaceBuilder::create_mac_style_menubar() { return new QWidget; }
