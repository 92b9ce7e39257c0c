// Restore of a bundle: each profile snapshot becomes a new profile beside the existing ones. The id
// map covers every row of a snapshot before its transaction opens, so references come out right
// whatever order the tables are written in. A bundle is verified as a whole first; its rows then
// come out of the compressed bytes one at a time and go in as multi-row INSERTs, so neither the
// bundle nor a profile is ever held in memory.

#include "core/backup/backup_service.h"

#include "core/backup/bundle_stream.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/bounded_json.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace core::backup_service {
namespace {

const QString kFallbackProfileName = QStringLiteral("Profil");
const char* const kRelatedTables[] = {"user_permissions", "user_access_scopes"};
constexpr int kLastNumberedName = 999;
// A quarter of the server's packet limit, within these bounds: about what a dump tool's lines hold.
constexpr std::size_t kLeastStatementBytes = 64 * 1024;
constexpr std::size_t kMostStatementBytes = 2 * 1024 * 1024;
constexpr std::size_t kFallbackStatementBytes = 1024 * 1024;

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool missing(const Json* value) { return value == nullptr || _json_is_empty(*value); }

// A missing value gives the empty text.
QString trimmed_text(const Json* value) { return missing(value) ? QString() : _json_text(*value).trimmed(); }

// A snapshot member that must be an object: missing counts as an empty one.
const Json& object_member(const Json& snapshot, const char* key) {
  static const Json empty = Json::object();
  const Json* value = member(snapshot, key);
  if (missing(value)) return empty;
  if (!value->is_object()) throw BackupError(QStringLiteral("Snapshot payload is invalid."));
  return *value;
}

// Only a text that starts, after JSON's own blanks, with a container can parse into one; any other
// text comes back unchanged whatever it parses to, so it is not parsed at all.
bool may_hold_container(const std::string& text) {
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    return c == '{' || c == '[';
  }
  return false;
}

// Old id (trimmed) -> new id, whichever map holds them.
using IdLookup = std::function<std::optional<std::string>(std::string_view trimmed)>;

// The text trimmed as QString::trimmed trims it; blanks of ASCII are taken off in place, and only
// a text that then starts or ends outside ASCII goes the long way.
std::string trimmed_id(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  if (begin < end && (static_cast<unsigned char>(text[begin]) >= 0x80 || static_cast<unsigned char>(text[end - 1]) >= 0x80))
    return QString::fromUtf8(text.data() + begin, static_cast<qsizetype>(end - begin)).trimmed().toStdString();
  return std::string(text.substr(begin, end - begin));
}

// The map's own vector: appending there skips the ordered map's linear look-up of every key,
// which made rewriting a large object cost the square of its members. Keys of a parsed object
// are already unique.
void append_member(Json& object, const std::string& key, Json value) {
  object.get_ref<Json::object_t&>().Container::emplace_back(key, std::move(value));
}

Json walk(const Json& value, const IdLookup& lookup);

Json walk_text(const std::string& text, const IdLookup& lookup) {
  if (const std::string trimmed = trimmed_id(text); !trimmed.empty())
    if (std::optional<std::string> found = lookup(trimmed)) return std::move(*found);
  if (!may_hold_container(text)) return text;
  Json parsed;
  try {
    // An integer past 64 bits keeps its digits, as the bundle's own cells do.
    parsed = bounded_json::parse(std::string_view(text), text.size(), bounded_json::kMaxNesting,
                                 bounded_json::BigIntegers::AsDigits);
  } catch (const bounded_json::InvalidInput&) {
    return text;
  }
  if (!parsed.is_structured()) return text;
  try {
    return json::dumps_tight(walk(parsed, lookup));
  } catch (const json::EncodingError&) {
    return text;
  }
}

