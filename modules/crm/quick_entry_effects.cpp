// What a quick entry does beyond the customer's account: the stock, barcode history and movement
// log of a stock entry, and the fine-gold ("Has") line of a cash amount with its scrap definition.

#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/stock_labels.h"
#include "modules/crm/value_readers.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_posting_steps.h"
#include "modules/stock/stock_status.h"

namespace crm {

using namespace quick;

namespace {

// Applies what an entry changes outside the customer's account, writing through the caller's
// cursor and reporting refused input by exception, so the caller must own the transaction. A stock
// entry goes through apply_stock_effects, which changes the stock first and then logs the
// movement. Listed pieces are handled one by one by barcode, while an entry without pieces moves
// as a plain quantity. A cash amount kept as fine gold goes through post_fine_gold_entry, which
// makes sure the scrap definition exists before it writes the account line in grams.
QString piece_barcode(const QVariantMap& piece) {
  const QString barcode = text_of(piece.value(QStringLiteral("barcode"))).trimmed();
  if (barcode.isEmpty()) throw core::ValidationError(QStringLiteral("Barkodu olmayan parça kaydedilemez."));
  return barcode;
}

// A bought piece's gross grams, a number or a text with "." as decimal mark.
double piece_grams(const QVariantMap& piece, const QString& barcode) {
  const QVariant gram = piece.value(QStringLiteral("gram"));
  bool ok = false;
  // Text is parsed strictly, so "12.5" is read and "12,5" is refused instead of silently counting
  // as 0 grams.
  const double value = gram.typeId() == QMetaType::QString ? gram.toString().trimmed().toDouble(&ok) : gram.toDouble(&ok);
  if (gram.isNull() || !ok) throw core::ValidationError(QStringLiteral("Parçanın gramı okunamadı: ") + barcode);
  return value;
}

// What bought pieces cost per gram: the entry's total shared by their grams, the rule every
// weighed row is valued by. Nothing paid, nothing owed.
double piece_cost_per_gram(const QVariantList& pieces, double quantity, double total_base) {
  double grams = 0.0;
  for (const QVariant& element : pieces) {
    const QVariantMap piece = element.toMap();
    // The barcode is read first because the gram error message names it. The caller runs this sum
    // before adding any piece, so a missing barcode or unreadable gram anywhere in the list stops
    // the purchase before its first stock write.
    grams += piece_grams(piece, piece_barcode(piece));
  }
  // With pieces of 2 and 3 grams the helper is given 5 grams beside the entry's quantity. When it
  // yields no cost, the pieces are booked at 0 instead of being refused.
  return stock::cost_per_pricing_unit(total_base, grams, quantity).value_or(0.0);
}

}  // namespace

// Returns a unit cost only for an outgoing entry without pieces; the other routes return nothing.
// sell_method and buy_method are the labels written to the barcode history, and line_id ties those
// records to the account line the caller writes afterwards.
std::optional<double> apply_stock_changes(const QuickEntryServices& services, stock::StockManager& stock_mgr,
                                          const QVariantMap& data, const QString& person_name, bool outgoing,
                                          double unit_price, double unit_price_base, double total_base,
                                          const QString& iso_text, const QString& sell_method,
                                          const QString& buy_method, const QString& line_id, core::Cursor& cursor) {
  const QString product = text_of(data.value(QStringLiteral("product")));
  const QString depot = text_of(data.value(QStringLiteral("depot")));
  const double quantity = _safe_to_float(data.value(QStringLiteral("quantity")), 0.0);
  const QVariantList pieces = list_of(data, QStringLiteral("gold_details"));

  // Once pieces are listed, they alone decide what moves in stock; the entry's quantity then only
  // feeds the cost calculation.
  if (!pieces.isEmpty()) {
    stock::BarcodeHistoryManager& history = need(services.barcode_history_manager, "barcode_history_manager");
    const double cost_per_gram = outgoing ? 0.0 : piece_cost_per_gram(pieces, quantity, total_base);
    for (const QVariant& element : pieces) {
      const QVariantMap piece = element.toMap();
      const QString barcode = piece_barcode(piece);
      if (outgoing) {
        // The piece leaves stock before its sale is registered, because the history record needs
        // what the removal returns for this barcode. A refused removal throws and so leaves no
        // sale record for it.
        const stock::PiecesTaken taken = stock::remove_barcodes_or_raise(stock_mgr, {barcode}, depot, cursor);
        history.register_sell(barcode, person_name, unit_price, sell_method, &cursor, depot, iso_text,
                              QStringLiteral("Sistem"), line_id, taken.of(barcode));
        continue;
      }
      const double grams = piece_grams(piece, barcode);
      // Pieces earlier in the list may already be written through the cursor when this throws, so
      // only a rollback by the caller undoes them.
      if (!piece.contains(QStringLiteral("karat")) || piece.value(QStringLiteral("karat")).isNull())
        throw core::ValidationError(QStringLiteral("Parçanın ayarı yok: ") + barcode);
      stock::add_piece_or_raise(stock_mgr, product, grams, barcode, depot, cost_per_gram, cursor);
      // The card's price is the piece's cost a gram, as its row's and as the counter's purchases
      // write it: an undo that knows no better puts the piece back at it.
      history.register_buy(barcode, product, piece.value(QStringLiteral("gram")),
                           text_of(piece.value(QStringLiteral("karat"))), person_name, cost_per_gram, buy_method,
                           &cursor, line_id);
    }
  } else if (outgoing) {
    // The value returned by the removal is spread over the quantity: 900 for 3 units gives 300 a
    // unit, which ends up as main_cost in the account line's description.
    return stock::remove_stock_or_raise(stock_mgr, product, quantity, depot, cursor) / quantity;
  } else {
    // The price in base currency is used here, matching the per-gram cost of pieces, which is also
    // derived from the base total.
    stock_mgr.add_or_update_stock(product, quantity, unit_price_base, depot, &cursor);
  }
  return std::nullopt;
}

// The movement is logged only after the stock change has gone through, so a refused change throws
// before any log row exists. The unit cost is passed on unchanged for the caller's description.
std::optional<double> apply_stock_effects(const QuickEntryServices& services, stock::StockManager& stock_mgr,
                                          const QString& mode, const QVariantMap& data, const QString& person_name,
                                          bool outgoing, double unit_price, double unit_price_base, double total_base,
                                          const QString& iso_text, const QString& line_id, core::Cursor& cursor) {
  const std::optional<double> taken_cost =
      apply_stock_changes(services, stock_mgr, data, person_name, outgoing, unit_price, unit_price_base, total_base,
                          iso_text, QStringLiteral("Cari Satış"), QStringLiteral("Cari Alış"), line_id, cursor);
  log_entry_movement(services, mode, data, person_name, outgoing, cursor);
  return taken_cost;
}

// Writes one row for the whole entry, however many pieces it has. Source and target swap with the
// direction: a sale runs from depot to person, a purchase from person to depot.
void log_entry_movement(const QuickEntryServices& services, const QString& mode, const QVariantMap& data,
                        const QString& person_name, bool outgoing, core::Cursor& cursor) {
  const QString product = text_of(data.value(QStringLiteral("product")));
  const QString depot = text_of(data.value(QStringLiteral("depot")));
  const double quantity = _safe_to_float(data.value(QStringLiteral("quantity")), 0.0);
  need(services.stock_movement_manager, "stock_movement_manager")
      .add_log(_get_stock_kind_from_mode(mode), product, outgoing ? QStringLiteral("Satış") : QStringLiteral("Alış"),
               quantity, outgoing ? depot : person_name, outgoing ? person_name : depot,
               text_of(data.value(QStringLiteral("description"))), services.user_name, &cursor);
}

// Books the grams, not the cash, on the account. Rate and grams are taken as given and never
// recomputed from the cash amount; the cash figures appear only in the description.
void post_fine_gold_entry(const QuickEntryServices& services, const QString& mode, const QString& person_name,
                          const QVariantMap& data, double amount, const QString& currency,
                          const QString& description, const QString& iso_text, core::Cursor& cursor) {
  const double rate = _safe_to_float(data.value(QStringLiteral("has_rate")), 0.0);
  const double grams = _safe_to_float(data.value(QStringLiteral("has_gram")), 0.0);
  // The original amount and currency fall back to the entry's own when their keys are missing, so
  // the note still shows a full calculation.
  const double cash_amount = _safe_to_float(data.value(QStringLiteral("has_original_amount")), amount);
  const QString cash_currency = data.contains(QStringLiteral("has_original_currency"))
                                    ? text_of(data.value(QStringLiteral("has_original_currency")))
                                    : currency;
  // Written as a negated comparison so that a NaN is refused too. The check comes before the
  // definition and the account line, so a refused entry writes neither.
  if (!(rate > 0) || !(grams > 0))
    throw core::ValidationError(QStringLiteral("Has olarak kaydetmek için geçerli kur ve miktar gereklidir."));
  _ensure_has_scrap_definition(services, &cursor);

  // For 5000 TRY at a rate of 2500 and 2 grams, the note shows 5000 TRY / 2500 TRY = 2 gr Has,
  // formatted with 2, 4 and 3 decimals in that order.
  const QString calculation = core::format_number(cash_amount, 2) + QLatin1Char(' ') + cash_currency +
                              QStringLiteral(" / ") + core::format_number(rate, 4) + QLatin1Char(' ') +
                              cash_currency + QStringLiteral(" = ") + core::format_number(grams, 3) +
                              QStringLiteral(" gr Has");
  const bool income = mode.contains(QLatin1String("In"));
  // Received gold is credited and paid-out gold debited: 2 grams coming in give credit 2 and debit
  // 0. No related id is set, as this path creates no debt or cash record.
  core::db::CustomerHistoryEvent event{
      .person_full_name = person_name,
      .event_date = iso_text,
      .event_type = QStringLiteral("HAS ") + (income ? QStringLiteral("GİRİŞ (TAHSİLAT)") : QStringLiteral("ÇIKIŞ (ÖDEME)")),
      .description = description.isEmpty() ? calculation : description + QStringLiteral(" | ") + calculation,
      .debt_original = income ? 0.0 : grams,
      .credit_original = income ? grams : 0.0,
      .currency = QStringLiteral("Has"),
      .transaction_amount = grams,
  };
  need(services.customer_history_manager, "customer_history_manager").add_item(event, &cursor);
}

// Can be called repeatedly: an existing definition is reused, a switched-off one is switched on
// again, and one is added only when none is found. Without a manager or a profile id it returns
// quietly and the posting goes on.
void _ensure_has_scrap_definition(const QuickEntryServices& services, core::Cursor* cursor) {
  stock::ProductDefinitionManager* scrap_manager = services.scrap_manager;
  if (!scrap_manager) return;
  QString profile_id = services.data_manager ? services.data_manager->profile_id : QString();
  if (profile_id.isEmpty()) profile_id = scrap_manager->profile_id;
  if (profile_id.isEmpty()) return;

  // Trimming and lowercasing let a name such as " HAS " match. Rows marked deleted are passed
  // over, so a deleted definition leads to a new one, while a null is_deleted counts as not
  // deleted.
  const QString query = QStringLiteral(
      "SELECT id, is_active FROM product_definitions WHERE profile_id = %s AND stock_type = %s "
      "AND LOWER(TRIM(name)) = %s AND COALESCE(is_deleted, 0) = 0 LIMIT 1");
  const core::Params params{profile_id, QStringLiteral("Scrap"), QStringLiteral("has")};
  std::optional<core::Row> row;
  // Reading through the caller's cursor keeps the lookup in the same transaction as the later
  // write, so a definition added earlier in it is found and not added twice.
  if (cursor) {
    cursor->execute(query, params);
    row = cursor->fetchone();
  } else {
    row = scrap_manager->db.fetch_one(query, params);
  }
  if (row) {
    const QString id = text_of(row->value(QStringLiteral("id")));
    const QVariant active = row->contains(QStringLiteral("is_active")) ? row->value(QStringLiteral("is_active"))
                                                                        : QVariant(1);
    bool ok = false;
    // A null or empty flag counts as inactive. Numeric text is read as a number, and other values
    // such as "true" fail toInt and are settled by toBool.
    const bool blank = active.isNull() || active.toString().isEmpty();
    int is_active = blank ? 0 : active.toString().toInt(&ok);
    if (!blank && !ok) is_active = active.toBool() ? 1 : 0;
    if (!id.isEmpty() && is_active == 0)
      scrap_manager->update_item(id, core::db::ColumnMap{{QStringLiteral("is_active"), true}}, cursor);
    return;
  }
  core::db::ProductDefinition definition{
      .product_name = QStringLiteral("Has"),
      .category = QString(),
      .karat_purity = QStringLiteral("24"),
      .default_purchase_price = 0.0,
      .default_sale_price = 0.0,
      .purchase_currency = QStringLiteral("TRY"),
      .sale_currency = QStringLiteral("TRY"),
      .purchase_milyem = 0.995,
      .sale_milyem = 0.995,
      .is_active = true,
      .stock_type = QStringLiteral("Scrap"),
  };
  scrap_manager->add_item(definition, cursor);
}

}  // namespace crm
