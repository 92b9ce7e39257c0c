#pragma once

// Backup bundles: one or more profile snapshots in a manifest that carries SHA-256 checksums of
// itself and of every snapshot, written as canonical JSON into one gzip member (".ridoda").
// Besides the writer and the reader this module counts the day's manual backups and restores
// (cloud quota, else local traces) and keeps the backups folder to the newest bundles of each
// profile and kind. Days are UTC days throughout.

#include "core/database/db_adapters.h"
#include "core/errors.h"

#include <QHash>
#include <QFileDevice>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace core::backup_service {

using Json = nlohmann::ordered_json;

inline constexpr const char* BACKUP_SCHEMA_VERSION = "ridoda-backup-v2";
inline constexpr const char* PROFILE_SNAPSHOT_SCHEMA = "profile-sync-v1";
inline constexpr int MANUAL_BACKUP_DAILY_LIMIT = 3;
inline constexpr int MANUAL_RESTORE_DAILY_LIMIT = 3;
inline constexpr const char* BACKUP_EXTENSION = ".ridoda";
// The cloud base URL followed by "/api/backup/quota.php".
QString QUOTA_API_URL();

// A bundle that cannot be read or verified; the message is the one the caller shows.
class BackupError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// What a bundle may hold when it is read, and what the writer may write: a bundle nests about ten
// levels deep, and its text is bounded so that a damaged or hostile file cannot take all memory or
// the stack. Tests lower them.
struct BackupLimits {
  std::size_t max_payload_bytes = std::size_t(2) * 1024 * 1024 * 1024;
  std::size_t max_nesting = 64;
};
BackupLimits backup_limits();
void set_backup_limits(const BackupLimits& limits);

// Canonical JSON: keys by code point at every level, no white space, non-ASCII as itself.
std::string canonical_json(const Json& payload);
Json _canonicalize(const Json& value);
// 64 lower-case hexadecimal digits.
std::string _sha256_hex(const std::string& bytes);

// The current UTC time as "YYYY-MM-DD HH:MM:SS".
QString _utc_now();
// "backups" in the data folder, created with its parents when missing; raises BackupError when
// it cannot be made.
QString backup_storage_dir();
QString _sanitize_slug(const QString& value);
// "<UTC %Y%m%d_%H%M%S>_<slug or multi>_<type>.ridoda".
QString _backup_filename(const QString& primary_profile_id, const QString& backup_type, int profile_count);
QString default_backup_filename(const QString& primary_profile_id, int profile_count = 1,
                                const QString& backup_type = QStringLiteral("manual"));

struct BackupBundleResult {
  bool ok = false;
  QString message;  // on failure
  QString file_path;
  QString checksum_sha256;
  qint64 file_size = 0;
  int profile_count = 0;
  // The entries as in the manifest but without their snapshots, which are never held whole.
  Json profiles = Json::array();
};

// Rows done of rows in all, reported from the thread that does the work.
using BackupProgress = std::function<void(qint64 done, qint64 total)>;

// Ids are trimmed, empty ones dropped, repeats kept. A refusal (no id, the day's manual limit) or
// a file that cannot be written comes back with ok false; export and encoding errors are raised.
// The rows are read in pages inside one consistent snapshot and written as canonical text straight
// into the compressed file, so memory stays bounded by a page whatever the profile's size.
BackupBundleResult create_backup_bundle(BaseDBAdapter& db, const QStringList& profile_ids,
                                        const QString& backup_type = QStringLiteral("manual"),
                                        const QString& target_path = QString(),
                                        const BackupProgress& progress = {});

// Writes `bytes` to `target` through a temporary file in its folder that is renamed over it only
// once everything is on disk, and removed when anything fails. `before_commit` runs between the
// write and the rename (tests crash there). Raises BackupError with the reason, DiskFullError
// when the disk has no room.
void _write_bundle_file(const QString& target, const QByteArray& bytes,
                        const std::function<void()>& before_commit = {});
// The same with the content written by `write` into the temporary file (through _write_fully).
void _write_bundle_file(const QString& target, const std::function<void(QFileDevice& file)>& write,
                        const std::function<void()>& before_commit = {});
// Writes all of `data` straight to the open file's descriptor, past short writes, so a failure
// carries the system's own error: DiskFullError with disk_full_message for ENOSPC or a quota,
// BackupError with the system's text otherwise. The file's own buffer must not be used beside it.
void _write_fully(QFileDevice& file, const char* data, std::size_t size);
// The failure of a file call whose errno is `code` (0: unknown, then `fallback` is the text).
[[noreturn]] void _throw_file_failure(int code, const QString& fallback);

