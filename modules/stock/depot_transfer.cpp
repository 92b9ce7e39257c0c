/*
 * Takes a manual move between two depots from the typed form to the ledger. check_transfer_form
 * reads the quantity and check_piece_transfer narrows it to a whole count for gold; both hand
 * refusals back as values to be shown. The postings throw instead, so that leaving posting_scope
 * by an exception undoes what was written. The checks run outside that transaction and the stock
 * may change after them, so transfer_pieces tests each piece again on the cursor and transfer_bulk
 * relies on the ledger's own refusal.
 */
#include "modules/stock/depot_transfer.h"

#include "core/config.h"
#include "core/errors.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "core/decimal_mark.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stock {

// Any index other than 1 or 2, -1 included, means gold.
QString depot_transfer_stock_type(int type_index) {
  switch (type_index) {
    case 1: return QStringLiteral("Scrap");
    case 2: return QStringLiteral("Ziynet");
    default: return QStringLiteral("Product");
  }
}

TransferCheck check_transfer_form(const TransferForm& form) {
  TransferCheck check;
  const QString product = form.product.trimmed();
  const QString quantity_text = form.quantity_text.trimmed();
  if (form.source.isEmpty() || form.target.isEmpty() || product.isEmpty() || quantity_text.isEmpty()) {
    check.refusal = TransferRefusal{false, QStringLiteral("Uyarı"),
                                    QStringLiteral("Lütfen tüm alanları doldurun (ürün ve Miktar).")};
    return check;
  }
  // Tested after the empty fields, so two depots left empty are reported as missing rather than as
  // equal.
  if (form.source == form.target) {
    check.refusal =
        TransferRefusal{false, QStringLiteral("Uyarı"), QStringLiteral("Kaynak ve hedef depolar farklı olmalıdır.")};
    return check;
  }
  const core::TypedNumber typed = core::read_typed_number(quantity_text, 3);
  const double quantity = typed.value ? typed.value->to_double() : 0.0;
  if (!typed.value || !std::isfinite(quantity) || !(quantity > 0)) {
    // Text with two possible readings or more than three decimals gets a message explaining that;
    // other refused input, such as a plain 0, gets the general one.
    const bool misread = typed.fault == core::TypedNumberFault::two_readings ||
                         typed.fault == core::TypedNumberFault::too_many_decimals;
    check.refusal = TransferRefusal{false, QStringLiteral("Hata"),
                                    misread ? core::typed_number_refusal(QStringLiteral("Miktar"), quantity_text, typed, 3)
                                            : QStringLiteral("Geçersiz miktar.")};
    return check;
  }
  check.quantity = quantity;
  return check;
}

PieceCheck check_piece_transfer(StockManager& stock, const QString& product, const QString& source,
                                double quantity) {
  PieceCheck check;
  // The upper bound is tested before the cast below, because converting a double that int cannot
  // hold is undefined. 2.0 passes as 2 and 2.5 is refused. The quantity is expected to be above 0,
  // as check_transfer_form leaves it.
  if (quantity != std::trunc(quantity) || quantity > std::numeric_limits<int>::max()) {
    check.refusal = TransferRefusal{false, QStringLiteral("Hata"),
                                    QStringLiteral("Altın transferi tam sayı (Adet) olmalıdır.")};
    return check;
  }
  const int pieces = static_cast<int>(quantity);
  // Counts rows, not quantities, since each row stands for one piece: with three matching rows a
  // request for 4 is refused and 3 is shown as available.
  int available = 0;
  // The server's match ignores case and trailing blanks; the count takes the exact name only.
  for (const core::db::StockItem& row : stock.get_by_item_type(product))
    if (row.item_type == product && row.depot_name == source && row.quantity > 0) ++available;
  if (available < pieces) {
    check.refusal = TransferRefusal{false, QStringLiteral("Yetersiz Stok"),
                                    QLatin1Char('\'') + source + QStringLiteral("' deposunda yeterli '") + product +
                                        QStringLiteral("' yok.\nMevcut: ") + QString::number(available) +
                                        QStringLiteral(" Adet")};
    return check;
  }
  check.pieces = pieces;
  return check;
}

