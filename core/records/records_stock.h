/*
 * Declares the stock and catalogue records as plain aggregates, with the members that a caller
 * must supply ahead of those that have defaults. Default ids and time stamps are produced anew for
 * each object that is not given them. Some members hold a readable name where the database row
 * holds an id, so a record and its row do not match one to one.
 */
#pragma once

// Records of the stock ledger and the product catalogue.

#include "core/records/record.h"

namespace core::db {

struct Category {
  QString name;
  QString profile_id = QString();
  QString id = new_record_id();
  // Missing from the field table, so it travels in memory only and code that walks fields() passes
  // it by.
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "Category";
  static constexpr const char* table = "categories";
  static const FieldTable<Category>& fields();
};

struct ProductDefinition {
  QString product_name;                       // column `name`
  QString category = QStringLiteral("Altın");  // no column: resolved to category_id by its manager
  QString barcode = QString();                // column `barcode_header`
  QString karat_purity = QString();
  double workmanship_fee = 0.0;
  QString workmanship_currency = QStringLiteral("TRY");
  double default_purchase_price = 0.0;
  double default_sale_price = 0.0;
  QString purchase_currency = QStringLiteral("TRY");
  QString sale_currency = QStringLiteral("TRY");
  double purchase_milyem = 1.0;
  double sale_milyem = 1.0;
  bool is_active = true;
  double default_weight_gr = 0.0;
  QString stock_type = QStringLiteral("Product");
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  // Empty means that no category has been resolved yet, which differs from an empty text. It
  // starts empty even though `category` above already has a default name.
  std::optional<QString> category_id = std::nullopt;
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "ProductDefinition";
  static constexpr const char* table = "product_definitions";
  static const FieldTable<ProductDefinition>& fields();
};

struct Depot {
  QString name;
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "Depot";
  static constexpr const char* table = "depots";
  static const FieldTable<Depot>& fields();
};

struct StockItem {
  QString item_type;   // column `item_type_name`
  // No initializer: after `StockItem s;` the value is indeterminate until assigned, whereas
  // quantity_gr below starts at 0. The two are separate numbers, and changing one does not adjust
  // the other.
  double quantity;
  QString depot_name;  // no column: the row holds depot_id
  QString stock_type = QStringLiteral("Product");
  double purchase_price_base = 0.0;
  QString unique_barcode = QString();
  double quantity_gr = 0.0;
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "StockItem";
  static constexpr const char* table = "stock_items";
  static const FieldTable<StockItem>& fields();
};

struct StockMovement {
  QString date;  // display date-time "DD.MM.YYYY HH:MM"
  QString item_type;
  QString product_name;
  QString operation_type;
  double quantity;
  QString source;
  QString destination;
  QString description;
  // Applies whenever the creator names no user, so code that must record who made the movement has
  // to set it.
  QString user = QStringLiteral("Admin");
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "StockMovement";
  static constexpr const char* table = "stock_movements";
  static const FieldTable<StockMovement>& fields();
};

struct BarcodeHistory {
  QString barcode;
  QString product_type;
  double gram;
  QString karat;
  QString buy_date = QString();  // display date-time
  QString buy_from = QString();
  double buy_price = 0.0;
  QString buy_method = QString();
  // Not linked to the sell_ members below: marking an item as sold leaves the date, buyer, price
  // and method at their empty defaults until they are set too.
  bool is_sold = false;
  QString sell_date = QString();  // display date-time
  QString sell_to = QString();
  double sell_price = 0.0;
  QString sell_method = QString();
  // Starts as an empty array, so it is written as [] and not null, and a loop over it runs zero
  // times.
  nlohmann::ordered_json movements = nlohmann::ordered_json::array();  // column `movements_json`
  QString id = new_record_id();
  QString created_at = creation_stamp();
  QString updated_at = creation_stamp();
  QString profile_id = QString();
  std::optional<QString> _branch_name = std::nullopt;

  static constexpr const char* type_name = "BarcodeHistory";
  static constexpr const char* table = "barcode_history";
  static const FieldTable<BarcodeHistory>& fields();
};

}  // namespace core::db
