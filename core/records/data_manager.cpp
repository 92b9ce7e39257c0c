/*
 * Opens a profile by the name found in a file path and keeps its agenda notes in the database.
 * Loading remembers the key and text of each note; saving compares the new data with that memory,
 * writes only the differences and queues a sync event for each in the same transaction. The memory
 * is replaced after a load or a successful save, so the next save starts from what was last
 * agreed. Other data keys are not stored here: loading returns the default and saving does
 * nothing. The aggregate form skips opening a profile and refuses saves.
 */
#include "core/records/data_manager.h"

#include "core/records/change_capture.h"
#include "core/records/record.h"
#include "core/records/sync_support.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/stored_json.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace core::db {

namespace {

const QString AGENDA_KEY = QStringLiteral("agenda_notes");

// Text that does not parse as JSON is returned as a plain string instead of being dropped; a NULL
// becomes an invalid variant.
QVariant parse_stored_json(const QVariant& stored) {
  if (!stored.isValid() || stored.isNull()) return QVariant();
  const QString text = stored.toString();
  const std::optional<nlohmann::ordered_json> parsed = core::stored_json::read(text);
  return parsed ? core::json::to_variant(*parsed) : QVariant(text);
}

std::optional<OrderedRow> read_note(Cursor& cur, const QString& profile_id, const QString& note_key) {
  cur.execute(QStringLiteral("SELECT profile_id, note_key, note_value FROM agenda_notes "
                             "WHERE profile_id = %s AND note_key = %s LIMIT 1"),
              Params{profile_id, note_key});
  std::optional<Row> row = cur.fetchone();
  if (!row || row->isEmpty()) return std::nullopt;
  return OrderedRow::from_row(*row, cur.column_names());
}

// Loading and saving both encode through here, so their texts can be compared directly. A stored
// {"a": 1} is remembered as {"a":1} and does not look changed merely for its spacing.
QString note_text(const QVariant& value) {
  return QString::fromStdString(core::json::dumps_compact(SyncJSONEncoder::encode(value)));
}

// The stored text of every note a manager last loaded or saved, so that a save writes only what
// this manager changed and leaves alone a note another installation changed meanwhile. Kept
// beside the manager to leave the record layer's shared header as it is; an entry counts only
// for the keys the manager's own seen set holds, so a new manager at a reused address never reads
// an old one's texts.
QMutex known_texts_mutex;
QHash<const DataManager*, QHash<QString, QString>>& known_texts() {
  static QHash<const DataManager*, QHash<QString, QString>> texts;
  return texts;
}

void remember_texts(const DataManager* manager, QHash<QString, QString> texts) {
  QMutexLocker lock(&known_texts_mutex);
  known_texts().insert(manager, std::move(texts));
}

// Returns a copy, so the lock is not held during the database work of a save. A manager without an
// entry gets an empty hash.
QHash<QString, QString> remembered_texts(const DataManager* manager) {
  QMutexLocker lock(&known_texts_mutex);
  return known_texts().value(manager);
}

}  // namespace

DataManager::DataManager(const std::optional<QString>& profile_file_path) : db(get_database_adapter()) {
  _open(profile_file_path);
}

DataManager::DataManager(BaseDBAdapter& adapter, const std::optional<QString>& profile_file_path)
    : db(adapter) {
  _open(profile_file_path);
}

// Does not call _open, so no profile is looked up; the aggregate constructor fills in the fields.
DataManager::DataManager(AggregateTag, BaseDBAdapter& adapter) : db(adapter) {}

std::optional<QString> DataManager::_profile_name_from_path(const QString& text) {
  QString part = text;
  // Needed for a path such as C:shop.json, where no slash follows the drive and the letter would
  // otherwise stay in the name.
  if (part.size() >= 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter()) part = part.mid(2);
  const qsizetype slash = std::max(part.lastIndexOf(QLatin1Char('/')), part.lastIndexOf(QLatin1Char('\\')));
  if (slash >= 0) part = part.mid(slash + 1);
  const qsizetype dot = part.lastIndexOf(QLatin1Char('.'));
  // Cuts the last extension only: C:\data\shop.v2.json gives shop.v2. A name whose last dot has
  // nothing or only dots before it, such as .shop or ..shop, is kept whole.
  if (dot > 0) {
    bool other_before = false;
    for (qsizetype i = 0; i < dot; ++i) {
      if (part.at(i) != QLatin1Char('.')) {
        other_before = true;
        break;
      }
    }
    if (other_before) part = part.left(dot);
  }
  // A path that ends in a slash leaves no name, and _open then treats it as no profile chosen.
  if (part.isEmpty()) return std::nullopt;
  return part;
}

void DataManager::_open(const std::optional<QString>& profile_file_path) {
  profile_name.reset();
  is_aggregate = false;
  if (profile_file_path && !profile_file_path->isEmpty()) profile_name = _profile_name_from_path(*profile_file_path);
  profile_id = QString(QLatin1String(""));
  if (profile_name) {
    profile_id = _get_profile_id(*profile_name);
    // A name that matches no live profile stops construction here, whereas a missing path is
    // accepted and leaves profile_id empty.
    if (profile_id.isEmpty()) throw core::ValidationError(QStringLiteral("Profile not found: ") + *profile_name);
    qCInfo(lc_config).noquote() << QStringLiteral("DataManager baslatildi. Profil: ") + *profile_name +
                                       QStringLiteral(" (ID: ") + profile_id + QLatin1Char(')');
  } else {
    qCInfo(lc_config).noquote() << QStringLiteral("DataManager baslatildi. Aktif profil secilmedi.");
  }
}

