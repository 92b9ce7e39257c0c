/*
 * Works on a two-level map, stock type and then transaction type, where each page's record is
 * itself a map held in a QVariant.
 */
#include "ui/widgets/counter_page.h"

namespace counter {

const QStringList& registry_stock_types() {
  static const QStringList types{QStringLiteral("Product"), QStringLiteral("Scrap"), QStringLiteral("Ziynet")};
  return types;
}

std::optional<QVariantMap> page_record(const PageRegistry& pages, const QString& stock_type,
                                       const QString& transaction_type) {
  const auto entry = pages.constFind(stock_type);
  if (entry == pages.constEnd() || !entry->contains(transaction_type)) return std::nullopt;
  return entry->value(transaction_type).toMap();
}

void set_page_value(PageRegistry& pages, const QString& stock_type, const QString& transaction_type,
                    const QString& key, const QVariant& value) {
  QVariantMap& entry = pages[stock_type];
  // toMap gives a copy, so the changed record has to be inserted back. Missing levels are created
  // along the way.
  QVariantMap record = entry.value(transaction_type).toMap();
  record.insert(key, value);
  entry.insert(transaction_type, record);
}

}  // namespace counter
