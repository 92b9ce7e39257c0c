// The stock bundle's value report: the fixed-width text of one stock type into its report page.

#include <QTextEdit>

#include "modules/cash/currency_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_report_text.h"
#include "ui/stock/stock_bundle_screen.h"
#include "ui/context/app_services.h"

void StockBundleScreen::_generate_stock_report_text(const QString& stock_type) {
  stock::StockManager* stock = app._get_stock_manager(stock_type);
  QTextEdit* display = AppServices::registry_widget<QTextEdit>(pages.value(stock_type), QStringLiteral("report_display"));
  // pages.value gives an empty record for a type with no page, so the lookup finds no display and
  // the call ends without a status message.
  if (!stock || !display) return;
  const cash::CurrencyManager* currency = app.currency_manager;
  const QString target = app.display_currency;
  // The whole text is built from all the type's rows before the display is touched, so an
  // exception here leaves the previous report on screen. Amounts arrive in the base currency and
  // are converted by the callback.
  const QString text = stock::stock_report_text(stock->get_all(), app.base_currency, app.display_currency,
                                                [currency, &target](double amount) {
                                                  return currency->_convert_to_display_currency(amount, target);
                                                });
  display->setPlainText(text);
  app._show_status_message(stock_type + QStringLiteral(" stock report generated."));
}
