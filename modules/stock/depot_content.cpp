/*
 * Works out which stock rows belong to a depot name and turns them into the content table's rows
 * and texts. for_each_depot_row translates the name into conditions on depot_id and streams the
 * matching rows; collect_depot_content builds on it, and the two text functions later choose their
 * wording from the type and detail it filled in. The delete test goes another way: it compares the
 * depot names of the managers' own records, so emptied rows count there while the paged read skips
 * them.
 */
#include "modules/stock/depot_content.h"

#include "core/errors.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_status.h"

#include <cmath>

namespace stock {

QVariantMap DepotContentRow::to_map() const {
  return {{QStringLiteral("type"), type},   {QStringLiteral("name"), name},   {QStringLiteral("detail"), detail},
          {QStringLiteral("qty"), qty},     {QStringLiteral("gram"), gram},   {QStringLiteral("value"), value},
          {QStringLiteral("id"), id},       {QStringLiteral("manager"), manager}};
}

namespace {

// Rows are read this many at a time, so a depot of two hundred thousand rows never sits in memory
// as whole result sets.
constexpr int kContentPage = 5000;

}  // namespace

void for_each_depot_row(StockManager& manager, const QString& depot_name, DepotNameMatch match,
                        const std::function<void(const core::Row&)>& take) {
  const auto named = [match](const QString& name) {
    return match == DepotNameMatch::Trimmed ? name.trimmed() : name;
  };
  QStringList depot_rules;
  core::Params depot_params;
  for (const core::Row& depot : manager.db.fetch_all(
           QStringLiteral("SELECT id, name FROM depots WHERE profile_id = %s AND is_deleted = 0"), {manager.profile_id})) {
    // Under Trimmed several depots can match, "Vitrin" and "Vitrin " for example, and each adds
    // its own id rule. Only the stored name is trimmed here, so the caller passes depot_name
    // without outer blanks.
    if (named(depot.value(QStringLiteral("name")).toString()) != depot_name) continue;
    depot_rules << QStringLiteral("depot_id = %s");
    depot_params << depot.value(QStringLiteral("id"));
  }
  // This rule holds an OR without brackets of its own; it stays correct because the rules are
  // joined by OR alone and the query brackets them as a whole.
  if (named(core::get_default_depot_name()) == depot_name) depot_rules << QStringLiteral("depot_id IS NULL OR depot_id = ''");
  // Rows without a depot id fail the first test, so they stay with the default depot and are not
  // listed here as well.
  if (depot_name == QLatin1String("Unknown")) {
    depot_rules << QStringLiteral(
        "(depot_id <> '' AND depot_id NOT IN (SELECT id FROM depots WHERE profile_id = %s AND is_deleted = 0))");
    depot_params << manager.profile_id;
  }
  if (depot_rules.isEmpty()) return;
  const QString sql =
      QStringLiteral("SELECT id, item_type_name, unique_barcode, quantity, quantity_gr, purchase_price_base "
                     "FROM stock_items WHERE profile_id = %s AND stock_type = %s AND is_deleted = 0 AND quantity > 0 "
                     "AND (") +
      depot_rules.join(QStringLiteral(" OR ")) + QStringLiteral(") AND id > %s ORDER BY id LIMIT ") +
      QString::number(kContentPage);
  QString after;
  // Each page starts after the last id of the one before, so rows that vanish between two reads do
  // not shift the rest, as an offset would. 12000 rows take three reads (5000, 5000, 2000);
  // exactly 5000 take a second, empty one.
  for (;;) {
    core::Params params{manager.profile_id, manager._stock_type_value()};
    // Placeholders are filled by position: profile, stock type, the ids of the depot rules, then
    // the id to go on from. A new rule must add its text and its parameters in the same order.
    params << depot_params << after;
    const core::Rows rows = manager.db.fetch_all(sql, params);
    for (const core::Row& stored : rows) take(stored);
    if (rows.size() < kContentPage) break;
    after = rows.back().value(QStringLiteral("id")).toString();
  }
}

std::vector<DepotContentRow> collect_depot_content(StockManager& manager, const QString& type_label,
                                                   const QString& id_prefix, const QString& depot_name) {
  std::vector<DepotContentRow> out;
  // Told apart as the names are stored: "Vitrin" is not "vitrin".
  for_each_depot_row(manager, depot_name, DepotNameMatch::Exact, [&](const core::Row& stored) {
    // A carrier for the three numbers the pricing works on, never stored. A row of 2 pieces
    // weighing 7.5 gr at 100 is worth 750; without grams it is worth 200.
    core::db::StockItem item;
    item.quantity = row_double(stored, "quantity");
    item.quantity_gr = row_double(stored, "quantity_gr");
    item.purchase_price_base = row_double(stored, "purchase_price_base");
    const QString name = stored.value(QStringLiteral("item_type_name")).toString();
    const QString barcode = stored.value(QStringLiteral("unique_barcode")).toString();
    DepotContentRow row;
    row.type = type_label;
    row.name = name.isEmpty() ? QStringLiteral("Bilinmeyen") : name;
    row.detail = barcode.isEmpty() ? QStringLiteral("(Yığın)") : barcode;
    // The server's numbers are finite, and the read keeps quantities above 0 only.
    row.qty = item.quantity;
    row.gram = item.quantity_gr != 0 ? item.quantity_gr : row.qty;
    // The same basis as the stock list's value: a weighed piece counts by its grams.
    row.value = purchase_value(item);
    row.id = stored.value(QStringLiteral("id")).toString();
    row.manager = id_prefix;
    out.push_back(std::move(row));
  });
  return out;
}

QString depot_content_detail_text(const DepotContentRow& row) {
  if (row.type == QLatin1String("Ziynet") && row.detail == QStringLiteral("(Yığın)")) return QStringLiteral("(Adet)");
  return row.detail;
}

QString depot_content_quantity_text(const DepotContentRow& row, const core::SafeLangDict& lang) {
  // The label may be in the user's language or the fixed Turkish one. Scrap missed by this test
  // would lose its fraction: 12.5 would read as 12 pieces.
  const bool scrap = row.type == lang.get(QStringLiteral("scrap"), QStringLiteral("Scrap")) ||
                     row.type == QLatin1String("Hurda");
  if (scrap) return core::format_number(row.qty, 3) + QStringLiteral(" gr");
  return QString::number(static_cast<qint64>(std::trunc(row.qty))) + QLatin1Char(' ') +
         lang.get(QStringLiteral("pieces"), QStringLiteral("Pieces"));
}

bool depot_holds_stock(const std::vector<StockManager*>& managers, const QString& depot_name) {
  for (StockManager* manager : managers) {
    if (!manager) continue;
    for (const core::db::StockItem& item : manager->get_all())
      if (item.depot_name == depot_name) return true;
  }
  return false;
}

void check_depot_name_length(const QString& name) {
  // The column counts characters, not UTF-16 units.
  if (name.toUcs4().size() > kDepotNameMaxLength)
    throw core::ValidationError(
        QStringLiteral("Depo adı en fazla %1 karakter olabilir.").arg(kDepotNameMaxLength));
}

}  // namespace stock