QStringList depot_transfer_products(StockManager& stock, const QString& source) {
  // Rows of a depot are named after the profile's live depot of that name; rows without a depot
  // belong to the default one.
  const std::optional<QString> depot_id = stock.depot_manager.get_id_by_name(source);
  const bool default_depot = source == core::get_default_depot_name();
  // With neither a depot row nor the default name there is no condition to add, and the query
  // would end in empty brackets. The default name goes on even without a depot row, because stock
  // without a depot belongs to it.
  if (!depot_id && !default_depot) return {};
  QStringList depots;
  core::Params params{stock.profile_id, stock._stock_type_value()};
  if (depot_id) {
    depots << QStringLiteral("depot_id = %s");
    params << *depot_id;
  }
  if (default_depot) depots << QStringLiteral("depot_id IS NULL OR depot_id = ''");
  // Told apart byte by byte, as the names are stored: "bilezik" and "Bilezik" are two products.
  // The server finds them in the depot's stretch of the stock index without reading the rows.
  const core::Rows rows = stock.db.fetch_all(
      QStringLiteral("SELECT DISTINCT CAST(item_type_name AS BINARY) AS name FROM stock_items "
                     "WHERE profile_id = %s AND stock_type = %s AND is_deleted = 0 AND quantity > 0 AND (") +
          depots.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
      params);
  QStringList names;
  names.reserve(rows.size());
  for (const core::Row& row : rows) {
    // The cast to BINARY can bring the name back as raw bytes, which are decoded as UTF-8 here; a
    // driver that returns text is accepted too.
    const QVariant name = row.value(QStringLiteral("name"));
    names << (name.typeId() == QMetaType::QByteArray ? QString::fromUtf8(name.toByteArray()) : name.toString());
  }
  // Plain UTF-16 order: capitals, small letters, then the Turkish marked letters.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
  return names;
}

void transfer_pieces(StockManager& stock, BarcodeHistoryManager& history, StockMovementManager& log,
                     const QString& product, int requested, const QStringList& barcodes, const QString& source,
                     const QString& target, const QString& user) {
  // The row mapping names the depot by its name; a target gone meanwhile would leave pieces in
  // no depot at all.
  if (!stock.depot_manager.get_id_by_name(target)) throw core::ValidationError(QStringLiteral("Depo bulunamadı."));
  // Rows found before the transaction, each locked and checked again inside it.
  QStringList row_ids;
  const StockManager::RecordList candidates = stock.get_by_barcodes(barcodes);
  for (const QString& barcode : barcodes) {
    // The lookup is by barcode alone, so the exact barcode and the source depot are matched here,
    // and the row's id is kept for the locked read.
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const core::db::StockItem& row) {
      return row.unique_barcode == barcode && row.depot_name == source;
    });
    if (found == candidates.end())
      throw core::ValidationError(QStringLiteral("Parça kaynak depoda bulunamadı: ") + barcode);
    row_ids << found->id;
  }
  const QString desc = QStringLiteral("Depo Transferi (") + product + QLatin1Char(')');
  stock.db.posting_scope([&](core::Cursor& cursor) {
    for (qsizetype i = 0; i < barcodes.size(); ++i) {
      const QString& barcode = barcodes[i];
      const std::optional<core::db::StockItem> row = stock.find_by_id(row_ids[i], &cursor);
      // The piece may have been sold or moved since the first lookup; without this test the
      // history would tell of a move from a depot it had already left.
      if (!row || row->unique_barcode != barcode || row->depot_name != source)
        throw core::ValidationError(QStringLiteral("Parça kaynak depoda bulunamadı: ") + barcode);
      // An update that writes nothing must throw: if the third of three pieces fails, the first
      // two go back to the source as well.
      if (!stock.update_item(row->id, {{QStringLiteral("depot_name"), target}}, &cursor))
        throw core::ValidationError(QStringLiteral("Parça taşınamadı: ") + barcode);
      // Given the cursor, this raises when the history record is not written, so no piece changes
      // depot without its movement.
      history.log_movement(barcode, source, target, desc, user, &cursor);
    }
    // One entry covers the whole batch. Its quantity is the requested count, not the number of
    // barcodes, so the caller must pass the two in agreement.
    log.add_log(QStringLiteral("Product"), product, QStringLiteral("Transfer"), requested, source, target,
                QStringLiteral("Barkodlu Transfer: ") + barcodes.join(QStringLiteral(", ")), user, &cursor);
  });
}

void transfer_bulk(StockManager& stock, StockMovementManager& log, const QString& stock_type,
                   const QString& product, double quantity, const QString& source, const QString& target,
                   const QString& user) {
  stock.db.posting_scope([&](core::Cursor& cursor) {
    // The move comes first: a shortage or unknown depot raises here, before the log entry is
    // reached.
    stock.transfer_stock_bulk(product, quantity, source, target, &cursor);
    log.add_log(stock_type, product, QStringLiteral("Transfer"), quantity, source, target,
                QStringLiteral("Yığın Transferi"), user, &cursor);
  });
}

}  // namespace stock
