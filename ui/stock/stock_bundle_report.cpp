// The stock bundle's value report: the fixed-width text of one stock type into its report page.

#include <QTextEdit>

#include "modules/cash/currency_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_report_text.h"
#include "ui/stock/stock_bundle.h"
#include "ui/window/main_window.h"

namespace stock_bundle {

void _generate_stock_report_text(ZivazezEdovaRaz& w, const QString& stock_type) {
  stock::StockManager* stock = w._get_stock_manager(stock_type);
  QTextEdit* display = ZivazezEdovaRaz::registry_widget<QTextEdit>(w.stock_widgets.value(stock_type), QStringLiteral("report_display"));
  if (!stock || !display) return;
  const cash::CurrencyManager* currency = w.currency_manager;
  const QString target = w.display_currency;
  const QString text = stock::stock_report_text(stock->get_all(), w.base_currency, w.display_currency,
                                                [currency, &target](double amount) {
                                                  return currency->_convert_to_display_currency(amount, target);
                                                });
  display->setPlainText(text);
  w._show_status_message(stock_type + QStringLiteral(" stock report generated."));
}

}  // namespace stock_bundle
