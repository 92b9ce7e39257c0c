#include "modules/stock/depot_content.h"

#include "core/errors.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_status.h"

#include <cmath>

namespace stock {

QVariantMap DepotContentRow::to_map() const {
  return {{QStringLiteral("type"), type},   {QStringLiteral("name"), name},   {QStringLiteral("detail"), detail},
          {QStringLiteral("qty"), qty},     {QStringLiteral("gram"), gram},   {QStringLiteral("value"), value},
          {QStringLiteral("id"), id},       {QStringLiteral("manager"), manager}};
}

std::vector<DepotContentRow> collect_depot_content(StockManager& manager, const QString& type_label,
                                                   const QString& id_prefix, const QString& depot_name) {
  std::vector<DepotContentRow> out;
  for (const core::db::StockItem& item : manager.get_all()) {
    const double qty = std::isfinite(item.quantity) ? item.quantity : 0.0;
    if (item.depot_name != depot_name || !(qty > 0)) continue;
    DepotContentRow row;
    row.type = type_label;
    row.name = item.item_type.isEmpty() ? QStringLiteral("Bilinmeyen") : item.item_type;
    row.detail = item.unique_barcode.isEmpty() ? QStringLiteral("(Yığın)") : item.unique_barcode;
    row.qty = qty;
    row.gram = (std::isfinite(item.quantity_gr) && item.quantity_gr != 0) ? item.quantity_gr : qty;
    // The same basis as the stock list's value: a weighed piece counts by its grams.
    const double value = purchase_value(item);
    row.value = std::isfinite(value) ? value : 0.0;
    row.id = item.id;
    row.manager = id_prefix;
    out.push_back(std::move(row));
  }
  return out;
}

QString depot_content_detail_text(const DepotContentRow& row) {
  if (row.type == QLatin1String("Ziynet") && row.detail == QStringLiteral("(Yığın)")) return QStringLiteral("(Adet)");
  return row.detail;
}

QString depot_content_quantity_text(const DepotContentRow& row, const core::SafeLangDict& lang) {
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
