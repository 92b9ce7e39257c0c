// The profit and loss report. It comes with its own screen work; until then choosing it shows
// nothing.

#include "ui/reports/report_manager.h"

namespace reports {

void ReportManager::_generate_profit_loss_report() {}

}  // namespace reports
