// The customer statement report. It comes with its own screen work; until then choosing it shows
// nothing.

#include "ui/reports/report_manager.h"

namespace reports {

void ReportManager::_generate_customer_statement_report() {}

}  // namespace reports
