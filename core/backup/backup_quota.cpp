// The day's manual backups and restores: the cloud quota when the service confirms it, else what
// this computer can see (today's manual bundles in the backups folder, restore_log.json).

#include "core/backup/backup_service.h"

#include "core/account/tenant_manager.h"
#include "core/bounded_json.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/http_client.h"
#include "core/json_writer.h"
#include "core/logging.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace core::backup_service {
namespace {

constexpr int kQuotaTimeoutSeconds = 5;

QDateTime utc_now() { return core::now().toUTC(); }

qint64 saturated(long double value) {
  constexpr auto max = std::numeric_limits<qint64>::max();
  constexpr auto min = std::numeric_limits<qint64>::min();
  if (value >= static_cast<long double>(max)) return max;
  if (value <= static_cast<long double>(min)) return min;
  return static_cast<qint64>(value);
}

// A whole number as the quota and the restore log hold it: an integer, a number with a fraction
// cut toward zero, or a text of decimal digits (sign and surrounding blanks allowed). Anything
// else (null, booleans, lists, objects, other texts) is no number.
std::optional<qint64> whole_number(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer: return value.get<qint64>();
    case Json::value_t::number_unsigned: return saturated(static_cast<long double>(value.get<quint64>()));
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      if (!std::isfinite(number)) return std::nullopt;
      return saturated(std::trunc(static_cast<long double>(number)));
    }
    case Json::value_t::string: {
      const QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
      qsizetype start = 0;
      const bool negative = text.startsWith(QLatin1Char('-'));
      if (negative || text.startsWith(QLatin1Char('+'))) start = 1;
      if (start == text.size()) return std::nullopt;
      long double number = 0;
      for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        number = number * 10 + (c.unicode() - '0');
      }
      return saturated(negative ? -number : number);
    }
    default: return std::nullopt;
  }
}

// The count a confirmed reply gives for `field`: 0 when absent, nullopt when it holds no number.
std::optional<qint64> quota_count(const Json& quota, const char* field) {
  const auto it = quota.find(field);
  if (it == quota.end()) return 0;
  std::optional<qint64> count = whole_number(*it);
  if (!count)
    qCWarning(lc_config).noquote() << QStringLiteral("Backup quota reply has no readable %1; counted locally.")
                                          .arg(QLatin1String(field));
  return count;
}

QString today_key() { return utc_now().toString(QStringLiteral("yyyy-MM-dd")); }

// The restore log as an object; anything unreadable gives an empty one.
Json read_restore_log() {
  try {
    const auto log = bounded_json::load_file(restore_log_path(), bounded_json::kSettingsLimit);
    if (log && log->is_object()) return *log;
  } catch (const RidodaError&) {
  }
  return Json::object();
}

}  // namespace

QString restore_log_path() { return QDir(APP_DATA_DIR()).filePath(QStringLiteral("restore_log.json")); }

Json _get_cloud_quota() {
  try {
    const TenantManager tenant_manager;
    const std::optional<QString> token = tenant_manager.get_api_token();
    const QString customer_id = tenant_manager.load_account_record().text("customer_id").trimmed();
    if (!token || token->isEmpty() || customer_id.isEmpty()) return Json::object();

    http_client::RequestOptions options;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                       {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token}};
    options.timeout = kQuotaTimeoutSeconds;
    options.verify = !http_client::should_disable_ssl_verification();
    options.max_body = bounded_json::kReplyLimit;
    const QByteArray body = QByteArray::fromStdString(json::dumps_compact(Json{{"action", "get"}}));
    const http_client::HttpResponse response = http_client::post_json(QUrl(QUOTA_API_URL()), body, options);
    if (response.status < 200 || response.status >= 300) return Json::object();
    const Json reply = bounded_json::parse_reply(response.body);
    const auto status = reply.is_object() ? reply.find("status") : reply.end();
    if (!reply.is_object() || status == reply.end() || !status->is_string() || *status != "ok") return Json::object();
    return reply;
  } catch (const std::exception&) {
    return Json::object();
  }
}

qint64 manual_backup_daily_count() {
  if (const Json quota = _get_cloud_quota(); !quota.empty())
    if (const auto count = quota_count(quota, "backup_used")) return *count;
  const QString prefix = utc_now().toString(QStringLiteral("yyyyMMdd_"));
  const QDir folder(backup_storage_dir());
  return folder.entryList({prefix + QStringLiteral("*_manual") + QLatin1String(BACKUP_EXTENSION)},
                          QDir::Files | QDir::CaseSensitive)
      .size();
}

qint64 manual_restore_daily_count() {
  if (const Json quota = _get_cloud_quota(); !quota.empty())
    if (const auto count = quota_count(quota, "restore_used")) return *count;
  const Json log = read_restore_log();
  const auto it = log.find(today_key().toStdString());
  if (it == log.end()) return 0;
  return whole_number(*it).value_or(0);
}

void _increment_local_restore_count() {
  Json log = read_restore_log();
  Json& today = log[today_key().toStdString()];
  const qint64 before = whole_number(today).value_or(0);
  today = before == std::numeric_limits<qint64>::max() ? before : before + 1;
  const QString path = restore_log_path();
  // A log that cannot be written only loses this restore from the local count.
  if (!bounded_json::is_writable_target(path)) return;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QByteArray::fromStdString(json::dumps_compact(log)));
  file.commit();
}

}  // namespace core::backup_service
