// The window's side of the reports tab: the interface builder's members hand on to the reports
// controller and the summary card rules.

#include "ui/window/main_window.h"

#include "ui/reports/report_manager.h"
#include "ui/reports/summary_card.h"
#include "ui/window/ui_builder.h"

QFrame* InterfaceBuilder::create_summary_card() {
  return reports::make_summary_card(reports::summary_card_colour(*main_app.settings_manager, main_app.all_themes));
}

QWidget* InterfaceBuilder::create_report_tab() { return main_app.report_manager->build_page(); }