Json walk(const Json& value, const IdLookup& lookup) {
  switch (value.type()) {
    case Json::value_t::array: {
      Json out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      items.reserve(value.size());
      for (const Json& item : value) items.push_back(walk(item, lookup));
      return out;
    }
    case Json::value_t::object: {
      Json out = Json::object();
      for (auto it = value.begin(); it != value.end(); ++it) append_member(out, it.key(), walk(it.value(), lookup));
      return out;
    }
    case Json::value_t::string: return walk_text(value.get_ref<const std::string&>(), lookup);
    default: return value;
  }
}

IdLookup hash_lookup(const IdMap& id_map) {
  return [&id_map](std::string_view trimmed) -> std::optional<std::string> {
    const auto it = id_map.constFind(QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size())));
    if (it == id_map.cend()) return std::nullopt;
    return it->toStdString();
  };
}

// Statements go to the server on a thread of their own, so the next batch is read, walked and
// bound while the server writes the one before. Two wait at most; a failure is raised at the next
// hand-over or at finish, and nothing more is sent after it.
class StatementPipe {
 public:
  explicit StatementPipe(Cursor& cursor) : cursor_(cursor), sender_([this] { run(); }) {}
  ~StatementPipe() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
      waiting_.clear();
    }
    ready_.notify_all();
    sender_.join();
  }
  StatementPipe(const StatementPipe&) = delete;
  StatementPipe& operator=(const StatementPipe&) = delete;

  void send(QString sql, Params params) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return waiting_.size() < kDepth || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    waiting_.push_back({std::move(sql), std::move(params)});
    ready_.notify_one();
  }

  // Returns once the server has taken every statement sent.
  void finish() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return (waiting_.empty() && !busy_) || failure_; });
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  struct Statement {
    QString sql;
    Params params;
  };
  static constexpr std::size_t kDepth = 2;

  void run() {
    for (;;) {
      Statement next;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !waiting_.empty() || closing_; });
        if (waiting_.empty()) return;
        next = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
      }
      std::exception_ptr failure;
      try {
        cursor_.execute(next.sql, next.params);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        busy_ = false;
        if (failure) {
          failure_ = failure;
          waiting_.clear();
        }
      }
      room_.notify_all();
      if (failure) return;
    }
  }

  Cursor& cursor_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Statement> waiting_;
  bool busy_ = false;
  bool closing_ = false;
  std::exception_ptr failure_;
  std::thread sender_;  // last: it starts once the rest is in place
};

// Rows go to the server as multi-row INSERTs of one table and one column list; a batch is cut at
// a size well inside the server's packet limit.
class BatchInserter {
 public:
  BatchInserter(Cursor& cursor, std::size_t max_bytes) : max_bytes_(max_bytes), pipe_(cursor) {}

