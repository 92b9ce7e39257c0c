/*
 * Binds the utility tools to the application context and carries out the currency conversion. A
 * conversion passes four checks in order (widgets built, amount read, both currencies chosen, rate
 * found) and leaves at the first that fails, with the result label untouched. After them a single
 * product feeds both the label and the status bar.
 */
#include "ui/tools/utility_manager.h"

#include "core/config.h"
#include "core/logging.h"
#include "modules/cash/currency_manager.h"
#include "modules/prompts.h"
#include "ui/tools/tools_widgets.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace utils {

UtilityManager::UtilityManager(AppServices& app, ToolsWidgets& tools_widgets)
    : app(app), tools_widgets(tools_widgets), currency_manager(app.currency_manager) {}

void UtilityManager::convert_currency() {
  if (!tools_widgets.amount_entry || !tools_widgets.from_currency_combo || !tools_widgets.to_currency_combo ||
      !tools_widgets.result_label)
    return;
  const std::optional<double> amount =
      app.get_float_from_entry(tools_widgets.amount_entry, app.lang[QStringLiteral("amount")], true);
  if (!amount) return;
  const QString from_currency = tools_widgets.from_currency_combo->currentText();
  const QString to_currency = tools_widgets.to_currency_combo->currentText();
  if (from_currency.isEmpty() || to_currency.isEmpty()) {
    prompts::warning(app.dialog_parent(), app.lang[QStringLiteral("warning")],
                     app.lang[QStringLiteral("select_currencies")]);
    return;
  }
  // An unknown rate is never read as 1: the amount would show as if converted.
  double rate = 0.0;
  // Only a ValidationError turns into a warning and ends the conversion here; an exception of
  // another type passes on to the caller.
  try {
    rate = currency_manager->require_exchange_rate(from_currency, to_currency);
  } catch (const core::ValidationError& e) {
    prompts::warning(app.dialog_parent(), app.lang[QStringLiteral("warning")], QString::fromUtf8(e.what()));
    return;
  }
  // The rate is units of to_currency for one unit of from_currency: an amount of 100 at a rate of
  // 0.5 gives 50.
  const double converted = *amount * rate;
  tools_widgets.result_label->setText(currency_manager->format_currency(converted, to_currency));
  app._show_status_message(core::format_number(*amount) + QLatin1Char(' ') + from_currency + QStringLiteral(" = ") +
                               core::format_number(converted) + QLatin1Char(' ') + to_currency,
                           5000);
}

}  // namespace utils
