// Writing a bundle. The manifest's canonical text is made row by row from pages of the profile's
// tables, all read inside one consistent snapshot; it is hashed on the way and kept, quickly
// compressed, in a temporary file beside the target, since the checksum stands before the
// manifest in the bundle. The bundle
// is then that checksum and the same text deflated in one member: the bytes are those of the text
// compressed whole.

#include "core/backup/backup_service.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/backup/bundle_stream.h"
#include "core/backup/cell_text.h"
#include "core/backup/gzip_member.h"
#include "core/backup/sha256_stream.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/sync_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace core::backup_service {
namespace {

constexpr int kPageRows = 2000;
// A page this long is turned into text by this many threads at once.
constexpr qsizetype kParallelRows = 500;
constexpr int kEncoders = 3;
constexpr std::size_t kFlushBytes = 256 * 1024;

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

std::string quoted(const QString& text) { return json::quote(text.toStdString()); }

// A full disk is told in Turkish on its own; other failures keep the system's reason.
QString write_failed(const RidodaError& error) {
  if (dynamic_cast<const DiskFullError*>(&error)) return error.qmessage();
  return QStringLiteral("Backup file write failed: ") + error.qmessage();
}

// The spool is deflated at zlib's fastest level: a ten-year shop's manifest text is over a
// gigabyte, whose writes and their writeback would hold up every commit of the shop's server on
// the same disk while the backup runs, and it is read back once.
constexpr int kSpoolLevel = 1;
constexpr std::size_t kSpoolChunk = 256 * 1024;

// The manifest's text as it is made: hashed whole, each snapshot hashed on its own as well, and
// spooled, compressed, to a temporary file that never bears the bundle extension.
class ManifestText {
 public:
  explicit ManifestText(const QString& folder)
      : file_(QDir(folder).filePath(QStringLiteral(".ridoda-manifest-XXXXXX"))),
        spool_(kSpoolLevel, [this](const char* data, std::size_t size) { _write_fully(file_, data, size); }) {
    if (!file_.open()) _throw_file_failure(errno, file_.errorString());
    buffer_.reserve(kFlushBytes + 64 * 1024);
  }

  void append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushBytes) flush();
  }
  void begin_snapshot() {
    flush();
    in_snapshot_ = true;
  }
  std::string end_snapshot() {
    flush();
    in_snapshot_ = false;
    return snapshot_hash_.hex();
  }
  std::string finish() {
    flush();
    spool_.finish();
    if (!file_.seek(0)) _throw_file_failure(0, file_.errorString());
    return manifest_hash_.hex();
  }
  std::size_t size() const { return size_; }
  // The spooled text, piece by piece, after finish.
  template <class Out>
  void replay(Out&& out) {
    z_stream stream{};
    // windowBits 15 plus 16: the spool is one gzip member.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) throw BackupError(std::string("manifest spool could not be read"));
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, inflateEnd);
    std::string compressed(kSpoolChunk, '\0');
    std::string piece(1024 * 1024, '\0');
    int code = Z_OK;
    while (code != Z_STREAM_END) {
      if (stream.avail_in == 0) {
        const qint64 got = file_.read(compressed.data(), static_cast<qint64>(compressed.size()));
        if (got < 0) throw BackupError(file_.errorString());
        if (got == 0) throw BackupError(std::string("manifest spool ended early"));
        stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
        stream.avail_in = static_cast<uInt>(got);
      }
      stream.next_out = reinterpret_cast<Bytef*>(piece.data());
      stream.avail_out = static_cast<uInt>(piece.size());
      code = inflate(&stream, Z_NO_FLUSH);
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
        throw BackupError(std::string("manifest spool damaged"));
      if (const std::size_t produced = piece.size() - stream.avail_out; produced > 0)
        out(std::string_view(piece.data(), produced));
    }
  }

 private:
  void flush() {
    if (buffer_.empty()) return;
    manifest_hash_.update(buffer_);
    if (in_snapshot_) snapshot_hash_.update(buffer_);
    spool_.write(buffer_);
    size_ += buffer_.size();
    buffer_.clear();
  }

  QTemporaryFile file_;
  GzipSink spool_;
  std::string buffer_;
  Sha256Stream manifest_hash_;
  Sha256Stream snapshot_hash_;
  bool in_snapshot_ = false;
  std::size_t size_ = 0;
};

QStringList safe_columns(const QStringList& names) {
  QStringList columns;
  for (const QString& name : names)
    if (db::_is_safe_identifier(name)) columns << name;
  return columns;
}

// One page of a table as the server returned it.
using Page = CellPage;