  void add(const QString& table, const Json& row) {
    if (!db::_is_safe_identifier(table) || !row.is_object() || row.empty()) return;
    std::vector<std::string> columns;
    columns.reserve(row.size());
    for (auto it = row.begin(); it != row.end(); ++it) columns.push_back(it.key());
    if (table != table_ || columns != columns_) {
      flush();
      table_ = table;
      columns_ = std::move(columns);
      QStringList names, marks;
      for (const std::string& column : columns_) {
        names << db::backquoted(QString::fromStdString(column));
        marks << QStringLiteral("%s");
      }
      head_ = QStringLiteral("INSERT INTO ") + db::backquoted(table_) + QStringLiteral(" (") +
              names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
      group_ = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    for (auto it = row.begin(); it != row.end(); ++it) {
      params_ << json::to_variant(it.value());
      // Escaping may double a text.
      if (it->is_string()) bytes_ += 2 * it->get_ref<const std::string&>().size();
    }
    bytes_ += 24 * row.size();
    ++rows_;
    if (rows_ >= kMaxRows || bytes_ >= max_bytes_) flush();
  }

  void flush() {
    if (rows_ == 0) return;
    QString sql = head_;
    sql.reserve(head_.size() + rows_ * (group_.size() + 1));
    for (int i = 0; i < rows_; ++i) {
      if (i > 0) sql += QLatin1Char(',');
      sql += group_;
    }
    pipe_.send(std::move(sql), std::move(params_));
    params_ = Params();
    rows_ = 0;
    bytes_ = 0;
  }

  void finish() {
    flush();
    pipe_.finish();
  }

 private:
  static constexpr int kMaxRows = 20000;

  std::size_t max_bytes_;
  StatementPipe pipe_;
  QString table_;
  std::vector<std::string> columns_;
  QString head_;
  QString group_;
  Params params_;
  int rows_ = 0;
  std::size_t bytes_ = 0;
};

// Rows done of rows in all across a restore, reported every thousand rows.
struct RowProgress {
  const BackupProgress* report = nullptr;
  qint64 total = 0;
  qint64 done = 0;
  void step() {
    ++done;
    if (report != nullptr && *report && total > 0 && (done % 1000 == 0 || done == total))
      (*report)(std::min(done, total), total);
  }
};

// Writes one snapshot's rows inside its transaction, whichever way they arrive: the profile row,
// then the rows of each table (begin_table before them).
class ProfileRowWriter {
 public:
  ProfileRowWriter(BaseDBAdapter& db, Cursor& cursor, std::size_t statement_bytes, IdLookup lookup, QString new_id,
                   QString name, QStringList profile_tables, QSet<QString> user_ids, RowProgress* progress = nullptr)
      : db_(db), batch_(cursor, statement_bytes), lookup_(std::move(lookup)), new_id_(std::move(new_id)), name_(std::move(name)),
        profile_tables_(std::move(profile_tables)), user_ids_(std::move(user_ids)), progress_(progress) {}

  void profile_row(const Json& profile) {
    Json row = prepared(profile, _table_columns(db_, QStringLiteral("profiles")));
    row["id"] = new_id_.toStdString();
    if (row.contains("name")) row["name"] = name_.toStdString();
    if (row.contains("is_deleted")) row["is_deleted"] = 0;
    batch_.add(QStringLiteral("profiles"), row);
  }

  // False when the table's rows are to be skipped.
  bool begin_table(const QString& table, bool related) {
    table_ = table;
    related_ = related;
    columns_.clear();
    const bool allowed = db::_is_safe_identifier(table) && (related || profile_tables_.contains(table));
    if (allowed) columns_ = _table_columns(db_, table);
    return !columns_.isEmpty();
  }

  void row(const Json& row) {
    if (progress_ != nullptr) progress_->step();
    if (!row.is_object() || columns_.isEmpty()) return;
    if (related_) {
      const QString user_id = trimmed_text(member(row, "user_id"));
      // A chosen file must not grant rights to users outside it.
      if (!user_ids_.contains(user_id)) return;
      Json out = prepared(row, columns_);
      set_new_id(out, row);
      if (columns_.contains(QStringLiteral("user_id")))
        out["user_id"] = lookup_(user_id.toStdString()).value_or(std::string());
      batch_.add(table_, out);
      return;
    }
    Json out = prepared(row, columns_);
    if (columns_.contains(QStringLiteral("profile_id"))) out["profile_id"] = new_id_.toStdString();
    set_new_id(out, row);
    batch_.add(table_, out);
  }

  void finish() { batch_.finish(); }

 private:
  // The members of `row` that the table has columns for, in the row's order, each value walked.
  Json prepared(const Json& row, const QSet<QString>& columns) const {
    Json out = Json::object();
    for (auto it = row.begin(); it != row.end(); ++it)
      if (columns.contains(QString::fromStdString(it.key()))) append_member(out, it.key(), walk(it.value(), lookup_));
    return out;
  }

  void set_new_id(Json& out, const Json& row) const {
    if (!columns_.contains(QStringLiteral("id"))) return;
    const QString old_id = trimmed_text(member(row, "id"));
    if (old_id.isEmpty()) return;
    out["id"] = lookup_(old_id.toStdString()).value_or(new_uuid().toStdString());
  }

