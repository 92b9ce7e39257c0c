// The general report's mode, run and panels. They come with their own screen work; until then the
// standard results stay on show and choosing the general report shows nothing.

#include "ui/reports/report_manager.h"

namespace reports {

void ReportManager::_set_report_display_mode(bool is_general) { Q_UNUSED(is_general); }
void ReportManager::_refresh_general_report_filter_sources() {}
void ReportManager::_generate_general_report() {}
void ReportManager::_update_general_report_accounts_panel() {}
void ReportManager::_update_general_report_depot_panel() {}

}  // namespace reports