// The pages of one table read on a thread of their own, a page or two ahead of the text: the
// server's work and the conversion of the next page's cells overlap the writing of the one
// before. `fetch` runs on that thread and gives nothing at the end; a failure there is raised by
// next().
class PageQueue {
 public:
  using Fetch = std::function<std::optional<Page>()>;
  explicit PageQueue(Fetch fetch) : fetch_(std::move(fetch)), reader_([this] { run(); }) {}
  ~PageQueue() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    reader_.join();
  }
  PageQueue(const PageQueue&) = delete;
  PageQueue& operator=(const PageQueue&) = delete;

  std::optional<Page> next() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !pages_.empty() || done_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    if (pages_.empty()) return std::nullopt;
    Page page = std::move(pages_.front());
    pages_.pop_front();
    room_.notify_all();
    return page;
  }

 private:
  static constexpr std::size_t kAhead = 2;

  void run() {
    try {
      for (;;) {
        {
          std::unique_lock lock(mutex_);
          room_.wait(lock, [&] { return pages_.size() < kAhead || stopping_; });
          if (stopping_) return;
        }
        std::optional<Page> page = fetch_();
        const std::lock_guard lock(mutex_);
        if (!page) {
          done_ = true;
          ready_.notify_all();
          return;
        }
        pages_.push_back(std::move(*page));
        ready_.notify_all();
      }
    } catch (...) {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      ready_.notify_all();
    }
  }

  Fetch fetch_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Page> pages_;
  bool done_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread reader_;  // last: it starts once the rest is in place
};

// Reads the profile's rows on one connection inside one consistent snapshot.
class ProfileRowsReader {
 public:
  ProfileRowsReader(BaseDBAdapter& db, Cursor& cursor, const BackupProgress& progress)
      : db_(db), cursor_(cursor), progress_(progress) {}

  QStringList profile_tables() {
    if (tables_.isEmpty()) {
      tables_ = ProfileSyncService(db_)._discover_profile_tables();
      std::sort(tables_.begin(), tables_.end(),
                [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });
    }
    return tables_;
  }

  void count_rows(const QStringList& profile_ids) {
    if (!progress_) return;
    for (const QString& id : profile_ids)
      for (const QString& table : profile_tables()) {
        cursor_.execute(QStringLiteral("SELECT COUNT(*) AS n FROM ") + db::backquoted(table) +
                            QStringLiteral(" WHERE profile_id = %s"),
                        {id});
        if (const auto row = cursor_.fetchone()) total_ += row->value(QStringLiteral("n")).toLongLong();
      }
    progress_(0, total_);
  }

  std::optional<Json> profile_row(const QString& profile_id) {
    // Written as every other row is, from its cells, so its stamps are the server's texts.
    const Page page = read_cells(cursor_, QStringLiteral("SELECT * FROM profiles WHERE id = %s AND COALESCE(is_deleted, 0) = 0 LIMIT 1"),
                                 {profile_id});
    if (page.rows() == 0) return std::nullopt;
    std::string text;
    detail::LocalStamps stamps;
    CellText(page, safe_columns(page.column_names())).append(text, 0, stamps);
    return Json::parse(text);
  }

  QStringList user_ids(const QString& profile_id) {
    QStringList ids;
    if (!profile_tables().contains(QStringLiteral("users"))) return ids;
    cursor_.execute(QStringLiteral("SELECT id FROM users WHERE profile_id = %s"), {profile_id});
    for (const Row& row : cursor_.fetchall())
      if (const QString id = row.value(QStringLiteral("id")).toString().trimmed(); !id.isEmpty()) ids << id;
    return ids;
  }

  // The canonical text of every row of the table for the profile, a page at a time, in the order
  // of its key (see emit_page).
  template <class Each>
  void table_rows(const QString& table, const QString& profile_id, Each&& each) {
    const QString key = single_key(table);
    const QString from = QStringLiteral("SELECT * FROM ") + db::backquoted(table) + QStringLiteral(" WHERE profile_id = %s");
    if (key.isEmpty()) {
      emit_page(read_cells(cursor_, from, {profile_id}), each);
      return;
    }
    const QString order = QStringLiteral(" ORDER BY ") + db::backquoted(key) + QStringLiteral(" LIMIT %1").arg(kPageRows);
    QVariant last;
    bool ended = false;
    detail::LocalStamps key_stamps;
    PageQueue pages([&]() -> std::optional<Page> {
      if (ended) return std::nullopt;
      Page page = last.isValid() ? read_cells(cursor_,
                                              from + QStringLiteral(" AND ") + db::backquoted(key) +
                                                  QStringLiteral(" > %s") + order,
                                              {profile_id, last})
                                 : read_cells(cursor_, from + order, {profile_id});
      ended = page.rows() < kPageRows;
      if (page.rows() > 0) last = last_value(page, key, key_stamps);
      return page;
    });
    while (std::optional<Page> page = pages.next()) emit_page(*page, each);
  }

