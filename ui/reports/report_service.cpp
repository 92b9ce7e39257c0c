// The service report. It comes with its own screen work; until then choosing it shows nothing.

#include "ui/reports/report_manager.h"

namespace reports {

void ReportManager::_generate_service_report() {}

}  // namespace reports