  BaseDBAdapter& db_;
  BatchInserter batch_;
  IdLookup lookup_;
  QString new_id_;
  QString name_;
  QStringList profile_tables_;
  QSet<QString> user_ids_;
  RowProgress* progress_;
  QString table_;
  bool related_ = false;
  QSet<QString> columns_;
};

void collect_row_ids(const Json* rows, IdMap& id_map) {
  if (rows == nullptr || !rows->is_array()) return;
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    const QString id = trimmed_text(member(row, "id"));
    if (!id.isEmpty() && !id_map.contains(id)) id_map.insert(id, new_uuid());
  }
}

// The session's checks of references and of unique keys, read before a load and put back after.
struct SessionChecks {
  QVariant foreign_keys;
  QVariant unique_keys;
};

// One new profile's rows in one transaction. The bundle was verified and every row gets a new
// profile id, so the checks of references and of secondary unique keys are left to this one
// transaction: it fails whole if a row does not fit. Statements are cut well inside the packet the
// server takes (`statement_bytes` is handed to the body).
template <class Body>
void load_new_profile(BaseDBAdapter& db, Body&& body) {
  db.transaction_scope([&](Cursor& cursor) {
    std::optional<SessionChecks> saved;
    std::size_t statement_bytes = kFallbackStatementBytes;
    try {
      cursor.execute(QStringLiteral("SELECT @@SESSION.foreign_key_checks AS fk, @@SESSION.unique_checks AS uk, "
                                    "@@SESSION.max_allowed_packet AS packet"));
      if (const auto row = cursor.fetchone()) {
        saved = SessionChecks{row->value(QStringLiteral("fk")), row->value(QStringLiteral("uk"))};
        const qint64 packet = row->value(QStringLiteral("packet")).toLongLong();
        if (packet > 0)
          statement_bytes = std::clamp(static_cast<std::size_t>(packet) / 4, kLeastStatementBytes, kMostStatementBytes);
      }
      cursor.execute(QStringLiteral("SET SESSION foreign_key_checks = 0, unique_checks = 0"));
    } catch (const DatabaseError&) {
      // Rows then go in with the checks on; a broken reference fails the profile.
    }
    body(cursor, statement_bytes);
    if (!saved) return;
    try {
      cursor.execute(QStringLiteral("SET SESSION foreign_key_checks = %s, unique_checks = %s"),
                     {saved->foreign_keys, saved->unique_keys});
    } catch (const DatabaseError&) {
      // The connection is reset before it is used again.
    }
  });
}

// The rows of one snapshot of a verified bundle, streamed into the writer.
class StreamedSnapshot : public SnapshotRowSink {
 public:
  explicit StreamedSnapshot(ProfileRowWriter& writer) : writer_(writer) {}
  void profile_row(const Json& row) override { writer_.profile_row(row); }
  bool begin_table(const QString& name, bool related) override { return writer_.begin_table(name, related); }
  void row(const Json& row) override { writer_.row(row); }

 private:
  ProfileRowWriter& writer_;
};

}  // namespace

QSet<QString> _table_columns(BaseDBAdapter& db, const QString& table_name) {
  QSet<QString> columns;
  if (!db::_is_safe_identifier(table_name)) return columns;
  const Rows rows = db.fetch_all(QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS "
                                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %s"),
                                 {table_name});
  for (const Row& row : rows) {
    const QString name = row.value(QStringLiteral("COLUMN_NAME")).toString().trimmed();
    if (!name.isEmpty() && db::_is_safe_identifier(name)) columns.insert(name);
  }
  return columns;
}

qint64 _restored_table_bytes(std::size_t text_bytes) {
  // Measured on a shop's rows: the tables, with their secondary indexes on ids, dates and names and
  // their pages part-filled, take 2.3 (ten years) to 2.6 (three years) times the rows' text.
  return static_cast<qint64>(text_bytes) / 2 * 5;
}

Json _backup_walk_remap(const Json& value, const IdMap& id_map) { return walk(value, hash_lookup(id_map)); }