  // The rows of a table of user rights for the given users.
  template <class Each>
  void user_rows(const QString& table, const QStringList& user_ids, Each&& each) {
    if (user_ids.isEmpty()) return;
    Params params;
    QStringList marks;
    for (const QString& id : user_ids) {
      marks << QStringLiteral("%s");
      params << id;
    }
    emit_page(read_cells(cursor_,
                         QStringLiteral("SELECT * FROM ") + db::backquoted(table) + QStringLiteral(" WHERE user_id IN (") +
                             marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                         params),
              each);
  }

 private:
  // The one column of the table's primary key; empty for none or several.
  QString single_key(const QString& table) {
    const Rows rows = db_.fetch_all(QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE "
                                                   "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %s "
                                                   "AND CONSTRAINT_NAME = 'PRIMARY'"),
                                    {table});
    if (rows.size() != 1) return {};
    const QString name = rows.first().value(QStringLiteral("COLUMN_NAME")).toString();
    return db::_is_safe_identifier(name) ? name : QString();
  }

  // The value of the last row's `key` cell, as the adapter's row would hold it: where the next
  // page starts.
  static QVariant last_value(const Page& page, const QString& key, detail::LocalStamps& stamps) {
    const auto& columns = page.columns();
    for (std::size_t i = columns.size(); i-- > 0;) {
      if (columns[i].name != key) continue;
      const std::string_view cell = page.cell(page.rows() - 1, i);
      return detail::read_value(columns[i].field, cell.data(), static_cast<unsigned long>(cell.size()), stamps);
    }
    return {};
  }

  // Hands `each` the page's rows as canonical texts joined by commas, in order, one piece for each
  // part of a page that is encoded on a thread of its own.
  template <class Each>
  void emit_page(const Page& page, Each&& each) {
    const CellText text(page, safe_columns(page.column_names()));
    const qsizetype count = page.rows();
    const int parts = count >= kParallelRows ? kEncoders : 1;
    std::vector<std::string> pieces(static_cast<std::size_t>(parts));
    const auto encode = [&](int part) {
      std::string& out = pieces[static_cast<std::size_t>(part)];
      const qsizetype begin = count * part / parts;
      const qsizetype end = count * (part + 1) / parts;
      for (qsizetype i = begin; i < end; ++i) {
        if (i > begin) out += ',';
        text.append(out, i, stamps_[static_cast<std::size_t>(part)]);
      }
    };
    std::vector<std::future<void>> others;
    for (int part = 1; part < parts; ++part) others.push_back(std::async(std::launch::async, encode, part));
    encode(0);
    for (std::future<void>& other : others) other.get();
    for (const std::string& piece : pieces)
      if (!piece.empty()) each(piece);
    done_ += count;
    if (progress_ && total_ > 0) progress_(std::min(done_, total_), total_);
  }

  BaseDBAdapter& db_;
  Cursor& cursor_;
  const BackupProgress& progress_;
  // One per encoding thread, kept from page to page: a day's offset is looked up once per backup.
  std::array<detail::LocalStamps, kEncoders> stamps_;
  QStringList tables_;
  qint64 total_ = 0;
  qint64 done_ = 0;
};

// One profile entry of the manifest, its snapshot written table by table. Returns the entry
// without its snapshot.
Json write_entry(ProfileRowsReader& reader, ManifestText& text, const QString& id) {
  const std::optional<Json> profile = reader.profile_row(id);
  if (!profile) throw ProfileSyncError(QStringLiteral("Local profile not found: ") + id);
  QString entry_id = text_of(*profile, "id");
  if (entry_id.isEmpty()) entry_id = id;
  const QString entry_name = text_of(*profile, "name");

  text.append("{\"profile_id\":" + quoted(entry_id) + ",\"profile_name\":" + quoted(entry_name) + ",\"snapshot\":");
  text.begin_snapshot();
  text.append("{\"profile\":" + canonical_json(*profile) + ",\"related\":{");
  const QStringList users = reader.user_ids(id);
  // Keys in canonical order: "user_access_scopes" before "user_permissions".
  bool first_table = true;
  for (const char* table : {"user_access_scopes", "user_permissions"}) {
    text.append(std::string(first_table ? "" : ",") + "\"" + table + "\":[");
    first_table = false;
    bool first = true;
    reader.user_rows(QString::fromLatin1(table), users, [&](const std::string& rows) {
      if (!first) text.append(",");
      text.append(rows);
      first = false;
    });
    text.append("]");
  }
  text.append("},\"schema_version\":\"" + std::string(PROFILE_SNAPSHOT_SCHEMA) + "\",\"tables\":{");
  first_table = true;
  for (const QString& table : reader.profile_tables()) {
    text.append((first_table ? "" : ",") + quoted(table) + ":[");
    first_table = false;
    bool first = true;
    reader.table_rows(table, id, [&](const std::string& rows) {
      if (!first) text.append(",");
      text.append(rows);
      first = false;
    });
    text.append("]");
  }
  text.append("}}");
  const std::string snapshot_checksum = text.end_snapshot();
  text.append(",\"snapshot_checksum_sha256\":\"" + snapshot_checksum + "\",\"snapshot_schema_version\":\"" +
              PROFILE_SNAPSHOT_SCHEMA + "\"}");

  Json entry = Json::object();
  entry["profile_id"] = entry_id.toStdString();
  entry["profile_name"] = entry_name.toStdString();
  entry["snapshot_checksum_sha256"] = snapshot_checksum;
  entry["snapshot_schema_version"] = PROFILE_SNAPSHOT_SCHEMA;
  return entry;
}

}  // namespace

