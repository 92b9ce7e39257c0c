/*
 * Holds one profile's settings in a map that is filled from the table at construction, so later
 * reads need no query. A write encodes the value, upserts it inside a transaction and only then
 * reaches the map. The employees sit together in one entry, so changing one of them rewrites that
 * whole entry. The company block is worked out anew on each call by trying alternative keys in
 * order.
 */
#include "core/records/settings_manager.h"

#include "core/records/data_manager.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/stored_json.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>

namespace core::db {

namespace {

// The value as the company block reads it: no value, false, zero and empty containers are empty.
QString setting_text(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QString();
  switch (v.metaType().id()) {
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QString();
    case QMetaType::Double:
    case QMetaType::Float:
      // A double 0.0 counts as no value, so the company block moves on to its next key instead of
      // printing a zero.
      return v.toDouble() == 0.0 ? QString() : QString::fromStdString(core::json::format_double(v.toDouble()));
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      // Only the conversion that fits the held type yields entries and the other gives an empty
      // container, so both must be empty before the value counts as empty.
      if (v.toList().isEmpty() && v.toMap().isEmpty()) return QString();
      return QString::fromStdString(core::json::dumps_compact(core::json::from_variant(v)));
    default:
      break;
  }
  // Decimal is registered at run time and has no constant id for a case label, hence the test
  // after the switch.
  if (v.metaType() == QMetaType::fromType<Decimal>()) {
    const Decimal d = v.value<Decimal>();
    return d.is_zero() ? QString() : d.to_string();
  }
  const QString text = v.toString();
  // Integer types arrive here as "0" and count as empty, while a text "0" is something that was
  // entered and is kept.
  if (text == QLatin1String("0") && v.metaType().id() != QMetaType::QString) return QString();
  // Text made of spaces trims to nothing, which also lets the next key be tried.
  return text.trimmed();
}

}  // namespace

// The members are initialised in their declared order, so db and profile_id are ready when the
// body loads the map. data_manager and db are references: the data manager and its adapter must
// outlive this object.
SettingsManager::SettingsManager(DataManager& dm) : data_manager(dm), db(dm.db), profile_id(dm.profile_id) {
  settings = _load_settings();
}

// Built on first use and shared by every instance. The keys here decide which entries
// _load_settings adds when the table has no row for them.
const ColumnMap& SettingsManager::default_settings() {
  static const ColumnMap defaults{
      {QStringLiteral("language"), QStringLiteral("TR")},
      {QStringLiteral("display_currency"), QStringLiteral("TRY")},
      {QStringLiteral("theme_name"), QStringLiteral("Green Harmony")},
      {QStringLiteral("tab_position"), QStringLiteral("Sol")},
      {QStringLiteral("password_enabled"), false},
      {QStringLiteral("use_has_calculation"), false},
      {QStringLiteral("employees"), QVariantMap()},
      {QStringLiteral("shop_name"), QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI")},
      {QStringLiteral("shop_phone"), QString(QLatin1String(""))},
      {QStringLiteral("company_name"), QString(QLatin1String(""))},
      {QStringLiteral("company_address"), QString(QLatin1String(""))},
      {QStringLiteral("tax_office"), QString(QLatin1String(""))},
      {QStringLiteral("tax_number"), QString(QLatin1String(""))},
      {QStringLiteral("company_phone"), QString(QLatin1String(""))},
      {QStringLiteral("company_email"), QString(QLatin1String(""))},
      {QStringLiteral("document_prefix"), QStringLiteral("DOC")},
  };
  return defaults;
}

QVariantMap SettingsManager::_load_settings() {
  QVariantMap loaded;
  const Rows rows = db.fetch_all(
      QStringLiteral("SELECT setting_key, setting_value FROM app_settings WHERE profile_id = %s"), Params{profile_id});
  for (const Row& row : rows) {
    const QVariant stored = row.value(QStringLiteral("setting_value"));
    QVariant value;
    // A null column leaves the value invalid, but its key is still inserted below, so the default
    // does not take its place.
    if (stored.isValid() && !stored.isNull()) {
      const QString text = stored.toString();
      const std::optional<nlohmann::ordered_json> parsed = core::stored_json::read(text);
      // When the reader finds no JSON in the column, the stored text itself becomes the value
      // instead of being dropped.
      value = parsed ? core::json::to_variant(*parsed) : QVariant(text);
    }
    loaded.insert(row.value(QStringLiteral("setting_key")).toString(), value);
  }
  const ColumnMap& defaults = default_settings();
  for (const QString& key : defaults.keys()) {
    // Defaults fill the gaps in memory only; this writes nothing to the table. A later
    // save_settings() without a key does store them, since it walks the whole map.
    if (!loaded.contains(key)) loaded.insert(key, defaults.value(key));
  }
  return loaded;
}

QVariant SettingsManager::get_setting(const QString& key, const QVariant& default_value) const {
  const auto it = settings.constFind(key);
  return it == settings.constEnd() ? default_value : it.value();
}

void SettingsManager::set_setting(const QString& key, const QVariant& value) {
  // save_settings reads an empty key as "save everything", so letting one through would write the
  // whole map and lose this value.
  if (key.isEmpty()) throw core::ValidationError(QStringLiteral("Ayar anahtari bos olamaz"));
  // Saved first: a failed save must not leave memory claiming a value the table does not hold.
  save_settings(key, value);
  settings.insert(key, value);
}

// The null test comes first, so a null text is "NoneType" and not "str". JSON and Decimal are
// compared by metatype because their ids are not constants. A held JSON value that is neither
// object nor array falls to the default and gets its C++ type name.
QString SettingsManager::setting_type_name(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QStringLiteral("NoneType");
  if (value.metaType() == QMetaType::fromType<Decimal>()) return QStringLiteral("Decimal");
  if (value.metaType() == QMetaType::fromType<nlohmann::ordered_json>()) {
    const auto& j = *static_cast<const nlohmann::ordered_json*>(value.constData());
    if (j.is_object()) return QStringLiteral("dict");
    if (j.is_array()) return QStringLiteral("list");
  }
  switch (value.metaType().id()) {
    case QMetaType::QString:
      return QStringLiteral("str");
    case QMetaType::Bool:
      return QStringLiteral("bool");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      return QStringLiteral("int");
    case QMetaType::Double:
    case QMetaType::Float:
      return QStringLiteral("float");
    case QMetaType::QVariantMap:
      return QStringLiteral("dict");
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
      return QStringLiteral("list");
    case QMetaType::QDate:
      return QStringLiteral("date");
    case QMetaType::QDateTime:
      return QStringLiteral("datetime");
    case QMetaType::QUuid:
      return QStringLiteral("UUID");
    default:
      return QString::fromLatin1(value.typeName());
  }
}

void SettingsManager::save_settings(const std::optional<QString>& specific_key, const QVariant& specific_value) {
  if (!specific_key || specific_key->isEmpty()) {
    // The walk runs over a copy, so it does not depend on the member staying unchanged during the
    // saves.
    const QVariantMap all = settings;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
      // An empty key would lead the recursive call back into this branch, without end. Each entry
      // is saved by its own call, and an exception stops the walk at that key.
      if (!it.key().isEmpty()) save_settings(it.key(), it.value());
    }
    return;
  }
  const QString key = *specific_key;
  // Encoded before any database work, so a value without a JSON form writes nothing.
  const QString text = SyncJSONEncoder::dumps_q(specific_value);
  // Taken from the value, not from its JSON text: a Decimal and a string both encode as a JSON
  // string, and only the type name tells them apart.
  const QString type = setting_type_name(specific_value);
  db.transaction_scope([&](Cursor& cur) {
    upsert_app_setting(db, cur, profile_id, key, text, type, new_record_id(),
                       QStringLiteral("SettingsManager.save_settings"));
  });
}

ColumnMap SettingsManager::get_company_info() const {
  struct Field {
    const char* name;
    QStringList keys;
    const char* fallback;
  };
  // The order of the keys is their priority. With a blank company_name, no company_title or
  // firma_unvani and a shop_name of "Altin", company_name comes out as "Altin".
  static const std::vector<Field> table{
      {"company_name",
       {QStringLiteral("company_name"), QStringLiteral("company_title"), QStringLiteral("firma_unvani"),
        QStringLiteral("shop_name")},
       ""},
      {"company_address",
       {QStringLiteral("company_address"), QStringLiteral("firma_adresi"), QStringLiteral("shop_address")},
       ""},
      {"tax_office", {QStringLiteral("tax_office"), QStringLiteral("vergi_dairesi")}, ""},
      {"tax_number",
       {QStringLiteral("tax_number"), QStringLiteral("vergi_no"), QStringLiteral("tax_no"),
        QStringLiteral("vergi_numarasi")},
       ""},
      {"company_phone", {QStringLiteral("company_phone"), QStringLiteral("shop_phone")}, ""},
      {"company_email", {QStringLiteral("company_email"), QStringLiteral("email"), QStringLiteral("eposta")}, ""},
      {"document_prefix", {QStringLiteral("document_prefix")}, "DOC"},
  };
  ColumnMap info;
  for (const Field& f : table) {
    QString chosen = QString::fromLatin1(f.fallback);
    for (const QString& key : f.keys) {
      // An absent key gives an invalid value, which setting_text turns into empty text, so absent
      // and blank keys are passed over alike.
      const QString text = setting_text(get_setting(key));
      if (!text.isEmpty()) {
        chosen = text;
        break;
      }
    }
    info.insert(QString::fromLatin1(f.name), chosen);
  }
  return info;
}

// A stored value that is not a map, such as null or plain text, converts to an empty map, so
// callers see no employees rather than an error.
QVariantMap SettingsManager::get_employees() const {
  return get_setting(QStringLiteral("employees"), QVariantMap()).toMap();
}

void SettingsManager::add_employee(const QString& emp_id, const QVariantMap& data) {
  // Changes a copy and hands it to set_setting, so a failed save leaves the employees in memory as
  // they were. Data under an existing emp_id is replaced whole, not merged.
  QVariantMap employees = get_employees();
  employees.insert(emp_id, data);
  set_setting(QStringLiteral("employees"), employees);
}

void SettingsManager::delete_employee(const QString& emp_id) {
  QVariantMap employees = get_employees();
  // An unknown id returns before any save, so nothing is written for it.
  if (!employees.contains(emp_id)) return;
  employees.remove(emp_id);
  set_setting(QStringLiteral("employees"), employees);
}

}  // namespace core::db
