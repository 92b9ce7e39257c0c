/*
 * Gives every profile a gold and a silver category as soon as the manager is built, and lists the
 * category names in code-point order.
 */
#include "modules/stock/category_manager.h"

#include "modules/stock/builtin_defaults.h"

namespace stock {

CategoryManager::CategoryManager(core::db::DataManager& data_manager)
    : BaseManager(data_manager, QStringLiteral("categories")) {
  const QString gold_key = QStringLiteral("default_category_gold");
  const QString gold = QStringLiteral("Altın");
  // A row named in any known language counts as present, so changing the language adds no second
  // gold category.
  ensure_builtin_row(*this, gold_key, gold, core::get_language_text(gold_key, gold));
  const QString silver_key = QStringLiteral("default_category_silver");
  const QString silver = QStringLiteral("Gümüş");
  ensure_builtin_row(*this, silver_key, silver, core::get_language_text(silver_key, silver));
}

QStringList CategoryManager::get_category_names() {
  QStringList names;
  for (const core::db::Category& category : get_all()) names << category.name;
  return sorted_by_code_point(names);
}

}  // namespace stock
