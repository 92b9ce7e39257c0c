// The cash sale or purchase of the customer screen: its price and taxes before the payment
// dialog, and its one transaction after it.

#include "modules/crm/cash_sale.h"

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/history_description.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/value_readers.h"
#include "modules/sales/payment_parts.h"

namespace crm {

using namespace quick;

namespace {

// The match is by case-sensitive substring, so a longer mode name that contains one of these words
// counts too. A mode with none of them makes post_cash_sale skip both the stock changes and the
// movement log.
bool is_stock_mode(const QString& mode) {
  return mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet")) ||
         mode.contains(QLatin1String("Scrap"));
}

// A missing key and a JSON null are treated alike, so a part with `currency` set to null is posted
// in TRY just like a part without the key.
QString part_text(const Json& part, const char* key, const QString& absent) {
  const auto it = part.find(key);
  if (it == part.end() || it->is_null()) return absent;
  return json_text(*it);
}

double part_amount(const Json& part) {
  const auto it = part.find("amount");
  return sales::payment_number(it == part.end() ? nullptr : &*it);
}

// Each row names the line (`line_id`), so undoing the line finds the money it took or paid.
void post_account_parts(const QuickEntryServices& services, const Json& breakdown, bool outgoing,
                        const QString& product, const QString& person_name, const QString& day,
                        const QString& line_id, core::Cursor& cursor) {
  // Anything but an array posts no money rows, and the caller goes on to write the ledger line.
  if (!breakdown.is_array()) return;
  for (const Json& part : breakdown) {
    if (!part.is_object()) continue;
    const QString method = part_text(part, "method_type", QString());
    // Parts paid by another method are passed over without an error, so they leave no account row.
    if (method != QLatin1String("cash") && method != QLatin1String("card")) continue;
    const QString account_id = part_text(part, "account_id", QString());
    // The account id alone picks the manager, cash accounts first. `method_type` only decides
    // whether the part is posted at all.
    cash::FinancialTransactionManager* manager = services.cash_managers.value(account_id);
    if (!manager) manager = services.card_managers.value(account_id);
    // Dropping the part would leave money counted as paid that no account received.
    if (!manager) throw core::ValidationError(QStringLiteral("Seçilen kasa/banka hesabı bulunamadı."));
    const double amount = part_amount(part);
    // Goods going out bring money in, hence Income for a sale and Expense for a purchase. The
    // amount is the same in both cases, so the type alone carries the direction.
    core::db::FinancialTransaction transaction{
        .transaction_date = day,
        .transaction_type = outgoing ? QStringLiteral("Income") : QStringLiteral("Expense"),
        .original_amount = amount,
        .currency = part_text(part, "currency", QStringLiteral("TRY")),
        .base_amount = amount,
        .description = cash_sale_money_description(product, person_name),
        .person_full_name = person_name,
        .related_id = line_id,
    };
    // Writing through the caller's cursor keeps the row in the open transaction: if a later part
    // has no manager, the rows already written for earlier parts are rolled back as well.
    manager->add_item(transaction, &cursor);
  }
}

}  // namespace

QString cash_sale_money_description(const QString& product, const QString& person_name) {
  return QStringLiteral("Peşin İşlem: ") + product + QStringLiteral(" (") + person_name + QLatin1Char(')');
}

CashSaleQuote quote_cash_sale(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                              QVariantMap& data) {
  CashSaleQuote quote;
  const auto [total, unit_price] = _compute_cari_stock_totals(services, data);
  quote.line_total = total;
  quote.unit_price = unit_price;
  // After the totals, so a tax line is priced with the derived unit price.
  quote.tax_snapshot = _build_tax_snapshot_for_cari(services, mode, person_name, data);
  // A line of no amount would give its goods away: nothing is paid and nothing is owed.
  if (!(total > 0))
    throw core::ValidationError(QStringLiteral("Satırın tutarı 0: 'Birim Fiyat' alanına fiyat yazın ya da güncel has "
                                               "kurunu girin."));
  // The check above is written as !(total > 0), so it stops a NaN as well as zero and negative
  // totals. With a total of 1000 and a snapshot whose grand_total is 1200, payable becomes 1200;
  // with no snapshot, or one without that key, it stays 1000.
  quote.payable = total;
  if (!quote.tax_snapshot.empty()) {
    const auto grand_total = quote.tax_snapshot.find("grand_total");
    if (grand_total != quote.tax_snapshot.end()) quote.payable = json_number(*grand_total, total);
  }
  return quote;
}

// Nothing is priced again here: the stock step and the tax rows take their figures from `quote`,
// so it must belong to the same entry as `data`.
QString post_cash_sale(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                       const QVariantMap& data, const CashSaleQuote& quote, const Json& breakdown) {
  const QVariant product_value = data.value(QStringLiteral("product"));
  // A missing product stays distinct from an empty text, because it ends up as a null currency on
  // the ledger line, which the per-currency balance query leaves out.
  const std::optional<QString> product =
      product_value.isNull() ? std::nullopt : std::optional<QString>(text_of(product_value));
  // The raw value goes into the description's wording, while the number read from it becomes the
  // line's transaction amount.
  const QVariant quantity_value = data.value(QStringLiteral("quantity"), 0);
  const double quantity = _safe_to_float(quantity_value, 0.0);
  // Only a missing or null depot falls back to "Merkez"; an empty text is kept as it is.
  const QVariant depot_value = data.value(QStringLiteral("depot"));
  const QString depot = depot_value.isNull() ? QStringLiteral("Merkez") : text_of(depot_value);
  const QVariantList pieces = list_of(data, QStringLiteral("gold_details"));
  const bool outgoing = is_outgoing_mode(mode);

  // The stock step and the movement log get a copy with the resolved depot, so they work on the
  // same depot the description names.
  QVariantMap stock_data = data;
  stock_data.insert(QStringLiteral("depot"), depot);

  QString event_id;
  need(services.data_manager, "data_manager").db.transaction_scope([&](core::Cursor& cursor) {
    // The moment is read once for the whole deal: the stock step and the ledger line take its full
    // text, the money rows only its day.
    const PostingMoment at = posting_moment(data.value(QStringLiteral("date")));
    // Drawn first: the pieces' sales name the line written last.
    const QString line_id = core::db::new_record_id();
    // Stays empty when no stock is touched, and then the description gets no `main_cost`.
    std::optional<double> taken_cost;
    // An entry without `affect_real` counts as affecting stock. Turning it off skips the stock
    // changes and the movement log, but the money rows and the ledger line are still written.
    if (flag(data, QStringLiteral("affect_real"), true) && is_stock_mode(mode)) {
      taken_cost = apply_stock_changes(services, entry_stock_manager(services, mode), stock_data, person_name,
                                       outgoing, quote.unit_price, quote.unit_price, quote.line_total, at.iso_text,
                                       QStringLiteral("Peşin Satış"), QStringLiteral("Peşin Alış"), line_id, cursor);
      log_entry_movement(services, mode, stock_data, person_name, outgoing, cursor);
    }
    post_account_parts(services, breakdown, outgoing, product.value_or(QString()), person_name, at.day_text, line_id,
                       cursor);

    QStringList barcodes;
    // One entry is added per piece, even for a piece without a barcode, so the list is as long as
    // `gold_details`.
    for (const QVariant& piece : pieces) barcodes << text_of(piece.toMap().value(QStringLiteral("barcode")));
    Json description = cash_sale_description(
        cash_sale_main_desc(quantity_value, product.value_or(QString()), outgoing), mode, product, quantity, depot,
        barcodes, quote.tax_snapshot.empty() ? std::nullopt : std::optional<Json>(quote.tax_snapshot));
    // What the rows it took cost, for the line's undo.
    if (taken_cost) description["main_cost"] = *taken_cost;
    // Debt and credit are zero because the deal is settled at once and must not change what the
    // person owes. `currency` holds the product, not the money's currency, so in
    // get_person_balance_sql this line adds 0 under the product's name.
    core::db::CustomerHistoryEvent event{
        .person_full_name = person_name,
        .event_date = at.iso_text,
        .event_type = QString::fromUtf8(outgoing ? kCashSaleType : kCashPurchaseType),
        .description = write_history_description(description),
        .debt_original = 0.0,
        .credit_original = 0.0,
        .currency = product,
        .related_id = std::nullopt,
        .transaction_amount = quantity,
    };
    // The stock and money rows above already carry this id, so the line must be stored under it
    // and not under one of its own.
    event.id = line_id;
    need(services.customer_history_manager, "customer_history_manager").add_item(event, &cursor);
    // Tax rows refer to the ledger line by its id and are written after it, in the same
    // transaction.
    if (!quote.tax_snapshot.empty())
      _persist_tax_application(services, QStringLiteral("customer_history"), event.id, quote.tax_snapshot, cursor);
    event_id = event.id;
  });
  return event_id;
}

}  // namespace crm
