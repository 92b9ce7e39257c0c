/*
 * Posts a batch of barcoded gold pieces as one purchase or one sale for a person. Prices, barcodes
 * and the customer event are prepared first; then a single posting_scope writes stock, barcode
 * history and the event on one cursor, so a failure in any of them takes back the whole batch.
 * Every mode other than "Purchase" is a sale, in the postings and in the wording alike.
 */
#include "modules/stock/gold_batch_posting.h"

#include "core/errors.h"
#include "core/records/record.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_rules.h"

#include <QHash>

namespace stock {

QString gold_batch_operation_word(const QString& mode) {
  return mode == QLatin1String("Purchase") ? QStringLiteral("Alış") : QStringLiteral("Satış");
}

// The totals are printed as the batch carries them, not summed from its items, so the caller keeps
// them in step with the list.
QString gold_batch_description(const QString& mode, const GoldBatchData& data) {
  QStringList details;
  for (const GoldBatchItem& item : data.items)
    details << item.barcode + QStringLiteral(" (") + shortest_double_text(item.gram) + QStringLiteral("gr)");
  return QStringLiteral("Hızlı Altın ") + gold_batch_operation_word(mode) + QStringLiteral(" (") +
         QString::number(data.total_qty) + QStringLiteral(" Adet, ") + QString::number(data.total_gram, 'f', 2) +
         QStringLiteral("gr) - Depo: ") + data.depot + QStringLiteral("\nDetay: ") + details.join(QStringLiteral(", "));
}

void post_gold_batch(const QString& mode, const GoldBatchData& data, const QString& person_name,
                     const GoldBatchLedgers& ledgers) {
  const bool purchase = mode == QLatin1String("Purchase");
  // Prices read before the transaction: a definition is read once however many pieces name it.
  QHash<QString, double> purchase_prices;
  if (purchase) {
    for (const GoldBatchItem& item : data.items) {
      if (purchase_prices.contains(item.type)) continue;
      // A product without a definition gets price 0, and its pieces are entered at that cost
      // instead of stopping the batch.
      const auto definition = ledgers.products.find_by_attribute(QStringLiteral("product_name"), item.type);
      // Kept in the definition's purchase currency: the base conversion leaves amounts as entered.
      purchase_prices.insert(item.type, definition ? definition->default_purchase_price : 0.0);
    }
  }
  QStringList barcodes;
  for (const GoldBatchItem& item : data.items) barcodes << item.barcode;

  // Debt and credit stay 0. The amount is the piece count, so three pieces give 3.0, and their
  // weight appears only in the description.
  const core::db::CustomerHistoryEvent event{
      .person_full_name = person_name,
      .event_date = core::db::creation_stamp(),
      .event_type = QStringLiteral("Altın ") + gold_batch_operation_word(mode) + QStringLiteral(" (Barkodlu)"),
      .description = gold_batch_description(mode, data),
      .debt_original = 0.0,
      .credit_original = 0.0,
      .currency = QStringLiteral("Altın"),
      .transaction_amount = static_cast<double>(data.total_qty),
  };

  ledgers.stock.db.posting_scope([&](core::Cursor& cursor) {
    if (purchase) {
      for (const GoldBatchItem& item : data.items) {
        const double price = purchase_prices.value(item.type);
        core::db::StockItem row{.item_type = item.type, .quantity = 1, .depot_name = data.depot};
        row.quantity_gr = item.gram;
        row.unique_barcode = item.barcode;
        row.purchase_price_base = price;
        ledgers.stock.add_item(row, &cursor);
        ledgers.history.register_buy(item.barcode, item.type, item.gram, item.karat, QStringLiteral("Manuel Giriş"),
                                     price, QStringLiteral("Hızlı Barkodlu Alış"), &cursor);
      }
    } else {
      // All pieces leave stock in one call; when it reports false the throw comes before any sale
      // movement is written.
      if (!ledgers.stock.remove_stock_by_barcodes(barcodes, data.depot, &cursor))
        throw core::ValidationError(QStringLiteral("Depo bulunamadı: ") + data.depot);
      // The depot is passed on so that each movement names where the piece left from; this posting
      // has no sale price and records 0.
      for (const QString& barcode : barcodes)
        ledgers.history.register_sell(barcode, QStringLiteral("Manuel çıkış"), 0, QStringLiteral("Hızlı Barkodlu çıkış"),
                                      &cursor, data.depot);
    }
    // Written once per batch, after every piece has gone through.
    ledgers.events.add_item(event, &cursor);
  });
}

}  // namespace stock
