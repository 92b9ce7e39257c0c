// The bundle format and its writer.

#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/backup/gzip_member.h"
#include "core/bounded_json.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/json_writer.h"
#include "core/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace core::backup_service {
namespace {

std::atomic<std::size_t> g_max_payload_bytes{BackupLimits{}.max_payload_bytes};
std::atomic<std::size_t> g_max_nesting{BackupLimits{}.max_nesting};

QString text_of(const Json& entry, const char* key) {
  if (!entry.is_object()) return {};
  const auto it = entry.find(key);
  return it == entry.end() ? QString() : _json_text(*it);
}

// ".ridoda" in any letter case stays; any other extension is replaced, none is added.
QString bundle_target(const QString& target_path) {
  const QString name = QFileInfo(target_path).fileName();
  if (name.endsWith(QLatin1String(BACKUP_EXTENSION), Qt::CaseInsensitive)) return target_path;
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A leading dot starts a hidden name, not an extension.
  const qsizetype extension = dot > 0 ? name.size() - dot : 0;
  return target_path.left(target_path.size() - extension) + QLatin1String(BACKUP_EXTENSION);
}

// The signed-in account's id; 0 without one or when the record cannot be read.
qint64 account_customer_id() {
  try {
    return TenantManager().load_account_record().customer_id();
  } catch (const std::exception& error) {
    qCWarning(lc_config).noquote() << QStringLiteral("Backup: cloud account record unreadable: ") +
                                          QString::fromUtf8(error.what());
    return 0;
  }
}

}  // namespace

BackupLimits backup_limits() { return BackupLimits{g_max_payload_bytes.load(), g_max_nesting.load()}; }

void set_backup_limits(const BackupLimits& limits) {
  g_max_payload_bytes.store(limits.max_payload_bytes);
  g_max_nesting.store(limits.max_nesting);
}

QString QUOTA_API_URL() { return cloud_url(QStringLiteral("/api/backup/quota.php")); }

std::string canonical_json(const Json& payload) { return json::dumps_canonical(payload); }

Json _canonicalize(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(_canonicalize(item));
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<Json::const_iterator> members;
  members.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) members.push_back(it);
  // UTF-8 byte order is code point order.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.key() < b.key(); });
  Json out = Json::object();
  for (const auto& it : members) out.emplace(it.key(), _canonicalize(it.value()));
  return out;
}

std::string _sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw RidodaError(std::string("SHA-256 could not be computed"));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0f];
  }
  return out;
}

QString _utc_now() { return core::now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString backup_storage_dir() {
  const QString folder = QDir(APP_DATA_DIR()).filePath(QStringLiteral("backups"));
  if (!QDir().mkpath(folder)) throw BackupError(QStringLiteral("Backup folder could not be created: ") + folder);
  return folder;
}

QString _sanitize_slug(const QString& value) {
  static const QRegularExpression others(QStringLiteral("[^a-zA-Z0-9_-]+"));
  QString slug = value.trimmed();
  slug.replace(others, QStringLiteral("-"));
  qsizetype begin = 0;
  qsizetype end = slug.size();
  const auto edge = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); };
  while (begin < end && edge(slug.at(begin))) ++begin;
  while (end > begin && edge(slug.at(end - 1))) --end;
  slug = slug.mid(begin, end - begin);
  return slug.isEmpty() ? QStringLiteral("profile") : slug;
}

QString _backup_filename(const QString& primary_profile_id, const QString& backup_type, int profile_count) {
  const QString base = profile_count > 1 ? QStringLiteral("multi") : _sanitize_slug(primary_profile_id);
  const QString stamp = core::now().toUTC().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  return stamp + QLatin1Char('_') + base + QLatin1Char('_') + backup_type + QLatin1String(BACKUP_EXTENSION);
}

QString default_backup_filename(const QString& primary_profile_id, int profile_count, const QString& backup_type) {
  return _backup_filename(primary_profile_id, backup_type, profile_count);
}

void _write_bundle_file(const QString& target, const QByteArray& bytes, const std::function<void()>& before_commit) {
  const QFileInfo info(target);
  if (!QDir().mkpath(info.absolutePath()))
    throw BackupError(QStringLiteral("folder could not be created: ") + info.absolutePath());
  // A link to a device or FIFO would have the bundle written into it.
  if (!bounded_json::is_writable_target(target))
    throw BackupError(QStringLiteral("not a regular file: ") + target);
  // The temporary file's name never ends in ".ridoda", so no count, listing or retention sees a
  // half-written bundle, and the old file stays whole until the rename.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) throw BackupError(file.errorString());
  if (file.write(bytes) != bytes.size()) throw BackupError(file.errorString());
  if (before_commit) before_commit();
  if (!file.commit()) throw BackupError(file.errorString());
}