void _insert_row(Cursor& cursor, const QString& table_name, const Json& row) {
  if (!db::_is_safe_identifier(table_name) || !row.is_object() || row.empty()) return;
  QStringList names, placeholders;
  Params params;
  params.reserve(static_cast<qsizetype>(row.size()));
  for (auto it = row.begin(); it != row.end(); ++it) {
    names << db::backquoted(QString::fromStdString(it.key()));
    placeholders << QStringLiteral("%s");
    params << json::to_variant(it.value());
  }
  cursor.execute(QStringLiteral("INSERT INTO ") + db::backquoted(table_name) + QStringLiteral(" (") +
                     names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                     placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'),
                 params);
}

QString _resolve_profile_name(BaseDBAdapter& db, const QString& base_name, const QString& date_label) {
  QString base = base_name.trimmed();
  if (base.isEmpty()) base = kFallbackProfileName;
  // Every row counts, deleted ones too: the column is unique over all of them.
  const auto is_free = [&](const QString& candidate) {
    const auto row = db.fetch_one(QStringLiteral("SELECT COUNT(*) AS cnt FROM profiles WHERE name = %s"), {candidate});
    return !row || row->value(QStringLiteral("cnt")).toLongLong() == 0;
  };
  if (is_free(base)) return base;
  const QString dated = base + QStringLiteral(" (") + date_label + QStringLiteral(" yedek)");
  if (is_free(dated)) return dated;
  for (int number = 2; number <= kLastNumberedName; ++number) {
    const QString candidate = base + QStringLiteral(" (") + date_label + QStringLiteral(" yedek %1)").arg(number);
    if (is_free(candidate)) return candidate;
  }
  return dated + QLatin1Char(' ') + new_uuid().left(8);
}

RestoredProfile _restore_snapshot_as_new_profile(BaseDBAdapter& db, const Json& snapshot, const QString& date_label) {
  const Json& profile = object_member(snapshot, "profile");
  const QString source_id = trimmed_text(member(profile, "id"));
  const QString source_name = trimmed_text(member(profile, "name"));
  if (source_id.isEmpty()) throw BackupError(QStringLiteral("Snapshot profile id is required."));

  const QString new_id = new_uuid();
  const QString name = _resolve_profile_name(db, source_name.isEmpty() ? kFallbackProfileName : source_name, date_label);

  IdMap id_map;
  id_map.insert(source_id, new_id);
  const Json& tables = object_member(snapshot, "tables");
  const Json& related = object_member(snapshot, "related");
  for (auto it = tables.begin(); it != tables.end(); ++it) collect_row_ids(&it.value(), id_map);
  for (const char* table : kRelatedTables) collect_row_ids(member(related, table), id_map);

  // Only the tables this database keeps per profile are written, and related rows only of the
  // snapshot's own users: a chosen file must not reach the sync bookkeeping.
  const QStringList profile_tables = ProfileSyncService(db)._discover_profile_tables();
  QSet<QString> user_ids;
  if (const Json* users = member(tables, "users"); users != nullptr && users->is_array())
    for (const Json& user : *users)
      if (const QString id = trimmed_text(member(user, "id")); !id.isEmpty()) user_ids.insert(id);

  QStringList table_names;
  for (auto it = tables.begin(); it != tables.end(); ++it) table_names << QString::fromStdString(it.key());

  load_new_profile(db, [&](Cursor& cursor, std::size_t statement_bytes) {
    ProfileRowWriter writer(db, cursor, statement_bytes, hash_lookup(id_map), new_id, name, profile_tables, user_ids);
    writer.profile_row(profile);
    for (const QString& table : _order_profile_tables(table_names)) {
      const Json& rows = tables.at(table.toStdString());
      if (!rows.is_array() || !writer.begin_table(table, false)) continue;
      for (const Json& row : rows) writer.row(row);
    }
    for (const char* table : kRelatedTables) {
      const Json* rows = member(related, table);
      if (rows == nullptr || !rows->is_array() || rows->empty()) continue;
      if (!writer.begin_table(QString::fromLatin1(table), true)) continue;
      for (const Json& row : *rows) writer.row(row);
    }
    writer.finish();
  });
  return RestoredProfile{source_id, new_id, name};
}