QString DataManager::_get_profile_id(const QString& name) {
  // COALESCE lets a profile whose is_deleted is NULL count as not deleted.
  std::optional<Row> row =
      db.fetch_one(QStringLiteral("SELECT id FROM profiles WHERE name = %s AND COALESCE(is_deleted, 0) = 0"),
                   Params{name});
  if (!row) return QString(QLatin1String(""));
  return row->value(QStringLiteral("id")).toString();
}

QVariant DataManager::load_data(const QString& key, const QVariant& data_class, const QVariant& default_value) {
  (void)data_class;
  if (key != AGENDA_KEY) return default_value;
  const Rows rows = db.fetch_all(
      QStringLiteral("SELECT note_key, note_value FROM agenda_notes WHERE profile_id = %s"), Params{profile_id});
  QVariantMap notes;
  QHash<QString, QString> texts;
  for (const Row& row : rows) {
    const QString note_key = row.value(QStringLiteral("note_key")).toString();
    const QVariant value = parse_stored_json(row.value(QStringLiteral("note_value")));
    notes.insert(note_key, value);
    texts.insert(note_key, note_text(value));
  }
  // The seen keys and the remembered texts have to be replaced together, because save_data trusts
  // a text only for a key in the seen set.
  seen_agenda_keys_ = QSet<QString>(notes.keyBegin(), notes.keyEnd());
  remember_texts(this, std::move(texts));
  return notes;
}

void DataManager::save_data(const QString& key, const QVariantMap& data) {
  if (is_aggregate) throw core::ReadOnlyError(QString::fromUtf8(BOSS_VIEW_SAVE_REFUSAL));
  if (key != AGENDA_KEY) return;
  const OrderedRow meta{{QStringLiteral("source"), QStringLiteral("DataManager.save_data")}};
  const QHash<QString, QString> known = remembered_texts(this);
  QHash<QString, QString> texts;
  db.transaction_scope([&](Cursor& cur) {
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
      const QString note_key = it.key();
      const QString text = note_text(it.value());
      // Recorded before the unchanged test so that skipped notes are remembered too; otherwise the
      // next save would find no text for them and write them again.
      texts.insert(note_key, text);
      // Unchanged since this manager read or wrote it: the stored row may be newer, keep it.
      if (seen_agenda_keys_.contains(note_key) && known.value(note_key) == text) continue;
      // Read inside the transaction, not taken from memory, so the event shows what this write
      // really replaces and whether it is an ADD or an UPDATE.
      std::optional<OrderedRow> before = read_note(cur, profile_id, note_key);
      cur.execute(QStringLiteral("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES (%s, %s, %s) "
                                 "ON DUPLICATE KEY UPDATE note_value = VALUES(note_value)"),
                  Params{profile_id, note_key, text});
      std::optional<OrderedRow> after = read_note(cur, profile_id, note_key);
      queue_row_sync_event(db, AGENDA_KEY, profile_id,
                           QString::fromLatin1(before ? SYNC_ACTION_UPDATE : SYNC_ACTION_ADD),
                           setting_record_id(profile_id, QStringLiteral("agenda:") + note_key), before, after, &cur,
                           new_record_id(), meta);
    }
    // Only notes this manager has seen stored and the user has since removed; a note that arrived
    // from another device after the last load is left alone.
    for (const QString& note_key : seen_agenda_keys_) {
      if (data.contains(note_key)) continue;
      std::optional<OrderedRow> before = read_note(cur, profile_id, note_key);
      // The note is already gone from the table, so there is nothing to delete and no event to
      // send.
      if (!before) continue;
      cur.execute(QStringLiteral("DELETE FROM agenda_notes WHERE profile_id = %s AND note_key = %s"),
                  Params{profile_id, note_key});
      queue_row_sync_event(db, AGENDA_KEY, profile_id, QString::fromLatin1(SYNC_ACTION_DELETE),
                           setting_record_id(profile_id, QStringLiteral("agenda:") + note_key), before,
                           std::nullopt, &cur, new_record_id(), meta);
    }
  });
  // An exception from the transaction skips both updates, so the manager still compares with its
  // old memory and a repeated save tries the same changes again.
  seen_agenda_keys_ = QSet<QString>(data.keyBegin(), data.keyEnd());
  remember_texts(this, std::move(texts));
}

AggregateDataManager::AggregateDataManager(const QStringList& ids, const QMap<QString, QString>& map)
    : AggregateDataManager(get_database_adapter(), ids, map) {}

AggregateDataManager::AggregateDataManager(BaseDBAdapter& adapter, const QStringList& ids,
                                           const QMap<QString, QString>& map)
    : DataManager(AggregateTag{}, adapter) {
  profile_name = QString::fromUtf8(BOSS_VIEW_NAME);
  profile_ids = ids;
  profile_map = map;
  is_aggregate = true;
  // The base class works with a single profile_id, so the first id is put there; an empty list
  // leaves it empty.
  profile_id = ids.isEmpty() ? QString(QLatin1String("")) : ids.first();
}

}  // namespace core::db
