// The bundle format and its writer.

#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/backup/sha256_stream.h"
#include "core/bounded_json.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/error_number_text.h"
#include "core/json_writer.h"
#include "core/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include <unistd.h>

namespace core::backup_service {
namespace {

// Atomics, because the automatic backup runs on a thread of its own and may read the limits while
// another thread sets them. They start at the defaults of BackupLimits.
std::atomic<std::size_t> g_max_payload_bytes{BackupLimits{}.max_payload_bytes};
std::atomic<std::size_t> g_max_nesting{BackupLimits{}.max_nesting};

// A used-up disk quota counts as a full disk, since either way the write fails for want of room.
bool no_room(int code) { return code == ENOSPC || code == EDQUOT; }

}  // namespace

// `code` is an errno value, or 0 when none is known; `fallback` becomes the message only for 0.
// Lack of room gets its own exception type, so callers can tell it from other failures.
[[noreturn]] void _throw_file_failure(int code, const QString& fallback) {
  if (no_room(code)) throw DiskFullError(disk_full_message(QStringLiteral("yedek")));
  throw BackupError(code != 0 ? QString::fromStdString(error_number_text(code)) : fallback);
}

// Writes straight to the descriptor, past the buffer of `file`. QSaveFile does not learn of a
// failure here, so the exception is what keeps _write_bundle_file from committing a short file.
void _write_fully(QFileDevice& file, const char* data, std::size_t size) {
  const int fd = file.handle();
  if (fd < 0) throw BackupError(QStringLiteral("file is not open: ") + file.fileName());
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    // A signal came before any byte was taken, so the same range is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) _throw_file_failure(errno, file.fileName());
    // A regular file that takes nothing has no room left.
    if (written == 0) _throw_file_failure(ENOSPC, file.fileName());
    // A write may take only part: of 10 bytes with 4 taken, the next round starts 4 further on
    // with 6 left.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

BackupLimits backup_limits() { return BackupLimits{g_max_payload_bytes.load(), g_max_nesting.load()}; }

void set_backup_limits(const BackupLimits& limits) {
  g_max_payload_bytes.store(limits.max_payload_bytes);
  g_max_nesting.store(limits.max_nesting);
}

QString QUOTA_API_URL() { return cloud_url(QStringLiteral("/api/backup/quota.php")); }

std::string canonical_json(const Json& payload) { return json::dumps_canonical(payload); }

// Returns a copy with the members of every object sorted by key, at all depths; arrays keep their
// order, as it is part of the data. {"b":1,"a":[2,1]} becomes {"a":[2,1],"b":1}.
Json _canonicalize(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(_canonicalize(item));
    return out;
  }
  if (!value.is_object()) return value;
  // Iterators are sorted instead of members, so no value is copied before its place is known.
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
  Sha256Stream hash;
  hash.update(bytes);
  return hash.hex();
}

QString _utc_now() { return core::now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString backup_storage_dir() {
  const QString folder = QDir(APP_DATA_DIR()).filePath(QStringLiteral("backups"));
  if (!QDir().mkpath(folder)) throw BackupError(QStringLiteral("Backup folder could not be created: ") + folder);
  return folder;
}

// The result holds only ASCII letters, digits, "-" and "_", so it fits a file name and the
// wildcard pattern of maybe_run_auto_backup. "Çiçek" turns into "-i-ek" and, with its edges
// stripped, "i-ek"; a text with nothing left gives "profile".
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

// The order date_time_base_type is relied on elsewhere: describe splits the name at "_" and takes
// the last part as the type, and the daily checks match the leading UTC date.
QString _backup_filename(const QString& primary_profile_id, const QString& backup_type, int profile_count) {
  const QString base = profile_count > 1 ? QStringLiteral("multi") : _sanitize_slug(primary_profile_id);
  const QString stamp = core::now().toUTC().toString(QStringLiteral("yyyyMMdd_HHmmss"));
  return stamp + QLatin1Char('_') + base + QLatin1Char('_') + backup_type + QLatin1String(BACKUP_EXTENSION);
}

QString default_backup_filename(const QString& primary_profile_id, int profile_count, const QString& backup_type) {
  return _backup_filename(primary_profile_id, backup_type, profile_count);
}

// If `write` or `before_commit` throws, commit is never reached and QSaveFile drops its temporary
// file, leaving an existing target untouched.
void _write_bundle_file(const QString& target, const std::function<void(QFileDevice& file)>& write,
                        const std::function<void()>& before_commit) {
  const QFileInfo info(target);
  if (!QDir().mkpath(info.absolutePath()))
    throw BackupError(QStringLiteral("folder could not be created: ") + info.absolutePath());
  // A link to a device or FIFO would have the bundle written into it.
  if (!bounded_json::is_writable_target(target))
    throw BackupError(QStringLiteral("not a regular file: ") + target);
  // The temporary file's name never ends in ".ridoda", so no count, listing or retention sees a
  // half-written bundle, and the old file stays whole until the rename.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) _throw_file_failure(errno, file.errorString());
  write(file);
  if (before_commit) before_commit();
  if (!file.commit()) _throw_file_failure(file.error() == QFileDevice::ResourceError ? ENOSPC : 0, file.errorString());
}

void _write_bundle_file(const QString& target, const QByteArray& bytes, const std::function<void()>& before_commit) {
  _write_bundle_file(
      target, [&](QFileDevice& file) { _write_fully(file, bytes.constData(), static_cast<std::size_t>(bytes.size())); },
      before_commit);
}

}  // namespace core::backup_service
