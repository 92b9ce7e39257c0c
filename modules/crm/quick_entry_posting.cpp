// The quick entry posting: the transaction, the dispatch by kind, the stock entry with its debt
// record and ledger line, and the cash entry with its account transaction.

#include "core/clock.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/json_writer.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/statement/statement_texts.h"
#include "modules/crm/stock_labels.h"
#include "modules/crm/text_rules.h"
#include "modules/crm/value_readers.h"

#include <QDate>

#include <algorithm>
#include <set>

namespace crm {

using namespace quick;

namespace {

// Posts one quick entry in a single transaction, choosing the route by the mode's name. A stock
// entry computes its totals, writes a debt record, changes stock, books counter-value cash rows
// and finally writes the account line that refers to the debt. A cash entry writes an account
// transaction and then its line, or hands over to the fine-gold posting. The entry map is shared
// state: price, currency and affect_cash may be rewritten in it on the way, and later steps read
// the new values.
struct StockEntry {
  QVariant product;
  QVariant depot;
  double quantity = 0.0;
  QString currency;
  QVariantList pieces;
  QVariantList items;
};

// Names are compared whole here, unlike the substring tests for stock modes, so another mode that
// merely contains "Cash" is not taken for a cash entry.
bool is_cash_mode(const QString& mode) {
  return mode == QLatin1String("CashIn") || mode == QLatin1String("CashOut") || mode == QLatin1String("CashPaidIn") ||
         mode == QLatin1String("CashPaidOut");
}

bool is_stock_mode(const QString& mode) {
  return mode.contains(QLatin1String("Product")) || mode.contains(QLatin1String("Ziynet")) ||
         mode.contains(QLatin1String("Scrap"));
}

QString number_text(double value, int precision) { return core::format_number(value, precision); }

// A value that is missing or cannot be read adds 0, so the sum never fails an entry; the strict
// check of bought pieces happens in piece_grams.
double piece_sum(const QVariantList& pieces, const char* key) {
  double sum = 0.0;
  for (const QVariant& piece : pieces) sum += _safe_to_float(piece.toMap().value(QLatin1String(key)), 0.0);
  return sum;
}

// The account line comes last because it needs the debt's id and the cost returned by the stock
// removal.
void post_stock_entry(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                      QVariantMap& data, const PostingMoment& at, const QString& description, core::Cursor& cursor) {
  StockEntry entry{
      .product = data.value(QStringLiteral("product")),
      .depot = data.value(QStringLiteral("depot")),
      .quantity = _safe_to_float(data.value(QStringLiteral("quantity")), 0.0),
      .currency = data.contains(QStringLiteral("currency")) ? text_of(data.value(QStringLiteral("currency")))
                                                             : QStringLiteral("TRY"),
      .pieces = list_of(data, QStringLiteral("gold_details")),
      .items = list_of(data, QStringLiteral("exchange_items")),
  };
  const QString product = text_of(entry.product);
  const QString depot = text_of(entry.depot);
  stock::StockManager& stock_mgr = entry_stock_manager(services, mode);
  // This call also stores the derived unit price in data under "price". Both results stay
  // changeable because a paid entry may replace them just below.
  auto [total, unit_price] = _compute_cari_stock_totals(services, data);

  // For a paid entry the money actually listed outranks the computed total. With quantity 4 and
  // rows of 3000 and 1000 TRY, the total becomes 4000 and the unit price 1000. If the rows do not
  // come down to one currency, the computed figures stand.
  if (mode.contains(QLatin1String("Paid"))) {
    if (const auto equivalent = _derive_paid_cash_equivalent(data.value(QStringLiteral("exchange_items")))) {
      total = equivalent->first;
      entry.currency = equivalent->second;
      if (entry.quantity > 0) unit_price = total / entry.quantity;
      data.insert(QStringLiteral("currency"), entry.currency);
      data.insert(QStringLiteral("price"), unit_price);
    }
  }
  // Conversion has to follow the paid override, since that may have changed both the amounts and
  // the currency they are in.
  const double unit_price_base = to_base(services, unit_price, entry.currency);
  const double total_base = to_base(services, total, entry.currency);
  const bool outgoing = mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale"));

  std::optional<QString> debt_id;
  // An entry worth nothing gets no debt record, and its account line then carries no related id.
  if (total > 0) {
    // Goods going out make the person owe us, hence Receivable; goods coming in make a Payable.
    // The amount is kept both in the entry's currency and in base currency.
    core::db::DebtRecord debt{
        .record_type = outgoing ? QStringLiteral("Receivable") : QStringLiteral("Payable"),
        .person_full_name = person_name,
        .transaction_date = at.day_text,
        .debt_type = QStringLiteral("Cash"),
        .original_amount = total,
        .currency = entry.currency,
        .total_amount_base = total_base,
        .product_type = entry.product.isNull() ? std::nullopt : std::optional<QString>(product),
        .product_quantity = entry.quantity,
        .description = (description + QStringLiteral(" (") + product + QLatin1Char(')')).trimmed(),
    };
    need(services.debt_manager, "debt_manager").add_item(debt, &cursor);
    debt_id = debt.id;
  }

  // Drawn first: the pieces' sales name the line written last.
  const QString line_id = core::db::new_record_id();
  std::optional<double> taken_cost;
  // The flag counts as set when absent. When it is false, stock, barcode history and movement log
  // stay untouched, but the debt and the account line are still written.
  if (flag(data, QStringLiteral("affect_real"), true)) {
    taken_cost = apply_stock_effects(services, stock_mgr, mode, data, person_name, outgoing, unit_price,
                                     unit_price_base, total_base, at.iso_text, line_id, cursor);
  }
  // Paid modes never get here, because post_quick_entry has already set affect_cash to false for
  // them; their rows still serve the cash equivalent and the description.
  if (!entry.items.isEmpty() && flag(data, QStringLiteral("affect_cash"), true)) {
    _apply_exchange_cash_rows(services, person_name, entry_date_text(data), mode,
                              data.value(QStringLiteral("exchange_items")), cursor);
  }

  double event_total = total;
  QString event_currency = entry.currency;
  // Pieces with 1.5 and 2.5 fine grams and a total of 0 produce an account line of 4 HAS ALTIN.
  // The event has its own amount and currency so that the entry's figures stay as they are.
  const double fine_grams = piece_sum(entry.pieces, "has_gram");
  // A deal priced at nothing but carrying fine gold is kept on the account in fine gold; coins
  // are counted by the piece, never so.
  if (total == 0.0 && fine_grams > 0 && !mode.contains(QLatin1String("Ziynet"))) {
    event_total = fine_grams;
    event_currency = QStringLiteral("HAS ALTIN");
  }
  core::db::CustomerHistoryEvent event{
      .person_full_name = person_name,
      .event_date = at.iso_text,
      .event_type = _get_stock_event_title_for_mode(need(services.lang, "lang"), mode),
      .description = stock_entry_description(mode, data, description, taken_cost),
      .debt_original = outgoing ? event_total : 0.0,
      .credit_original = outgoing ? 0.0 : event_total,
      .currency = event_currency,
      .related_id = debt_id,
      .transaction_amount = event_total,
  };
  // Must be set before add_item: the barcode records written above already carry this id, and with
  // another one they would point to no account line.
  event.id = line_id;
  need(services.customer_history_manager, "customer_history_manager").add_item(event, &cursor);
}

// Writes the account transaction first, so that the account line can refer to it by id.
void post_cash_entry(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                     const QVariantMap& data, const PostingMoment& at, const QString& description,
                     core::Cursor& cursor) {
  const double amount = _safe_to_float(data.value(QStringLiteral("amount")), 0.0);
  const QString currency = data.contains(QStringLiteral("currency"))
                               ? text_of(data.value(QStringLiteral("currency")))
                               : QStringLiteral("TRY");
  // Applies to fine-gold entries as well, since it runs before that branch. The negated comparison
  // also refuses a NaN.
  if (!(amount > 0)) throw core::ValidationError(QStringLiteral("Nakit işlem tutarı 0'dan büyük olmalıdır."));
  // This branch returns before the cash account is looked at, so an amount saved as fine gold
  // creates no account transaction and needs no account_data.
  if (text_of(data.value(QStringLiteral("action_type"))) == QLatin1String("save_as_has")) {
    post_fine_gold_entry(services, mode, person_name, data, amount, currency, description, at.iso_text, cursor);
    return;
  }
  const bool income = mode.contains(QLatin1String("In"));
  std::optional<QString> transaction_id;
  if (flag(data, QStringLiteral("affect_cash"), true)) {
    // Only the second element of the pair is used, as the key of the manager. An account is
    // demanded only when cash is affected; otherwise the line is written without a related id.
    const auto account = pair_of(data.value(QStringLiteral("account_data")));
    if (!account) throw core::ValidationError(QStringLiteral("Lütfen geçerli bir kasa/banka hesabı seçin."));
    // Cash accounts are searched before card accounts, so a key present in both resolves to the
    // cash one.
    cash::FinancialTransactionManager* manager = services.cash_managers.value(account->second);
    if (!manager) manager = services.card_managers.value(account->second);
    if (!manager) throw core::ValidationError(QStringLiteral("Seçilen kasa/banka hesabı bulunamadı."));
    core::db::FinancialTransaction transaction{
        .transaction_date = at.day_text,
        .transaction_type = income ? QStringLiteral("Income") : QStringLiteral("Expense"),
        .original_amount = amount,
        .currency = currency,
        .base_amount = to_base(services, amount, currency),
        .description = QStringLiteral("Cari: ") + person_name + QStringLiteral(" - ") + description,
        .person_full_name = person_name,
    };
    manager->add_item(transaction, &cursor);
    transaction_id = transaction.id;
  }
  core::db::CustomerHistoryEvent event{
      .person_full_name = person_name,
      .event_date = at.iso_text,
      .event_type = QStringLiteral("NAKİT ") + (income ? QStringLiteral("GİRİŞ (TAHSİLAT)") : QStringLiteral("ÇIKIŞ (ÖDEME)")),
      .description = description,
      .debt_original = income ? 0.0 : amount,
      .credit_original = income ? amount : 0.0,
      .currency = currency,
      .related_id = transaction_id,
      .transaction_amount = amount,
  };
  need(services.customer_history_manager, "customer_history_manager").add_item(event, &cursor);
}

}  // namespace

// A readable day is combined with the current time, which keeps entries posted for the same past
// day in the order they were made. Both "5.3.2024" and "05.03.2024" are accepted; anything else
// falls back to the present moment.
PostingMoment posting_moment(const QVariant& date) {
  const QDateTime now = core::now();
  const QDate day = QDate::fromString(text_of(date).trimmed(), QStringLiteral("d.M.yyyy"));
  if (day.isValid()) {
    const QTime time = now.time();
    const QDateTime moment(day, QTime(time.hour(), time.minute(), time.second()));
    return {moment, moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), day.toString(Qt::ISODate)};
  }
  const int ms = now.time().msec();
  QString iso = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  // Milliseconds are written as six-digit microseconds: 7 ms becomes 7000 and then ".007000". A
  // whole second gets no fraction at all.
  if (ms != 0) iso += QLatin1Char('.') + QString::number(ms * 1000).rightJustified(6, QLatin1Char('0'));
  return {now, iso, now.date().toString(Qt::ISODate)};
}