BackupBundleResult create_backup_bundle(BaseDBAdapter& db, const QStringList& profile_ids, const QString& backup_type,
                                        const QString& target_path, const BackupProgress& progress) {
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

  const int entry_count = static_cast<int>(ids.size());
  const QString target = target_path.isEmpty()
                             ? QDir(backup_storage_dir()).filePath(_backup_filename(ids.first(), backup_type, entry_count))
                             : bundle_target(target_path);
  const QString folder = QFileInfo(target).absolutePath();
  if (!QDir().mkpath(folder)) {
    result.message = errno == ENOSPC ? disk_full_message(QStringLiteral("yedek"))
                                     : QStringLiteral("Backup file write failed: folder could not be created: ") + folder;
    return result;
  }

  std::optional<ManifestText> text;
  Json entries = Json::array();
  std::string checksum;
  try {
    text.emplace(folder);
    const QString type_text = backup_type.isEmpty() ? QStringLiteral("manual") : backup_type;
    text->append("{\"backup_type\":" + quoted(type_text) + ",\"created_at_utc\":" + quoted(_utc_now()) +
                 ",\"customer_id\":" + std::to_string(account_customer_id()) +
                 ",\"profile_count\":" + std::to_string(entry_count) + ",\"profiles\":[");
    db.with_cursor([&](Cursor& cursor) {
      try {
        cursor.execute(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
      } catch (const DatabaseError&) {
        // Without it the pages are read as they stand.
      }
      ProfileRowsReader reader(db, cursor, progress);
      reader.count_rows(ids);
      for (const QString& id : ids) {
        if (!entries.empty()) text->append(",");
        entries.push_back(write_entry(reader, *text, id));
      }
    });
    text->append("],\"schema_version\":\"" + std::string(BACKUP_SCHEMA_VERSION) + "\"}");
    checksum = text->finish();
    const BackupLimits limits = backup_limits();
    const std::size_t payload_size = text->size() + checksum.size() + 34;  // the frame around the manifest
    if (payload_size > limits.max_payload_bytes)
      throw BackupError("bundle text larger than " + std::to_string(limits.max_payload_bytes) +
                        " bytes, which could not be read back");
    _write_bundle_file(target, [&](QFileDevice& file) {
      std::size_t compressed = 0;
      GzipSink sink(9, [&](const char* data, std::size_t size) {
        _write_fully(file, data, size);
        compressed += size;
      });
      // With the keys in canonical order the payload is exactly the canonical text of
      // {"checksum_sha256", "manifest"}, and the manifest part is the hashed text itself.
      sink.write("{\"checksum_sha256\":\"" + checksum + "\",\"manifest\":");
      text->replay([&](std::string_view piece) { sink.write(piece); });
      sink.write("}");
      sink.finish();
      // The reader refuses text far beyond what its compressed size honestly holds; a bundle it
      // would refuse is not left behind as if it were a backup.
      if (content_cap(compressed, limits) < payload_size)
        throw BackupError(std::string("bundle text packs too tightly to be read back safely"));
    });
  } catch (const RidodaError& error) {
    // A full disk is the backup's failure whichever write met it first: the server's temporary
    // file for a read of the rows (on the same disk as the bundle, in a shop) as much as ours.
    if (is_disk_full_failure(error)) {
      result.message = disk_full_message(QStringLiteral("yedek"));
      return result;
    }
    // Only the files' own failures are answered here; reading the rows raises its own.
    if (!dynamic_cast<const BackupError*>(&error) && !dynamic_cast<const DiskFullError*>(&error) &&
        !dynamic_cast<const GzipError*>(&error))
      throw;
    result.message = write_failed(error);
    return result;
  }
  text.reset();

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
  result.profiles = std::move(entries);
  return result;
}

}  // namespace core::backup_service
