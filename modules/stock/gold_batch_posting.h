#pragma once

// Posting of a gold batch: many gold pieces of stock type "Product" bought into a depot or sold
// out of it in one step, each with its barcode history, and one customer history event.

#include <QString>
#include <QStringList>

#include <vector>

namespace crm {
class CustomerHistoryManager;
}

namespace stock {

class BarcodeHistoryManager;
class ProductDefinitionManager;
class StockManager;

struct GoldBatchItem {
  QString barcode;
  double gram = 0.0;
  QString karat;
  double price = 0.0;  // typed in the batch; the posting stores the definition's price instead
  QString type;        // the product definition's name
};

// The batch as its dialog hands it over.
struct GoldBatchData {
  std::vector<GoldBatchItem> items;
  double total_gram = 0.0;
  int total_qty = 0;
  QString action;  // "Purchase" or "Sale"
  QString depot;
};

struct GoldBatchLedgers {
  StockManager& stock;
  ProductDefinitionManager& products;
  BarcodeHistoryManager& history;
  crm::CustomerHistoryManager& events;
};

// "Alış" for "Purchase", "Satış" otherwise.
QString gold_batch_operation_word(const QString& mode);
// "Hızlı Altın Alış (3 Adet, 12.50gr) - Depo: Merkez\nDetay: B1 (4.0gr), …"
QString gold_batch_description(const QString& mode, const GoldBatchData& data);

// Writes the whole batch in one transaction: in "Purchase" a stock row and a bought history per
// piece at the definition's purchase price (0 without a definition), otherwise the pieces'
// removal from the depot and a sold history per piece; then the event for `person_name`. Any
// failure (a piece missing from the depot, a write refused) raises and nothing stays written.
void post_gold_batch(const QString& mode, const GoldBatchData& data, const QString& person_name,
                     const GoldBatchLedgers& ledgers);

}  // namespace stock
