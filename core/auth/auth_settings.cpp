#include "core/auth/auth_repository.h"
#include "core/auth/auth_internal.h"

#include "core/bounded_json.h"
#include "core/config.h"
#include "core/decimal.h"
#include "core/json_writer.h"
#include "core/stored_json.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lc_auth, "core.auth")

namespace core::auth {

namespace {

struct PublishedSets {
  QMutex mutex;
  QSet<QString> profile_password;
  QSet<QString> user_access;
};

PublishedSets& published() {
  static PublishedSets sets;
  return sets;
}

}  // namespace

QSet<QString> _PROFILE_PASSWORD_SYNC_PUBLISHED() {
  QMutexLocker lock(&published().mutex);
  return published().profile_password;
}

QSet<QString> _USER_ACCESS_SYNC_PUBLISHED() {
  QMutexLocker lock(&published().mutex);
  return published().user_access;
}

namespace detail {

bool published_contains(PublishedSet which, const QString& key) {
  QMutexLocker lock(&published().mutex);
  return (which == PublishedSet::ProfilePassword ? published().profile_password : published().user_access)
      .contains(key);
}

void published_add(PublishedSet which, const QString& key) {
  QMutexLocker lock(&published().mutex);
  (which == PublishedSet::ProfilePassword ? published().profile_password : published().user_access).insert(key);
}

QString value_text(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  if (value.metaType().id() == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (value.metaType() == QMetaType::fromType<Decimal>()) return value.value<Decimal>().to_string();
  return value.toString();
}

QString trimmed_text(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      if (!value.toBool()) return QString();
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      if (value.toLongLong() == 0) return QString();
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      if (value.toDouble() == 0.0) return QString();
      break;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
      return QString();
    default:
      break;
  }
  return value_text(value).trimmed();
}

QVariantList distinct_entries(const QVariant& items) {
  QVariantList out;
  if (!items.isValid() || items.isNull()) return out;
  const QVariantList list = items.canConvert<QVariantList>() && items.metaType().id() != QMetaType::QString
                                ? items.toList()
                                : QVariantList{items};
  for (const QVariant& entry : list) {
    if (!out.contains(entry)) out.append(entry);
  }
  return out;
}

}  // namespace detail

QVariantMap _load_custom_themes() {
  const QString path = QDir(get_app_data_directory()).filePath(QString(CUSTOM_THEMES_FILE));
  try {
    const auto doc = bounded_json::load_file(path, bounded_json::kSettingsLimit);
    if (!doc || !doc->is_object()) return {};
    return json::to_variant(*doc).toMap();
  } catch (const bounded_json::RefusedInput& e) {
    bounded_json::log_refused_once(path, e);
    return {};
  } catch (const std::exception& e) {
    qCCritical(lc_auth, "Custom theme file could not be read: %s", e.what());
    return {};
  }
}

bool _normalize_bool_setting(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return false;
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
      return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble() != 0.0;
    default:
      break;
  }
  if (value.metaType() == QMetaType::fromType<Decimal>()) return !value.value<Decimal>().is_zero();
  const QString text = detail::value_text(value).trimmed();
  if (text.isEmpty()) return false;
  static const QStringList truthy{"1", "true", "yes", "y", "on"};
  static const QStringList falsy{"0", "false", "no", "n", "off", "none", "null"};
  const QString lower = text.toLower();
  if (truthy.contains(lower)) return true;
  if (falsy.contains(lower)) return false;
  if (const std::optional<json::ordered_json> parsed = stored_json::read(text)) {
    if (parsed->is_boolean()) return parsed->get<bool>();
    if (parsed->is_number_integer()) return parsed->get<long long>() != 0;
    if (parsed->is_number_unsigned()) return parsed->get<unsigned long long>() != 0;
    if (parsed->is_number_float()) return parsed->get<double>() != 0.0;
    // Digits past 64 bits are never all zeros.
    if (bounded_json::is_big_integer(*parsed)) return true;
  }
  return false;
}

QString _normalize_string_setting(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  const QString text = detail::value_text(value).trimmed();
  if (text.isEmpty()) return QString();
  if (text.size() >= 2 && text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"')) {
    const std::optional<json::ordered_json> parsed = stored_json::read(text);
    if (parsed && parsed->is_string()) return QString::fromStdString(parsed->get<std::string>()).trimmed();
  }
  return text;
}

}  // namespace core::auth