// Builds the JSON text stored as the line's description: a readable summary in main_desc, with the
// raw figures beside it.
QString stock_entry_description(const QString& mode, const QVariantMap& data, const QString& description,
                                std::optional<double> taken_cost) {
  const QVariant product = data.value(QStringLiteral("product"));
  const QVariant depot = data.value(QStringLiteral("depot"));
  const double quantity = _safe_to_float(data.value(QStringLiteral("quantity")), 0.0);
  const QVariantList pieces = list_of(data, QStringLiteral("gold_details"));
  const double gross = piece_sum(pieces, "gram");
  const double fine = piece_sum(pieces, "has_gram");

  QString main_desc =
      (number_text(quantity, 3) + QLatin1Char(' ') + _format_main_product_label(product, mode)).trimmed();
  // With 10 gross and 9.16 fine grams the summary gains " (10.000 Brüt gr / 9.160 Has gr)". Fine
  // grams are shown only along with gross grams.
  if (gross > 0) {
    main_desc += QStringLiteral(" (") + number_text(gross, 3) + QStringLiteral(" Brüt gr");
    if (fine > 0) main_desc += QStringLiteral(" / ") + number_text(fine, 3) + QStringLiteral(" Has gr");
    main_desc += QLatin1Char(')');
  }
  if (!description.isEmpty()) main_desc += QStringLiteral(" - ") + description;

  // The set drops repeated karats and sorts them as text, whereas barcodes keep the order of the
  // pieces with one element for each, empty text included.
  std::set<QString> karats;
  Json barcodes = Json::array();
  for (const QVariant& piece : pieces) {
    const QVariantMap map = piece.toMap();
    const QString karat = value_text(map.value(QStringLiteral("karat")));
    if (!karat.trimmed().isEmpty()) karats.insert(karat);
    barcodes.push_back(text_of(map.value(QStringLiteral("barcode"))).toStdString());
  }
  Json karat_list = Json::array();
  for (const QString& karat : karats) karat_list.push_back(karat.toStdString());

  // Json is the ordered variant, so keys keep the order of these assignments; moving a line
  // changes the stored text.
  Json record = Json::object();
  record["main_desc"] = main_desc.toStdString();
  record["exchange_items"] = json_of(QVariant(list_of(data, QStringLiteral("exchange_items"))));
  record["mode"] = mode.toStdString();
  // A null product or depot is stored as JSON null, which keeps it distinct from an empty text.
  record["main_product"] = product.isNull() ? Json(nullptr) : Json(text_of(product).toStdString());
  record["main_qty"] = quantity;
  record["main_depot"] = depot.isNull() ? Json(nullptr) : Json(text_of(depot).toStdString());
  record["main_total_gram"] = pieces.isEmpty() ? Json(0) : Json(gross);
  record["main_karats"] = karat_list;
  record["barcodes"] = barcodes;
  // The key is left out when no cost is known, so its absence does not read as a cost of 0.
  if (taken_cost) record["main_cost"] = *taken_cost;
  return QString::fromStdString(core::json::dumps_compact(record));
}

