// The window's side of the tools screen: it is made with the window, the tools pages' builders
// hand the pages to it, its requests are answered by the window's navigation, and the window's
// agenda members hand on to it, so every caller of the window finds them where they were.

#include "ui/window/main_window.h"

#include "ui/tools/tools_screen.h"
#include "ui/window/ui_builder.h"
#include "ui/tools/utility_manager.h"

#include <QTabWidget>

void ZivazezEdovaRaz::_create_tools_screen() {
  tools_screen = new ToolsScreen(*this, *this, *this, this);
  connect(tools_screen, &ToolsScreen::item_navigation_requested, this,
          [this](const QVariantMap& data) { navigate_to_item(data); });
  if (!utility_manager) return;
  utility_manager->locate_screen = [this](const QString& page) -> std::pair<int, QVariant> {
    if (!tabs) return {-1, QVariant()};
    if (page == QLatin1String("dashboard"))
      return {dashboard_tab_widget ? tabs->indexOf(dashboard_tab_widget) : -1, QVariant()};
    if (page == QLatin1String("settings"))
      return {settings_category_widget ? tabs->indexOf(settings_category_widget) : -1, QVariant()};
    for (int i = 0; i < tabs->count(); ++i) {
      QTabWidget* sub_tabs = _resolve_sub_tab_widget(tabs->widget(i));
      if (!sub_tabs) continue;
      for (int j = 0; j < sub_tabs->count(); ++j) {
        const QWidget* candidate = sub_tabs->widget(j);
        if (candidate && candidate->objectName() == page) return {i, j};
      }
    }
    return {-1, QVariant()};
  };
}

QWidget* InterfaceBuilder::create_agenda_tab() { return main_app.tools_screen->build_agenda_page(); }

QWidget* InterfaceBuilder::create_calculator_tab() { return main_app.tools_screen->build_calculator_page(); }

QWidget* InterfaceBuilder::create_search_tab() { return main_app.tools_screen->build_search_page(); }

void ZivazezEdovaRaz::_save_calendar_note() { tools_screen->_save_calendar_note(); }

void ZivazezEdovaRaz::_delete_calendar_note() { tools_screen->_delete_calendar_note(); }

void ZivazezEdovaRaz::_update_calendar_markers(std::optional<int> year, std::optional<int> month) {
  tools_screen->_update_calendar_markers(year, month);
}

void ZivazezEdovaRaz::_apply_font_family() { tools_screen->_apply_font_family(); }

void ZivazezEdovaRaz::_apply_font_size() { tools_screen->_apply_font_size(); }

void ZivazezEdovaRaz::_apply_font_color() { tools_screen->_apply_font_color(); }

void ZivazezEdovaRaz::_apply_bold_style() { tools_screen->_apply_bold_style(); }
