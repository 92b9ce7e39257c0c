// The shop's own side of an exchange entered on a customer's account: money leaves or enters a
// cash or card account, gold leaves or enters a depot. Everything runs on the caller's cursor and
// no account row is locked: balances are not checked for an exchange.

#include "core/config.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/records/records_money.h"
#include "core/records/records_stock.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <QDate>

namespace crm {

using namespace quick;

namespace {

// One side's destination: a depot name for the role "depot", a transaction manager for "cash" or
// "card"; neither for anything else.
struct ResolvedAccount {
  std::optional<QString> depot;
  cash::FinancialTransactionManager* manager = nullptr;
  QString role;
};

ResolvedAccount resolve_account_and_manager(const QuickEntryServices& services, const QVariant& account_data) {
  const auto pair = pair_of(account_data);
  if (!pair) return {};
  const QString role = pair->first.trimmed().toLower();
  if (role == QLatin1String("cash")) return {std::nullopt, services.cash_managers.value(pair->second), role};
  if (role == QLatin1String("card")) return {std::nullopt, services.card_managers.value(pair->second), role};
  if (role == QLatin1String("depot")) return {pair->second, nullptr, role};
  return {std::nullopt, nullptr, role};
}

// A plain number: absent or empty counts 0; anything else that is no number stops the exchange.
double plain_amount(const QVariantMap& data, const QString& key) {
  const QVariant value = data.value(key);
  if (value.isNull()) return 0.0;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return 0.0;
  bool ok = false;
  const double number = value.typeId() == QMetaType::QString ? text.toDouble(&ok) : value.toDouble(&ok);
  if (!ok) throw core::ValidationError(QStringLiteral("Geçersiz sayı: ") + text);
  return number;
}

void write_money_leg(const QuickEntryServices& services, cash::FinancialTransactionManager& manager,
                     const char* transaction_type, const char* label, double amount, const QString& currency,
                     const QString& date, const QString& description, const QString& exchange_id,
                     core::Cursor& cursor) {
  manager.add_item(core::db::FinancialTransaction{.transaction_date = date,
                                                  .transaction_type = QLatin1String(transaction_type),
                                                  .original_amount = amount,
                                                  .currency = currency,
                                                  .base_amount = to_base(services, amount, currency),
                                                  .description = description + QStringLiteral(" (") +
                                                                 QString::fromUtf8(label) + QStringLiteral(": ") +
                                                                 core::format_number(amount) + QLatin1Char(' ') +
                                                                 currency + QLatin1Char(')'),
                                                  .related_id = exchange_id},
                   &cursor);
}

bool has_definition(stock::ProductDefinitionManager* definitions, const QString& name) {
  return definitions && definitions->find_by_attribute(QStringLiteral("product_name"), name).has_value();
}

}  // namespace

void execute_exchange_legs(const QuickEntryServices& services, const QVariantMap& data, core::Cursor& cursor) {
  const QString out_type = text_of(data.value(QStringLiteral("out_type"))).trimmed();
  const QString in_type = text_of(data.value(QStringLiteral("in_type"))).trimmed();
  const double out_amount = plain_amount(data, QStringLiteral("out_amount"));
  const double in_amount = plain_amount(data, QStringLiteral("in_amount"));
  plain_amount(data, QStringLiteral("out_gram"));
  const double in_gram = plain_amount(data, QStringLiteral("in_gram"));
  check_two_sides(out_type, out_amount, in_type, in_amount);

  const ResolvedAccount out_account = resolve_account_and_manager(services, data.value(QStringLiteral("out_account")));
  const ResolvedAccount in_account = resolve_account_and_manager(services, data.value(QStringLiteral("in_account")));
  QString date = text_of(data.value(QStringLiteral("date")));
  if (date.isEmpty()) date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  QString description = text_of(data.value(QStringLiteral("description"))).trimmed();
  if (description.isEmpty()) description = QStringLiteral("Çeviri");
  const QString exchange_id = core::new_uuid();
  const QStringList& currencies = core::SUPPORTED_CURRENCIES();

  if (currencies.contains(out_type)) {
    if (out_account.manager) {
      write_money_leg(services, *out_account.manager, "Expense", "Çıkan", out_amount, out_type, date, description,
                      exchange_id, cursor);
    } else {
      qCInfo(lc_crm).noquote() << "Exchange source currency leg skipped (no cash/card account selected).";
    }
  } else if (out_account.role == QLatin1String("depot") && out_account.depot && !out_account.depot->isEmpty()) {
    stock::StockManager* stock_mgr = services.stock_manager;
    if (has_definition(services.ziynet_manager, out_type)) stock_mgr = services.ziynet_stock_manager;
    else if (has_definition(services.scrap_manager, out_type)) stock_mgr = services.scrap_stock_manager;
    stock::remove_stock_or_raise(need(stock_mgr, "stock_manager"), out_type, out_amount, *out_account.depot, cursor);
  } else {
    qCWarning(lc_crm).noquote() << "Exchange source stock leg skipped (no depot selected).";
  }

  if (currencies.contains(in_type)) {
    if (in_account.manager) {
      write_money_leg(services, *in_account.manager, "Income", "Giren", in_amount, in_type, date, description,
                      exchange_id, cursor);
    } else {
      qCInfo(lc_crm).noquote() << "Exchange destination currency leg skipped (no cash/card account selected).";
    }
    return;
  }
  if (in_account.role != QLatin1String("depot") || !in_account.depot || in_account.depot->isEmpty()) {
    qCWarning(lc_crm).noquote() << "Exchange destination stock leg skipped (no depot selected).";
    return;
  }
  const std::pair<stock::ProductDefinitionManager*, stock::StockManager*> kinds[] = {
      {services.product_manager, services.stock_manager},
      {services.ziynet_manager, services.ziynet_stock_manager},
      {services.scrap_manager, services.scrap_stock_manager},
  };
  for (const auto& [definitions, stock_mgr] : kinds) {
    if (!definitions) continue;
    const std::optional<core::db::ProductDefinition> definition =
        definitions->find_by_attribute(QStringLiteral("product_name"), in_type);
    if (!definition) continue;
    stock::StockManager& target = need(stock_mgr, "stock_manager");
    const double price = to_base(services, definition->default_purchase_price, definition->purchase_currency);
    if (in_gram > 0) {
      // The row mapping would store a row of an unknown depot without any depot.
      if (!target.depot_manager.get_id_by_name(*in_account.depot))
        throw core::ValidationError(QStringLiteral("Depo bulunamadı: ") + *in_account.depot);
      core::db::StockItem item{.item_type = in_type, .quantity = in_amount, .depot_name = *in_account.depot};
      item.purchase_price_base = price;
      item.quantity_gr = in_gram;
      target.add_item(item, &cursor);
      return;
    }
    target.add_or_update_stock(in_type, in_amount, price, *in_account.depot, &cursor);
    return;
  }
}

}  // namespace crm
