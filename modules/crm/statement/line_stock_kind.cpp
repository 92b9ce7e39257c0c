/*
 * Settles a kind in falling order of trust: the stock a posting mode spells out, then the
 * definition book holding the exact product name, then the hint in the type text. A mode that
 * names a stock ends the search before any book is read.
 */
#include "modules/crm/statement/line_stock_kind.h"

#include "core/text_case.h"
#include "modules/crm/history_description.h"
#include "modules/stock/product_definition_manager.h"

#include <array>
#include <utility>

namespace crm {

namespace {

const QString kProduct = QStringLiteral("Product");
const QString kZiynet = QStringLiteral("Ziynet");
const QString kScrap = QStringLiteral("Scrap");

// Any kind but the two tested, an empty one included, falls to the gold product book.
stock::ProductDefinitionManager* books_of(const DefinitionBooks& books, const QString& kind) {
  if (kind == kZiynet) return books.ziynet;
  if (kind == kScrap) return books.scrap;
  return books.product;
}

// The server compares names blind to case: the definition must carry the product's own spelling.
bool names(stock::ProductDefinitionManager* manager, const QString& product) {
  if (!manager) return false;
  const std::optional<core::db::ProductDefinition> found =
      manager->find_by_attribute(QStringLiteral("product_name"), product);
  return found && found->product_name == product;
}

}  // namespace

QString mode_stock_kind(const QString& mode) {
  const QString upper = core::unicode_upper(mode);
  if (upper.contains(QLatin1String("ZIYNET"))) return kZiynet;
  if (upper.contains(QLatin1String("SCRAP"))) return kScrap;
  if (upper.contains(QLatin1String("PRODUCT"))) return kProduct;
  return QString();
}

QString product_stock_kind(const DefinitionBooks& books, const QString& product, const QString& preferred) {
  const QString name = product.trimmed();
  if (name.isEmpty()) return preferred;
  if (names(books_of(books, preferred), name)) return preferred;
  // The preferred book has already been asked, so it is skipped: with "Ziynet" preferred, gold
  // products come next, then scrap.
  for (const QString& kind : {kProduct, kZiynet, kScrap})
    if (kind != preferred && names(books_of(books, kind), name)) return kind;
  return preferred;
}

QString line_stock_kind(const DefinitionBooks& books, const QString& product, const QString& mode,
                        const QString& type_text) {
  if (const QString posted = mode_stock_kind(mode); !posted.isEmpty()) return posted;
  QString told = kProduct;
  // Both spellings are tested because a dotted "İ" and a plain "I" are different letters to
  // contains().
  if (type_text.contains(QStringLiteral("ZİYNET")) || type_text.contains(QLatin1String("ZIYNET")))
    told = kZiynet;
  else if (type_text.contains(QLatin1String("HURDA")) || type_text.contains(QLatin1String("SCRAP")))
    told = kScrap;
  return product_stock_kind(books, product, told);
}

bool is_stock_record(const QString& description) {
  const HistoryDescription record = HistoryDescription::read(description);
  // A money mode such as "CashPaidIn" names no stock, so its record fails here even when it
  // carries a product.
  return record.is_json() && !record.main_product().trimmed().isEmpty() && !mode_stock_kind(record.mode()).isEmpty();
}

}  // namespace crm