void post_quick_entry(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                      QVariantMap& data) {
  // Changes the caller's map before the transaction starts, and the change remains there after the
  // call.
  if (mode.contains(QLatin1String("Paid"))) data.insert(QStringLiteral("affect_cash"), false);
  core::db::DataManager& data_manager = need(services.data_manager, "data_manager");
  data_manager.db.transaction_scope([&](core::Cursor& cursor) {
    // Taken once, so the records of an entry that use it agree on the same second even if posting
    // takes longer.
    const PostingMoment at = posting_moment(data.value(QStringLiteral("date")));
    const QString description = text_of(data.value(QStringLiteral("description")));
    // The order of the tests matters: stock modes are matched by substring, so a transfer or
    // exchange mode that also contains "Product" or "Scrap" has to be caught first. A mode that
    // fits no branch posts nothing.
    if (mode.contains(QLatin1String("Virman"))) {
      _process_virman_transaction(services, mode, person_name, data, at.iso_text, cursor);
    } else if (mode.contains(QLatin1String("Exchange"))) {
      _process_exchange_transaction(services, mode, person_name, data, at.iso_text, description, cursor);
    } else if (is_stock_mode(mode)) {
      post_stock_entry(services, mode, person_name, data, at, description, cursor);
    } else if (is_cash_mode(mode)) {
      post_cash_entry(services, mode, person_name, data, at, description, cursor);
    }
  });
}

}  // namespace crm