BackupBundleResult create_backup_bundle(BaseDBAdapter& db, const QStringList& profile_ids, const QString& backup_type,
                                        const QString& target_path) {
  BackupBundleResult result;
  QStringList ids;
  for (const QString& id : profile_ids)
    if (const QString cleaned = id.trimmed(); !cleaned.isEmpty()) ids << cleaned;
  if (ids.isEmpty()) {
    result.message = QStringLiteral("At least one profile must be selected.");
    return result;
  }
  if (backup_type == QLatin1String("manual") && manual_backup_daily_count() >= MANUAL_BACKUP_DAILY_LIMIT) {
    result.message = QStringLiteral("Günlük yedek limitine ulaşıldı (%1/gün).").arg(MANUAL_BACKUP_DAILY_LIMIT);
    return result;
  }

  ProfileSyncService service(db);
  Json entries = Json::array();
  for (const QString& id : ids) {
    Json snapshot = service._export_local_profile(id);
    const std::string snapshot_checksum = _sha256_hex(canonical_json(snapshot));
    const Json* profile = snapshot.is_object() && snapshot.contains("profile") ? &snapshot["profile"] : nullptr;
    QString entry_id = profile ? text_of(*profile, "id") : QString();
    if (entry_id.isEmpty()) entry_id = id;
    const QString entry_name = profile ? text_of(*profile, "name") : QString();
    Json entry = Json::object();
    entry["profile_id"] = entry_id.toStdString();
    entry["profile_name"] = entry_name.toStdString();
    entry["snapshot"] = std::move(snapshot);
    entry["snapshot_checksum_sha256"] = snapshot_checksum;
    entry["snapshot_schema_version"] = PROFILE_SNAPSHOT_SCHEMA;
    entries.push_back(std::move(entry));
  }
  const int entry_count = static_cast<int>(entries.size());

  Json manifest = Json::object();
  manifest["schema_version"] = BACKUP_SCHEMA_VERSION;
  manifest["created_at_utc"] = _utc_now().toStdString();
  manifest["backup_type"] = (backup_type.isEmpty() ? QStringLiteral("manual") : backup_type).toStdString();
  manifest["customer_id"] = account_customer_id();
  manifest["profile_count"] = entry_count;
  manifest["profiles"] = std::move(entries);

  const std::string manifest_json = canonical_json(manifest);
  const std::string checksum = _sha256_hex(manifest_json);
  // The payload carries the hashed manifest text itself, byte for byte: with the keys in canonical
  // order it is exactly the canonical text of {"checksum_sha256", "manifest"}.
  std::string payload_json;
  payload_json.reserve(manifest_json.size() + 96);
  payload_json += "{\"checksum_sha256\":\"";
  payload_json += checksum;
  payload_json += "\",\"manifest\":";
  payload_json += manifest_json;
  payload_json += '}';

  const QString target = target_path.isEmpty()
                             ? QDir(backup_storage_dir()).filePath(_backup_filename(ids.first(), backup_type, entry_count))
                             : bundle_target(target_path);
  try {
    const BackupLimits limits = backup_limits();
    if (payload_json.size() > limits.max_payload_bytes)
      throw BackupError("bundle text larger than " + std::to_string(limits.max_payload_bytes) +
                        " bytes, which could not be read back");
    _write_bundle_file(target, gzip_compress(payload_json));
  } catch (const RidodaError& error) {
    result.message = QStringLiteral("Backup file write failed: ") + error.qmessage();
    return result;
  }

  const QString base_name = entry_count > 1 ? QStringLiteral("multi") : _sanitize_slug(ids.first());
  // The bundle is on disk: a backups folder that cannot be trimmed does not make it a failure.
  try {
    trim_backup_retention(base_name, backup_type, 30);
  } catch (const RidodaError& error) {
    qCWarning(lc_config).noquote() << QStringLiteral("Backup retention failed: ") + error.qmessage();
  }

  result.ok = true;
  result.file_path = target;
  result.checksum_sha256 = QString::fromStdString(checksum);
  const QFileInfo written(target);
  result.file_size = written.exists() ? written.size() : 0;
  result.profile_count = entry_count;
  result.profiles = std::move(manifest["profiles"]);
  return result;
}

}  // namespace core::backup_service
