#pragma once

#include "core/constants.h"
#include "core/records/base_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_stock.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace stock {

// The catalogue entries of one stock type ("Product", "Ziynet" or "Scrap") in the shared table.
class ProductDefinitionManager : public core::db::BaseManager<core::db::ProductDefinition> {
 public:
  ProductDefinitionManager(core::db::DataManager& data_manager, const QString& stock_type);
  ProductDefinitionManager(core::db::DataManager& data_manager, core::StockType stock_type);

  QString stock_type_filter;

  QString _stock_type_value() const;

  std::optional<core::db::ColumnMap> _custom_map_to_sql(const core::db::ProductDefinition& item,
                                                        core::db::ColumnMap& sql_data) override;
  std::optional<core::db::ProductDefinition> _custom_map_from_sql(const core::Row& row) override;

  RecordList get_all() override;
  std::optional<core::db::ProductDefinition> find_by_id(const QString& item_id,
                                                        core::Cursor* cursor = nullptr) override;
  std::optional<core::db::ProductDefinition> find_by_attribute(const QString& attr_name,
                                                               const QVariant& value) override;
  QStringList get_product_names();
  // An active definition of this stock type named `name` as the server compares names, other than
  // `except_id`. Unlike find_by_attribute it looks past inactive twins, which may come first.
  std::optional<core::db::ProductDefinition> find_active_by_name(const QString& name,
                                                                 const QString& except_id = QString());

  // Stamps the stock type and the default fee currency, then inserts; a category named on the
  // record is found or created in the same transaction as the definition.
  void add_item(const core::db::ProductDefinition& item, core::Cursor* cursor = nullptr) override;
  bool update_item(const QString& item_id, const core::db::ColumnMap& new_data,
                   core::Cursor* cursor = nullptr) override;

  // A stored number as a double: NULL, empty and unreadable values give `default_value`.
  static double to_float(const QVariant& value, double default_value = 0.0);

 protected:
  void _load_related(const core::Rows& rows) override;
  void _forget_related() override;

 private:
  // The categories named by the result set being mapped, by id; unset outside a mapping.
  std::optional<QHash<QString, QVariant>> _category_names;
};

// Whether stock rows or sale items still name the definition: exact text, no trimming or folding.
// Malformed sale items (not an object, no text under "type") name nothing.
bool definition_in_use(const QString& name, const std::vector<core::db::StockItem>& stock_rows,
                       const std::vector<core::db::Sale>& sales);

}  // namespace stock
