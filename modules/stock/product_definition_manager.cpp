/*
 * Reads and writes the product definitions of one stock type on top of BaseManager, with the
 * queries here limited to that type, the profile and rows not deleted. The two mapping hooks
 * translate between record and row, and on a write turn a category name into an id, creating the
 * category when it is new. The hooks receive no cursor, so add_item and update_item publish theirs
 * in a thread-local for the length of the write. Category names can be loaded ahead for a set of
 * rows, which spares the mapping a query per row.
 */
#include "modules/stock/product_definition_manager.h"

#include "core/config.h"
#include "core/records/cursor_reads.h"
#include "core/ids.h"
#include "core/logging.h"
#include "modules/stock/builtin_defaults.h"
#include "modules/stock/row_values.h"


namespace stock {

using core::db::ColumnMap;
using core::db::ProductDefinition;

namespace {

// The cursor of the write being mapped on this thread: a category the hook creates joins that
// write's transaction and its change event, instead of committing on its own.
thread_local core::Cursor* t_write_cursor = nullptr;

// Puts back the previous cursor, not null, so a nested write on this thread leaves the outer one
// its own. The destructor also runs when the write throws, so no later write meets a cursor that
// is gone. A copy would restore twice, hence the deleted copies.
class WriteCursorScope {
 public:
  explicit WriteCursorScope(core::Cursor* cursor) : previous_(t_write_cursor) { t_write_cursor = cursor; }
  ~WriteCursorScope() { t_write_cursor = previous_; }
  WriteCursorScope(const WriteCursorScope&) = delete;
  WriteCursorScope& operator=(const WriteCursorScope&) = delete;