struct BackupBundle {
  Json manifest;
  QString checksum_sha256;  // trimmed
};
// Reads and verifies a bundle and returns its whole manifest (for small bundles: a restore streams
// instead); raises BackupError with one of the reader's messages, or the
// underlying error when the file's bytes cannot be read.
BackupBundle _read_backup_bundle(const QString& file_path);

// The quota reply when the cloud confirmed it ("status" exactly "ok"), else an empty object.
// Never raises.
Json _get_cloud_quota();
qint64 manual_backup_daily_count();
qint64 manual_restore_daily_count();
void _increment_local_restore_count();
// restore_log.json in the data folder.
QString restore_log_path();

// Removes one file; false when it could not.
using FileRemover = std::function<bool(const QString& path)>;
// The bundles of one base name and kind in the backups folder, newest first.
QStringList _list_backups_for(const QString& base_name, const QString& backup_type);
// Keeps the newest `keep` of the group (0 means 30, below 1 means 1); returns how many it deleted.
int trim_backup_retention(const QString& base_name, const QString& backup_type, int keep = 30,
                          const FileRemover& remove_file = {});

// A restore makes every profile of a bundle a new profile beside the existing ones: new profile id,
// new name, every row a new id and every reference between the snapshot's rows rewritten.
struct RestoredProfile {
  QString source_profile_id;
  QString profile_id;
  QString profile_name;
};
struct RestoreResult {
  bool ok = false;
  QString message;  // the daily limit's refusal
  QList<RestoredProfile> restored_profiles;
  int profile_count = 0;
};
// Refused (ok false) at the day's limit before the file is looked at. Bundle errors and an error
// in a profile are raised; profiles committed before that error stay, and the restore is then not
// counted. Once the bundle is verified and before its first row, the adapter readies the server
// for the data the bundle becomes (`make_room_for_data`).
RestoreResult restore_backup_bundle(BaseDBAdapter& db, const QString& file_path,
                                    const BackupProgress& progress = {});
// The table data, indexes included, that a bundle of `text_bytes` of payload text becomes once
// restored.
qint64 _restored_table_bytes(std::size_t text_bytes);
// One snapshot in one transaction, with the foreign-key checks off inside it and no change events.
// `date_label` is the UTC date "YYYY-MM-DD" of the restore.
RestoredProfile _restore_snapshot_as_new_profile(BaseDBAdapter& db, const Json& snapshot, const QString& date_label);
// The first free of: the base name ("Profil" when blank), "<base> (<date> yedek)", "<base> (<date>
// yedek N)" for N 2..999; then the second with eight hex digits of a new id appended. A name held by
// a deleted profile is taken, as the name is unique over all rows.
QString _resolve_profile_name(BaseDBAdapter& db, const QString& base_name, const QString& date_label);
// The table's columns read afresh; empty for an unsafe name or a table the database lacks.
QSet<QString> _table_columns(BaseDBAdapter& db, const QString& table_name);
// Old id (trimmed) -> new id.
using IdMap = QHash<QString, QString>;
// Replaces every whole text (blanks around ignored) that is an old id, also inside JSON held in
// text at any depth, which comes back compact with its members in their parsed order.
Json _backup_walk_remap(const Json& value, const IdMap& id_map);
// INSERT of the row's members in their order; nothing for an unsafe table name or an empty row.
void _insert_row(Cursor& cursor, const QString& table_name, const Json& row);

// Writes today's automatic bundle of the profile unless an entry with today's automatic name for it
// is already in the backups folder (whatever it is). True when a bundle was written now.
bool maybe_run_auto_backup(BaseDBAdapter& db, const QString& profile_id);

// One bundle of the backups folder as the settings tab lists it.
struct BackupListEntry {
  QString file_path;
  QString file_name;
  QString backup_type;    // from the file name
  QString profile_names;  // from the verified manifest, else the file name's slug or "-"
  qint64 profile_count = 1;
  qint64 file_size_bytes = 0;
  double file_size_kb = 0;  // two places, halves to even
  QString created_at;       // modification time in UTC, "-" when unreadable
};
// The newest `limit` bundles (0 means 30, below 1 means 1) by modification time; a file whose time
// cannot be read comes last. A damaged or foreign file is listed with what its name tells.
QList<BackupListEntry> list_all_backups(int limit = 30);

}  // namespace core::backup_service
