// The product, scrap and coin stock reports. They come with their own screen work; until then
// choosing one shows nothing.

#include "ui/reports/report_manager.h"

namespace reports {

void ReportManager::_generate_stock_report(const QString& stock_type) { Q_UNUSED(stock_type); }

}  // namespace reports
