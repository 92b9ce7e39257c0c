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
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace utils {
namespace {

struct BatchedFill {
  QPointer<QTableWidget> table;
  int total_rows = 0;
  int current_row = 0;
  std::function<void(int)> fill_row;
};

void log_row_failure(int row, const QString& text) {
  qCWarning(lc_config).noquote() << QStringLiteral("Tablo satır hatası (Index: ") + QString::number(row) +
                                        QStringLiteral("): ") + text;
}

void process_batch(const std::shared_ptr<BatchedFill>& fill) {
  // A destroyed table, or one refilled or cleared since, ends this fill.
  QTableWidget* table = fill->table.data();
  if (!table || table->rowCount() != fill->total_rows) return;
  const int end_row = std::min(fill->current_row + UtilityManager::BATCH_SIZE, fill->total_rows);
  table->setUpdatesEnabled(false);
  table->blockSignals(true);
  struct Restore {
    QPointer<QTableWidget> table;
    ~Restore() {
      if (!table) return;
      table->blockSignals(false);
      table->setUpdatesEnabled(true);
    }
  } restore{fill->table};
  for (int row = fill->current_row; row < end_row; ++row) {
    try {
      fill->fill_row(row);
    } catch (const std::exception& e) {
      log_row_failure(row, QString::fromUtf8(e.what()));
    } catch (...) {
      log_row_failure(row, QStringLiteral("unknown error"));
    }
  }
  fill->current_row = end_row;
  if (fill->current_row < fill->total_rows) QTimer::singleShot(0, [fill] { process_batch(fill); });
}

}  // namespace

UtilityManager::UtilityManager(AppServices& app, ToolsWidgets& tools_widgets)
    : app(app), tools_widgets(tools_widgets), currency_manager(app.currency_manager) {}

void UtilityManager::_start_batched_fill(QTableWidget* table, int total_rows, std::function<void(int)> fill_row) {
  table->setRowCount(0);
  table->setRowCount(total_rows);
  if (total_rows == 0) return;
  auto fill = std::make_shared<BatchedFill>();
  fill->table = table;
  fill->total_rows = total_rows;
  fill->fill_row = std::move(fill_row);
  process_batch(fill);
}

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
  try {
    rate = currency_manager->require_exchange_rate(from_currency, to_currency);
  } catch (const core::ValidationError& e) {
    prompts::warning(app.dialog_parent(), app.lang[QStringLiteral("warning")], QString::fromUtf8(e.what()));
    return;
  }
  const double converted = *amount * rate;
  tools_widgets.result_label->setText(currency_manager->format_currency(converted, to_currency));
  app._show_status_message(core::format_number(*amount) + QLatin1Char(' ') + from_currency + QStringLiteral(" = ") +
                               core::format_number(converted) + QLatin1Char(' ') + to_currency,
                           5000);
}

}  // namespace utils