namespace {

// One snapshot of a verified bundle whose rows are streamed: everything its id map needs was
// learnt by the verifying pass, so the transaction only writes.
RestoredProfile restore_streamed_snapshot(BaseDBAdapter& db, const QByteArray& compressed, std::size_t index,
                                          SnapshotFacts& facts, const QString& date_label, RowProgress& progress) {
  if (facts.wrong_kind) throw BackupError(QStringLiteral("Snapshot payload is invalid."));
  if (facts.source_id.isEmpty()) throw BackupError(QStringLiteral("Snapshot profile id is required."));
  const QString new_id = new_uuid();
  const QString name =
      _resolve_profile_name(db, facts.source_name.isEmpty() ? kFallbackProfileName : facts.source_name, date_label);
  facts.ids.seal(facts.source_id.toStdString(), new_id.toStdString());
  const CompactIdMap& ids = facts.ids;
  const QStringList profile_tables = ProfileSyncService(db)._discover_profile_tables();

  load_new_profile(db, [&](Cursor& cursor, std::size_t statement_bytes) {
    ProfileRowWriter writer(db, cursor, statement_bytes, [&ids](std::string_view id) { return ids.find(id); }, new_id,
                            name, profile_tables, facts.user_ids, &progress);
    StreamedSnapshot sink(writer);
    stream_snapshot_rows(compressed, index, sink);
    writer.finish();
  });
  facts.ids = CompactIdMap();
  return RestoredProfile{facts.source_id, new_id, name};
}

}  // namespace

RestoreResult restore_backup_bundle(BaseDBAdapter& db, const QString& file_path, const BackupProgress& progress) {
  RestoreResult result;
  if (manual_restore_daily_count() >= MANUAL_RESTORE_DAILY_LIMIT) {
    result.message = QStringLiteral("Günlük geri yükleme limitine ulaşıldı (%1/gün).").arg(MANUAL_RESTORE_DAILY_LIMIT);
    return result;
  }
  const QByteArray compressed = read_bundle_bytes(file_path);
  VerifiedBundle bundle = verify_bundle(compressed);
  // A new installation's server starts with the memory of an empty shop; it grows to the restored
  // one while nothing is written yet, not after the load that needed it.
  db.make_room_for_data(_restored_table_bytes(bundle.facts.text_bytes));
  const QString date_label = core::now().toUTC().toString(QStringLiteral("yyyy-MM-dd"));

  if (bundle.manifest) {
    const Json* profiles = member(*bundle.manifest, "profiles");
    if (!missing(profiles)) {
      if (!profiles->is_array()) throw BackupError(QStringLiteral("Backup manifest is invalid."));
      const Json empty = Json::object();
      for (const Json& item : *profiles) {
        if (!item.is_object()) continue;
        const Json* snapshot = member(item, "snapshot");
        const Json& taken = missing(snapshot) ? empty : *snapshot;
        if (!taken.is_object()) continue;
        result.restored_profiles << _restore_snapshot_as_new_profile(db, taken, date_label);
      }
    }
  } else {
    if (!bundle.facts.profiles_are_list) throw BackupError(QStringLiteral("Backup manifest is invalid."));
    RowProgress rows{&progress, bundle.facts.rows};
    if (progress) progress(0, rows.total);
    for (SnapshotFacts& facts : bundle.facts.profiles) {
      if (facts.snapshot == SnapshotFacts::Kind::Other) continue;
      result.restored_profiles << restore_streamed_snapshot(db, compressed, facts.index, facts, date_label, rows);
    }
  }
  _increment_local_restore_count();
  result.ok = true;
  result.profile_count = static_cast<int>(result.restored_profiles.size());
  return result;
}

}  // namespace core::backup_service
