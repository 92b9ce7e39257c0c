/*
 * Posts one receivable or payable as a single transaction. Values that need no lock, such as the
 * goods price from the product definition, are worked out first; the transaction then branches
 * into a money movement or a stock change, and both branches meet again at the debt record and the
 * ledger line. One debt id, made up front, ties the money movement and the ledger line to the
 * debt. A refusal is thrown from inside the transaction, ahead of the write it guards.
 */
#include "modules/crm/legacy/debt_entry_posting.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/database/db_adapters.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/cash/account_managers.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/cash/postings.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/quick_entry.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <optional>

namespace crm::legacy {
namespace {

// Without a currency manager the amount is taken to be in the base currency already and passes
// through unchanged, so 100 stays 100 whatever its code.
double base_amount(const cash::CurrencyManager* currency, double amount, const QString& code) {
  return currency ? currency->_convert_to_base_currency(amount, code) : amount;
}

// The depot's quantity of the product, its rows locked until the posting ends.
double locked_quantity(stock::StockManager& stock, const QString& product, const QString& depot,
                       core::Cursor& cursor) {
  const std::optional<QString> depot_id = stock.depot_manager.get_id_by_name(depot);
  // An unknown depot counts as empty, so a receivable for a positive quantity ends in the
  // insufficient stock refusal.
  if (!depot_id) return 0.0;
  // Read without a lock, then locked by key as every posting takes stock rows.
  cursor.execute(QStringLiteral("SELECT id FROM stock_items WHERE profile_id = %s AND depot_id = %s "
                                "AND item_type_name = %s AND stock_type = %s AND is_deleted = 0"),
                 {stock.profile_id, *depot_id, product, stock._stock_type_value()});
  QStringList ids;
  for (const core::Row& row : cursor.fetchall()) ids << row.value(QStringLiteral("id")).toString();
  double total = 0.0;
  for (const core::Row& row : stock::lock_stock_rows(cursor, ids)) {
    // A row can be deleted between the unlocked read and the lock, so the flag is tested again on
    // the locked row. Rows of 3, 4 and a deleted 5 add up to 7.
    if (row.value(QStringLiteral("is_deleted")).toLongLong() == 0)
      total += row.value(QStringLiteral("quantity")).toDouble();
  }
  return total;
}

QString account_name(const DebtEntryServices& services, bool cash, const QString& id) {
  std::optional<QString> name;
  if (cash) {
    if (const auto account = services.cash_accounts.find_by_id(id)) name = account->name;
  } else if (const auto account = services.card_accounts.find_by_id(id)) {
    name = account->name;
  }
  return name.value_or(QStringLiteral("Unknown"));
}

}  // namespace

DebtEntryRefused::DebtEntryRefused(const QString& title_, const QString& text_)
    : core::RidodaError(text_), title(title_), text(text_) {}

DebtEntryResult post_debt_entry(const DebtEntryServices& services, const DebtEntry& entry) {
  const QVariantMap& data = entry.data;
  const bool receivable = entry.record_type == QLatin1String("Receivable");
  const QString transaction_date = data.value(QStringLiteral("transaction_date")).toString();
  const QString description = data.value(QStringLiteral("description")).toString();
  const QString debt_type = data.value(QStringLiteral("debt_type")).toString();
  const QString due_date = data.value(QStringLiteral("due_date")).toString();
  const PostingMoment at = posting_moment(QVariant(transaction_date));

  double original_amount = 0.0;
  QString currency = core::BASE_CURRENCY;
  double total_base = 0.0;
  std::optional<QString> product_name;
  double quantity = 0.0;
  // The id exists before the debt record does, so that the money movement, written first, can
  // already refer to it.
  DebtEntryResult result{.debt_id = core::new_uuid()};

  // Read before the transaction: the definition is not changed by the posting.
  double purchase_price_base = 0.0;
  bool has_definition = false;
  // For goods the original amount stays 0 in the base currency and the value lies in the base
  // total alone: 3 pieces at a purchase price of 200 give 600. A product without a definition is
  // still posted, with a total of 0.
  if (debt_type != QLatin1String("Cash")) {
    product_name = data.value(QStringLiteral("product_type")).toString();
    quantity = data.value(QStringLiteral("quantity")).toDouble();
    if (const auto definition =
            services.products.find_by_attribute(QStringLiteral("product_name"), *product_name)) {
      has_definition = true;
      purchase_price_base =
          base_amount(services.currency, definition->default_purchase_price, definition->purchase_currency);
      total_base = quantity * purchase_price_base;
    }
  }

  services.db.posting_scope([&](core::Cursor& cursor) {
    if (debt_type == QLatin1String("Cash")) {
      original_amount = data.value(QStringLiteral("amount")).toDouble();
      currency = data.value(QStringLiteral("currency")).toString();
      total_base = base_amount(services.currency, original_amount, currency);
      // Both the entry and the window must ask for the cash movement. With either switch off the
      // debt is still recorded, but no account is looked up or touched.
      result.moved_money = data.value(QStringLiteral("affect_cash")).toBool() && entry.window_affect_cash;
      if (result.moved_money) {
        const bool cash = data.value(QStringLiteral("source_type")).toString() == QLatin1String("cash");
        const QString source_id = data.value(QStringLiteral("source_id")).toString();
        const TransactionManagers* managers = cash ? services.cash_managers : services.card_managers;
        cash::FinancialTransactionManager* manager = managers ? managers->value(source_id) : nullptr;
        if (!manager) throw DebtEntryRefused(QStringLiteral("Hata"), QStringLiteral("Seçilen kasa/hesap bulunamadı."));
        const QString name = account_name(services, cash, source_id);
        // Only a receivable takes money out of the account; a payable brings money in and needs no
        // balance check.
        if (receivable) {
          // The lock has to come before the balance is read. Otherwise two postings could both see
          // 100, both spend 80 and leave the account at -60.
          cash::lock_accounts(cursor, manager->profile_id, source_id);
          // The balance is that of the entry's own currency, and a currency absent from the result
          // counts as 0. An amount equal to the balance passes, since only a smaller balance is
          // refused.
          const double balance = manager->calculate_balance(&cursor).value(currency, 0.0);
          if (balance < original_amount)
            throw DebtEntryRefused(QStringLiteral("Uyarı"), QLatin1Char('\'') + name +
                                                                 QStringLiteral("' - Yetersiz Bakiye! Kasa işlemi yapılamadı."));
        }
        QString text = entry.person_full_name + (receivable ? QStringLiteral(" kişisine borç verildi.")
                                                            : QStringLiteral(" kişisinden borç alındı."));
        if (!description.isEmpty()) text += QStringLiteral(" (") + description + QLatin1Char(')');
        core::db::FinancialTransaction movement{.transaction_date = transaction_date,
                                                .transaction_type = receivable ? QStringLiteral("Expense")
                                                                               : QStringLiteral("Income"),
                                                .original_amount = original_amount,
                                                .currency = currency,
                                                .base_amount = total_base,
                                                .description = text};
        movement.person_full_name = entry.person_full_name;
        movement.related_id = result.debt_id;
        manager->add_item(movement, &cursor);
      }
    } else if (data.value(QStringLiteral("affect_stock")).toBool()) {
      const QString depot = data.value(QStringLiteral("depot_name")).toString();
      if (receivable) {
        // The quantity is checked and removed under the same row locks, so no other posting can
        // take the stock in between. With 5 in the depot, 5 can go out and 6 is refused.
        const double available = locked_quantity(services.stock, *product_name, depot, cursor);
        if (available < quantity)
          throw DebtEntryRefused(QStringLiteral("Uyarı"),
                                 QStringLiteral("Yetersiz Stok! '") + depot + QStringLiteral("' deposunda ") +
                                     QString::fromStdString(core::json::format_double(available)) +
                                     QStringLiteral(" var."));
        stock::remove_stock_or_raise(services.stock, *product_name, quantity, depot, cursor);
      } else {
        services.stock.add_or_update_stock(*product_name, quantity, has_definition ? purchase_price_base : 0.0,
                                           depot, &cursor);
      }
    }

    core::db::DebtRecord debt{.record_type = entry.record_type,
                              .person_full_name = entry.person_full_name,
                              .transaction_date = transaction_date,
                              .debt_type = debt_type,
                              .original_amount = original_amount,
                              .currency = currency,
                              .total_amount_base = total_base,
                              .product_type = product_name,
                              .product_quantity = quantity,
                              .description = description};
    debt.id = result.debt_id;
    if (!due_date.isEmpty()) debt.due_date = due_date;
    services.debts.add_item(debt, &cursor);

    // Entries under the name N/A get a debt record but no line in the ledger.
    if (entry.person_full_name != QLatin1String("N/A")) {
      const bool money = debt_type == QLatin1String("Cash");
      // Goods put the product name in the currency field and leave both amounts at 0, so only
      // money lines carry a value. A receivable of 100 is a debt of 100, a payable of 100 a credit
      // of 100.
      core::db::CustomerHistoryEvent line{
          .person_full_name = entry.person_full_name,
          .event_date = at.iso_text,
          .event_type = entry.event_type,
          .description = description.isEmpty() ? entry.record_type + QStringLiteral(" kaydı oluşturuldu.") : description,
          .debt_original = money && receivable ? original_amount : 0.0,
          .credit_original = money && !receivable ? original_amount : 0.0,
          .currency = money ? currency : product_name.value_or(QString())};
      line.related_id = result.debt_id;
      services.history.add_item(line, &cursor);
    }
  });
  return result;
}

}  // namespace crm::legacy
