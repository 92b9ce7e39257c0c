// The exchange page's rates table: three currencies and six gold items from the rates feed, in the
// display currency. The feed's prices are in TRY; another display currency divides them by its own
// buy price. The fetch runs off the GUI thread and the table fills when it answers; a failed fetch
// leaves the table and its stamp as they were.

#include "ui/money/finance_manager.h"

#include "core/config.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/rates_refresh.h"
#include "ui/money/money_widgets.h"
#include "ui/context/app_services.h"

#include <QDateTime>
#include <QLabel>
#include <QTableWidget>

namespace cash {

namespace {

struct RateRow {
  const char* key;
  const char* shown_name;
};

constexpr RateRow kRateRows[] = {
    {"USD", "USD"},
    {"EUR", "EUR"},
    {"GBP", "GBP"},
    {"gram-altin", "Gram Altin"},
    {"ceyrek-altin", "Ceyrek Altin"},
    {"yarim-altin", "Yarim Altin"},
    {"tam-altin", "Tam Altin"},
    {"cumhuriyet-altini", "Cumhuriyet Altini"},
    {"22-ayar-bilezik", "22 Ayar Bilezik"},
};

// The display currency's own price in TRY: its buy price, else its sell price, else 1.
double target_rate(const RatesDocument& document, const QString& target) {
  if (target == QLatin1String("TRY")) return 1.0;
  const auto it = document.find(target.toStdString());
  if (it == document.end() || !it->is_object() || it->empty()) return 1.0;
  const auto [buy, sell] = CurrencyManager::_extract_buy_sell(*it);
  if (buy != 0.0) return buy;
  if (sell != 0.0) return sell;
  return 1.0;
}

}  // namespace

void FinanceManager::_update_exchange_rates_display() {
  AppServices& w = main_app;
  MoneyWidgets& m = money_widgets;
  if (!currency_manager || !m.rates_table || !m.rates_last_updated_label) return;
  w._show_status_message(w.lang[QStringLiteral("updating_rates")]);
  // The fetch belongs to the table: a page closed or rebuilt meanwhile never hears its answer.
  QTableWidget* table = m.rates_table;
  auto* refresh = table->findChild<RatesRefresh*>(QString(), Qt::FindDirectChildrenOnly);
  if (!refresh) {
    refresh = new RatesRefresh(table);
    QObject::connect(refresh, &RatesRefresh::finished, table, [this, table](bool fetched) {
      if (money_widgets.rates_table == table) _show_exchange_rates(fetched);
    });
  }
  refresh->start(*currency_manager);
}

void FinanceManager::_show_exchange_rates(bool fetched) {
  AppServices& w = main_app;
  MoneyWidgets& m = money_widgets;
  if (!currency_manager || !m.rates_table || !m.rates_last_updated_label) return;
  if (!fetched) {
    w._show_status_message(w.lang[QStringLiteral("rates_update_failed")], 5000);
    return;
  }
  QTableWidget* table = m.rates_table;
  table->setRowCount(0);
  const std::shared_ptr<const RatesDocument> document = currency_manager->rates_cache();
  const QString target = w.display_currency;
  const double divisor = document->is_object() ? target_rate(*document, target) : 1.0;
  table->setHorizontalHeaderLabels({w.lang.get(QStringLiteral("unit_col"), QStringLiteral("Unit")) +
                                        QStringLiteral(" (") + target + QLatin1Char(')'),
                                    w.lang.get(QStringLiteral("buy_rate"), QStringLiteral("Buy")),
                                    w.lang.get(QStringLiteral("sell_rate"), QStringLiteral("Sell"))});
  for (const RateRow& row : kRateRows) {
    const QString key = QString::fromLatin1(row.key);
    if (key == target || !document->is_object()) continue;
    const auto it = document->find(row.key);
    if (it == document->end() || !it->is_object()) continue;
    const auto [buy, sell] = CurrencyManager::_extract_buy_sell(*it);
    const int r = table->rowCount();
    table->insertRow(r);
    table->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(row.shown_name)));
    table->setItem(r, 1, new QTableWidgetItem(core::format_number(buy / divisor)));
    table->setItem(r, 2, new QTableWidgetItem(core::format_number(sell / divisor)));
  }
  m.rates_last_updated_label->setText(w.lang.get(QStringLiteral("last_update"), QStringLiteral("Last Update")) +
                                      QStringLiteral(": ") +
                                      QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
  w._show_status_message(w.lang[QStringLiteral("rates_updated")], 3000);
}

}  // namespace cash
