// The account scope of profile sync and the start-up bootstrap's small state file.

#include "core/account/tenant_manager.h"

#include "core/bounded_json.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/text_case.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace core {
namespace {

using Json = nlohmann::ordered_json;

QString int_error_text(const Json& value) { return QStringLiteral("invalid literal for int(): ") + _json_text(value); }

// The record's value as text, trimmed and lower-cased; empty values give empty text.
QString scope_part(const AccountRecord& record, const char* key) {
  const auto it = record.fields().find(key);
  if (it == record.fields().end() || _json_is_empty(*it)) return {};
  return unicode_lower(_json_text(*it).trimmed());
}

}  // namespace

qint64 _json_int(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const std::uint64_t number = value.get<std::uint64_t>();
      // Checked before the cast, because 9223372036854775808 fits the unsigned type but not
      // qint64.
      if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        throw ValidationError(int_error_text(value));
      return static_cast<qint64>(number);
    }
    case Json::value_t::number_float: {
      const double number = std::trunc(value.get<double>());
      // 2^63 itself is out of range; every double below it converts exactly.
      if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        throw ValidationError(int_error_text(value));
      return static_cast<qint64>(number);
    }
    case Json::value_t::string: {
      bool ok = false;
      const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
      if (!ok) throw ValidationError(int_error_text(value));
      return number;
    }
    default: throw ValidationError(int_error_text(value));
  }
}

QString TenantManager::PROFILE_SYNC_STATE_FILE_NAME() { return QStringLiteral("profile_sync_bootstrap.json"); }

// Zero stands for no customer: a missing or null field, a value that _json_int refuses, and ids of
// zero or below all end there. An error from load_account_record arises outside the try and
// reaches the caller.
qint64 TenantManager::get_customer_id() const {
  const AccountRecord record = load_account_record();
  const auto it = record.fields().find("customer_id");
  if (it == record.fields().end() || it->is_null()) return 0;
  try {
    const qint64 id = _json_int(*it);
    return id > 0 ? id : 0;
  } catch (const ValidationError&) {
    return 0;
  }
}

// Joins the parts that have a value in a fixed order: id 42, database " Shop_A " and user "Ali"
// give "customer:42|db:shop_a|user:ali", and no parts at all give "default". The result is the
// lookup key in the state file, so changing a prefix, the order or the letter case makes stored
// entries unfindable and their bootstraps count as not completed.
QString TenantManager::profile_sync_scope_key() const {
  const AccountRecord record = load_account_record();
  QStringList parts;
  if (const qint64 customer_id = get_customer_id(); customer_id > 0)
    parts << QStringLiteral("customer:") + QString::number(customer_id);
  if (const QString db_name = scope_part(record, "db_name"); !db_name.isEmpty())
    parts << QStringLiteral("db:") + db_name;
  if (const QString user = scope_part(record, "customer_username"); !user.isEmpty())
    parts << QStringLiteral("user:") + user;
  return parts.isEmpty() ? QStringLiteral("default") : parts.join(QLatin1Char('|'));
}

QString TenantManager::_profile_sync_state_path() const {
  return QDir(get_app_data_directory()).filePath(PROFILE_SYNC_STATE_FILE_NAME());
}

// A failed read, an absent value and a root that is not an object all give an empty object, so
// callers can look up and add keys without testing the type.
Json TenantManager::_load_profile_sync_state() const {
  try {
    const std::optional<Json> state =
        bounded_json::load_file(_profile_sync_state_path(), bounded_json::kSettingsLimit);
    if (state && state->is_object()) return *state;
  } catch (const std::exception& error) {
    qCWarning(lc_config).noquote() << QStringLiteral("[Tenant] Profile sync state could not be read: ") +
                                          QString::fromUtf8(error.what());
  }
  return Json::object();
}

void TenantManager::_save_profile_sync_state(const Json& state) const {
  const QString path = _profile_sync_state_path();
  try {
    if (!bounded_json::is_writable_target(path)) throw RidodaError(QStringLiteral("not a regular file: ") + path);
    const QByteArray text = QByteArray::fromStdString(json::dumps_indented_by(state, 2));
    // Text mode gives the platform's line ends; the save file keeps the old content on failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) throw RidodaError(file.errorString());
    // A short write throws before the commit, and a QSaveFile destroyed without commit discards
    // what was written.
    if (file.write(text) != text.size()) throw RidodaError(file.errorString());
    if (!file.commit()) throw RidodaError(file.errorString());
  } catch (const std::exception& error) {
    qCWarning(lc_config).noquote() << QStringLiteral("[Tenant] Profile sync state could not be written: ") +
                                          QString::fromUtf8(error.what());
  }
}

bool TenantManager::has_completed_profile_sync_bootstrap() const {
  const Json state = _load_profile_sync_state();
  const auto entry = state.find(profile_sync_scope_key().toStdString());
  if (entry == state.end() || !entry->is_object() || entry->empty()) return false;
  const auto completed = entry->find("completed");
  return completed != entry->end() && !_json_is_empty(*completed);
}

void TenantManager::mark_profile_sync_bootstrap_completed(bool completed) const {
  // The whole file is read, changed in one entry and written back, which carries the entries of
  // other scopes along. The save logs its failures and does not raise them, so the caller gets no
  // sign that the mark was not stored.
  Json state = _load_profile_sync_state();
  const std::string key = profile_sync_scope_key().toStdString();
  const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
  // An existing scope keeps its place in the file; a new one goes last.
  state[key] = Json{{"completed", completed}, {"updated_at", now.toStdString()}};
  _save_profile_sync_state(state);
}

}  // namespace core