 private:
  core::Cursor* previous_;
};

// Empty text counts as missing, so an empty currency reads as the fallback.
QString text_or(const core::Row& row, const char* column, const QString& fallback) {
  const QString text = row_text(row, column);
  return text.isEmpty() ? fallback : text;
}

}  // namespace

ProductDefinitionManager::ProductDefinitionManager(core::db::DataManager& data_manager, const QString& stock_type)
    : BaseManager(data_manager, QStringLiteral("product_definitions")), stock_type_filter(stock_type) {}

ProductDefinitionManager::ProductDefinitionManager(core::db::DataManager& data_manager, core::StockType stock_type)
    : ProductDefinitionManager(data_manager, core::value(stock_type)) {}

QString ProductDefinitionManager::_stock_type_value() const { return stock_type_filter; }

// The default replaces only what strict_number rejects; a number it reads as 0 stays 0.
double ProductDefinitionManager::to_float(const QVariant& value, double default_value) {
  return strict_number(value).value_or(default_value);
}

// The record's product_name and barcode are the columns name and barcode_header, so each value
// moves to its column's key and the old key is dropped. find_by_attribute makes the same
// translation and has to change along with it.
std::optional<ColumnMap> ProductDefinitionManager::_custom_map_to_sql(const ProductDefinition& item,
                                                                      ColumnMap& sql_data) {
  sql_data.insert(QStringLiteral("name"), item.product_name);
  sql_data.remove(QStringLiteral("product_name"));
  sql_data.insert(QStringLiteral("barcode_header"), item.barcode);
  sql_data.remove(QStringLiteral("barcode"));

  // An id on the record wins and the name is then not looked at; only a name without an id is
  // searched for or created.
  QString category_id = item.category_id.value_or(QString());
  const QString category_name = item.category.trimmed();
  if (category_id.isEmpty() && !category_name.isEmpty()) {
    const QString lookup = QStringLiteral("SELECT id FROM categories WHERE name=%s AND profile_id=%s LIMIT 1");
    // Read on the write's own cursor, so a category added earlier in the same uncommitted
    // transaction is found and not created a second time.
    const std::optional<core::Row> found =
        core::db::fetch_one_on(db, t_write_cursor, lookup, {category_name, profile_id});
    if (found) {
      category_id = found->value(QStringLiteral("id")).toString();
    } else {
      core::db::BaseManager<core::db::Category> categories(data_manager, QStringLiteral("categories"));
      core::db::Category category{.name = category_name};
      categories.add_item(category, t_write_cursor);
      category_id = category.id;
    }
  }
  // No category is written as NULL, not as empty text.
  sql_data.insert(QStringLiteral("category_id"), category_id.isEmpty() ? QVariant() : QVariant(category_id));
  sql_data.remove(QStringLiteral("category"));
  return sql_data;
}

std::optional<ProductDefinition> ProductDefinitionManager::_custom_map_from_sql(const core::Row& row) {
  // This name stays when the row has no category id, or when its id leads to no name or an empty
  // one.
  QString category = core::get_language_text(QStringLiteral("default_category_gold"), QStringLiteral("Altın"));
  const QString category_id = row_text(row, "category_id");
  if (!category_id.isEmpty()) {
    std::optional<QVariant> found;
    // Once names are loaded they count as complete: an id not among them gets the default name,
    // without a query.
    if (_category_names) {
      const auto it = _category_names->constFind(_id_key(category_id));
      if (it != _category_names->constEnd()) found = it.value();
    } else if (const std::optional<core::Row> one = db.fetch_one(
                   QStringLiteral("SELECT name FROM categories WHERE id=%s AND profile_id=%s LIMIT 1"),
                   {category_id, profile_id})) {
      found = one->value(QStringLiteral("name"));
    }
    if (found && !found->isNull() && !found->toString().isEmpty()) category = found->toString();
  }

  ProductDefinition record{.product_name = row_text(row, "name")};
  record.category = category;
  record.barcode = row_text(row, "barcode_header");
  record.karat_purity = row_text(row, "karat_purity");
  record.workmanship_fee = to_float(row.value(QStringLiteral("workmanship_fee")));
  record.workmanship_currency = text_or(row, "workmanship_currency", QStringLiteral("TRY"));
  record.default_purchase_price = to_float(row.value(QStringLiteral("default_purchase_price")));
  record.default_sale_price = to_float(row.value(QStringLiteral("default_sale_price")));
  record.purchase_currency = text_or(row, "purchase_currency", QStringLiteral("TRY"));
  record.sale_currency = text_or(row, "sale_currency", QStringLiteral("TRY"));
  // Fees and prices fall back to 0, but a milyem to 1.0; a purity of 0 would make gross_to_has_995
  // return 0 for any weight.
  record.purchase_milyem = to_float(row.value(QStringLiteral("purchase_milyem")), 1.0);
  record.sale_milyem = to_float(row.value(QStringLiteral("sale_milyem")), 1.0);
  // A row read without this column counts as active, while a NULL or unreadable value in it counts
  // as inactive.
  if (row.contains(QStringLiteral("is_active"))) {
    const QVariant active = row.value(QStringLiteral("is_active"));
    record.is_active = !active.isNull() && to_float(active) != 0.0;
  } else {
    record.is_active = true;
  }
  record.default_weight_gr = to_float(row.value(QStringLiteral("default_weight_gr")));
  record.stock_type = text_or(row, "stock_type", QStringLiteral("Product"));
  // A row without an id gets a fresh one, different at each read, so it cannot serve to find the
  // row again.
  record.id = text_or(row, "id", core::new_uuid());
  record.created_at = row_stamp_text(row, "created_at");
  record.updated_at = row_stamp_text(row, "updated_at");
  record.profile_id = row_text(row, "profile_id");
  // Keeps NULL (no value) apart from an id stored as empty text.
  if (category_id.isEmpty()) {
    record.category_id = row.value(QStringLiteral("category_id")).isNull() ? std::nullopt : std::optional(category_id);
  } else {
    record.category_id = category_id;
  }
  return record;
}

void ProductDefinitionManager::_load_related(const core::Rows& rows) {
  _category_names =
      _values_by_id(QStringLiteral("categories"), QStringLiteral("name"), _ids_in(rows, QStringLiteral("category_id")));
}

// Dropped, not emptied: an empty map would still count as loaded and give each category the
// default name, whereas without one the mapping queries again.
void ProductDefinitionManager::_forget_related() { _category_names.reset(); }

// Inactive definitions are included; get_product_names filters them out itself.
ProductDefinitionManager::RecordList ProductDefinitionManager::get_all() {
  return _records_from_rows(db.fetch_all(
      QStringLiteral("SELECT * FROM product_definitions WHERE profile_id = %s AND is_deleted = 0 AND stock_type = %s"),
      {profile_id, _stock_type_value()}));
}

std::optional<ProductDefinition> ProductDefinitionManager::find_by_id(const QString& item_id, core::Cursor* cursor) {
  // The stock type is part of the condition, so an id belonging to another type is reported as not
  // found.
  QString sql = QStringLiteral(
      "SELECT * FROM product_definitions WHERE id = %s AND profile_id = %s AND is_deleted = 0 AND stock_type = %s "
      "LIMIT 1");
  const core::Params params{item_id, profile_id, _stock_type_value()};
  std::optional<core::Row> row;
  if (cursor) {
    // On a cursor this is the read of an update: lock the row so a concurrent edit waits.
    cursor->execute(sql + QStringLiteral(" FOR UPDATE"), params);
    row = cursor->fetchone();
  } else {
    row = db.fetch_one(sql, params);
  }
  if (!row) return std::nullopt;
  return _map_sql_to_dataclass(*row);
}

std::optional<ProductDefinition> ProductDefinitionManager::find_by_attribute(const QString& attr_name,
                                                                              const QVariant& value) {
  // Any other attribute name is taken as the column itself. It is quoted into the text because a
  // placeholder can stand for a value, not for a column.
  QString column = attr_name;
  if (attr_name == QLatin1String("product_name")) column = QStringLiteral("name");
  if (attr_name == QLatin1String("barcode")) column = QStringLiteral("barcode_header");
  const std::optional<core::Row> row = db.fetch_one(
      QStringLiteral("SELECT * FROM product_definitions WHERE ") + _quote_identifier(column) +
          QStringLiteral(" = %s AND profile_id = %s AND is_deleted = 0 AND stock_type = %s LIMIT 1"),
      {value, profile_id, _stock_type_value()});
  if (!row) return std::nullopt;
  return _map_sql_to_dataclass(*row);
}

QStringList ProductDefinitionManager::get_product_names() {
  QStringList names;
  for (const ProductDefinition& definition : get_all())
    if (definition.is_active) names << definition.product_name;
  // Code point order is not Turkish alphabetical order: a name starting with Ç comes after one
  // starting with Z.
  return sorted_by_code_point(names);
}

// Leaving out `except_id` lets a definition being edited look for others of its name without
// finding itself.
std::optional<ProductDefinition> ProductDefinitionManager::find_active_by_name(const QString& name,
                                                                                const QString& except_id) {
  const std::optional<core::Row> row = db.fetch_one(
      QStringLiteral("SELECT * FROM product_definitions WHERE name = %s AND profile_id = %s AND is_deleted = 0 "
                     "AND stock_type = %s AND is_active = 1 AND id <> %s LIMIT 1"),
      {name, profile_id, _stock_type_value(), except_id});
  if (!row) return std::nullopt;
  return _map_sql_to_dataclass(*row);
}

void ProductDefinitionManager::add_item(const ProductDefinition& item, core::Cursor* cursor) {
  _ensure_write_allowed(QString::fromUtf8(core::db::ADD_REFUSAL));
  ProductDefinition record = item;
  // Overwrites whatever type the item carries, since a row of another type would be invisible to
  // this manager's reads. The change is made on a copy, so the caller's item keeps its own.
  record.stock_type = _stock_type_value();
  if (record.workmanship_currency.isEmpty()) record.workmanship_currency = QStringLiteral("TRY");
  if (cursor) {
    WriteCursorScope scope(cursor);
    BaseManager::add_item(record, cursor);
    return;
  }
  // One transaction for both inserts: if the definition fails, a category created for it is rolled
  // back too.
  db.transaction_scope([&](core::Cursor& cur) {
    WriteCursorScope scope(&cur);
    BaseManager::add_item(record, &cur);
  });
}

bool ProductDefinitionManager::update_item(const QString& item_id, const ColumnMap& new_data, core::Cursor* cursor) {
  // Outside the try, so a refusal raised here reaches the caller and is not turned into false.
  _ensure_write_allowed(QString::fromUtf8(core::db::UPDATE_REFUSAL));
  // On the caller's cursor exceptions pass through, as the caller owns the transaction and must
  // learn that it failed.
  if (cursor) {
    WriteCursorScope scope(cursor);
    return BaseManager::update_item(item_id, new_data, cursor);
  }
  try {
    // The catch surrounds the whole scope, so an exception leaves the transaction before it
    // becomes false; caught inside, it would look like a normal end.
    return db.transaction_scope([&](core::Cursor& cur) {
      WriteCursorScope scope(&cur);
      return BaseManager::update_item(item_id, new_data, &cur);
    });
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Update Item Error in ") + table_name + QStringLiteral(": ") +
                                           QString::fromUtf8(e.what());
    return false;
  }
}

// Stock rows and sales refer to a definition by name, so the search is by exact name, stock first,
// and ends at the first match.
bool definition_in_use(const QString& name, const std::vector<core::db::StockItem>& stock_rows,
                       const std::vector<core::db::Sale>& sales) {
  for (const core::db::StockItem& row : stock_rows)
    if (row.item_type == name) return true;
  const std::string wanted = name.toStdString();
  for (const core::db::Sale& sale : sales) {
    if (!sale.products_sold.is_array()) continue;
    for (const auto& item : sale.products_sold) {
      if (!item.is_object()) continue;
      // The type is tested before it is read, because get<std::string> throws on a JSON value that
      // is not a string; such entries are passed over.
      const auto type = item.find("type");
      if (type != item.end() && type->is_string() && type->get<std::string>() == wanted) return true;
    }
  }
  return false;
}

}  // namespace stock
