#pragma once

// The open profile's settings: app_settings rows over fixed defaults, read from memory, written one
// key at a time with a change event.

#include "core/records/change_capture.h"
#include "core/database/db_adapters.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace core::db {

class DataManager;

class SettingsManager {
 public:
  // Loads every stored setting of the data manager's profile; database errors propagate.
  explicit SettingsManager(DataManager& data_manager);

  DataManager& data_manager;
  BaseDBAdapter& db;
  const QString profile_id;
  // Values are what JSON holds: QString, bool, qint64, double, QVariantMap, QVariantList or null.
  QVariantMap settings;

  QVariantMap _load_settings();

  // A present key with no value gives no value, not `default_value`.
  QVariant get_setting(const QString& key, const QVariant& default_value = QVariant()) const;
  // Saves the key first; the map takes the new value only when the save committed, so a failed
  // save leaves the old value in memory (the failure propagates). An empty key is refused.
  void set_setting(const QString& key, const QVariant& value);
  // With a key: saves that key and value. Without: every entry of the map, one save each.
  void save_settings(const std::optional<QString>& specific_key = std::nullopt,
                     const QVariant& specific_value = QVariant());

  // company_name, company_address, tax_office, tax_number, company_phone, company_email,
  // document_prefix, each from the first of its keys that holds text.
  ColumnMap get_company_info() const;

  QVariantMap get_employees() const;
  void add_employee(const QString& emp_id, const QVariantMap& data);
  void delete_employee(const QString& emp_id);

  // "str", "bool", "int", "float", "dict", "list", "NoneType", "Decimal", "date", "datetime".
  static QString setting_type_name(const QVariant& value);
  static const ColumnMap& default_settings();
};

}  // namespace core::db
