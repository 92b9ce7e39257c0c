// Undoing a local change that the cloud service refused for good, from the rows its event carries,
// so that this installation does not keep data no other installation will ever see. A change is
// undone column by column and only while the row still holds what the change wrote: a newer
// version pulled meanwhile is the cloud's and stays. A stock row's quantities are never undone.

#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/logging.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

#include <QDateTime>

namespace core {
namespace {

using namespace sync_rows;

// The business columns of an UPDATE image pair, in the after row's order: present in both rows
// and in the table; the stamp is none of them. `written` are those with another value after.
struct ImageColumns {
  QStringList compared;
  QStringList written;
};

// nullopt when the after row has no column to compare (an image without its values), so nothing
// can be told about the row.
std::optional<ImageColumns> image_columns(const Json& before, const Json& after, const std::set<QString>& columns) {
  if (!is_filled_object(after)) return std::nullopt;
  ImageColumns image;
  for (const auto& [key, value] : after.items()) {
    const QString name = QString::fromStdString(key);
    if (key == "id" || key == kStampColumn || !db::_is_safe_identifier(name) || !columns.count(name) ||
        !before.contains(key))
      continue;
    image.compared << name;
    if (before[key] != value) image.written << name;
  }
  if (image.compared.isEmpty()) return std::nullopt;
  return image;
}

}  // namespace

SyncWorker::RollbackOutcome SyncWorker::rollback_local_transaction(
    const QString& table_name, const QString& action_type, const QString& record_id, const Json& payload,
    const QString& transaction_uuid, const QString& profile_id, Cursor* cursor,
    const std::optional<QStringList>& conflict_columns) {
  RollbackOutcome outcome;
  if (!db::_is_safe_identifier(table_name)) return outcome;
  if (PROFILE_SYNC_EXCLUDED_TABLES().contains(table_name, Qt::CaseInsensitive)) {
    qCWarning(lc_config).noquote() << QStringLiteral("Sync rollback for bookkeeping table ignored: ") + table_name;
    return outcome;
  }
  QString effective_profile = profile_id;
  if (effective_profile.isEmpty()) effective_profile = member_text(payload, "profile_id");
  if (effective_profile.isEmpty()) effective_profile = this->profile_id;
  const QString action = unicode_upper(action_type).trimmed();
  const Json none = Json::object();
  const Json& before = payload.is_object() && payload.contains("before") ? payload["before"] : none;
  const Json& after = payload.is_object() && payload.contains("after") ? payload["after"] : none;
  const QString target_id = record_id.isEmpty() ? member_text(before, "id") : record_id;

  // Puts back the columns the change wrote, while the row still holds the change's values in
  // every one of them; the columns the cloud did not name as conflicting stay as the change left
  // them. false when this image pair cannot be undone that way.
  const auto undo_columns = [&](Cursor& cur) {
    const std::set<QString> columns = db.get_table_columns(table_name);
    if (!columns.count(QStringLiteral("id")) || target_id.isEmpty()) return false;
    const std::optional<ImageColumns> image = image_columns(before, after, columns);
    if (!image) return false;
    // A stock row's quantities are what a posting did, and a difference elsewhere never takes
    // them back: they stay, and go to the cloud again as a change of their own.
    const bool counted = table_name == QLatin1String("stock_items");
    QStringList counts;
    for (const QString& column : image->written) {
      if (counted && (column == QLatin1String("quantity") || column == QLatin1String("quantity_gr"))) counts << column;
      else if (conflict_columns && !conflict_columns->contains(column)) outcome.kept << column;
      else outcome.restored << column;
    }
    const bool undone_whole = outcome.kept.isEmpty() && counts.isEmpty();
    const QString table = db::backquoted(table_name);
    // Whether the row still holds the change's own values in `names` (locked till the end).
    const auto holds_after = [&](const QStringList& names) {
      QStringList tests;
      Params params{target_id};
      for (const QString& column : names) {
        tests << db::backquoted(column) + QStringLiteral(" <=> %s");
        params << bound(after[column.toStdString()]);
      }
      cur.execute(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE id = %s AND ") +
                      tests.join(QStringLiteral(" AND ")) + QStringLiteral(" FOR UPDATE"),
                  params);
      return cur.fetchone().has_value();
    };
    // Kept columns another version has overwritten since are that version's now.
    if (!outcome.kept.isEmpty() && !holds_after(outcome.kept)) outcome.kept.clear();
    // A count stays whatever was written since: a pulled version holds it on top.
    outcome.kept += counts;
    if (outcome.restored.isEmpty()) return true;
    if (!holds_after(outcome.restored)) {
      outcome.row_moved_on = true;
      outcome.restored.clear();
      return true;
    }
    QStringList sets;
    Params restored;
    for (const QString& column : outcome.restored) {
      sets << db::backquoted(column) + QStringLiteral(" = %s");
      restored << bound(before[column.toStdString()]);
    }
    // A change undone whole takes its before row's stamp back while the row is still as the
    // change left it. Once another version has written it (a pulled change of other columns), or
    // when part of the change stays, the row keeps its stamp; a winner still to be pulled brings
    // its own. The server's clock never stamps an undo: the row would carry the second the undo
    // ran in, which no other installation has.
    if (columns.count(QLatin1String(kStampColumn))) {
      if (undone_whole && before.contains(kStampColumn) && holds_after(image->compared)) {
        sets << db::backquoted(QLatin1String(kStampColumn)) + QStringLiteral(" = %s");
        restored << bound(before[kStampColumn]);
      } else {
        sets << QLatin1String(kKeepStamp);
      }
    }
    restored << target_id;
    cur.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE id = %s"),
                restored);
    return true;
  };

  const auto undo = [&](Cursor& cur) {
    const db::sync_replay_mode replay(true);
    if (action == QLatin1String(db::SYNC_ACTION_ADD)) {
      const QString added_id = record_id.isEmpty() ? member_text(after, "id") : record_id;
      _delete_row(table_name, added_id, effective_profile, cur, is_filled_object(after) ? after : Json(), true);
    } else if (action == QLatin1String(db::SYNC_ACTION_UPDATE) || action == QLatin1String(db::SYNC_ACTION_DELETE) ||
               action == QLatin1String(db::SYNC_ACTION_ROLLBACK)) {
      if (is_filled_object(before) && !undo_columns(cur)) {
        _upsert_row(table_name, before, effective_profile, cur, record_id);
      }
    }
  };
  try {
    if (cursor)
      undo(*cursor);
    else
      db.transaction_scope(undo);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Rollback failed (tx_uuid=") + transaction_uuid +
                                           QStringLiteral(", table=") + table_name + QStringLiteral(", record=") +
                                           record_id + QStringLiteral("): ") + QString::fromUtf8(e.what());
    throw;
  }
  return outcome;
}

}  // namespace core

namespace core {
namespace {

// "Ayşe Kaya, SATIŞ, 30.12.2026 14:05" for a ledger line, the customer and day for a sale.
using sync_rows::member_text;

QString line_name(const QString& table, const nlohmann::ordered_json& row) {
  const auto moment = [](const QString& text) {
    QDateTime at = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
    if (at.isValid()) return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : text;
  };
  QStringList parts;
  if (table == QLatin1String("customer_history_events"))
    parts << member_text(row, "person_full_name") << member_text(row, "event_type")
          << moment(member_text(row, "event_date"));
  else
    parts << member_text(row, "customer_full_name") << moment(member_text(row, "sale_date"));
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

}  // namespace

void SyncWorker::_note_undone_elsewhere(const Row& row) {
  const QString tx = row.value(QStringLiteral("transaction_uuid")).toString();
  try {
    QString name;
    const std::optional<Row> line = db.fetch_one(
        QStringLiteral("SELECT table_name, payload_json FROM local_sync_queue WHERE transaction_uuid = %s AND "
                       "table_name IN ('customer_history_events', 'sales') "
                       "ORDER BY table_name = 'customer_history_events' DESC, id ASC LIMIT 1"),
        {tx});
    if (line) {
      const Json payload = _parse_payload(line->value(QStringLiteral("payload_json")));
      const QString table = line->value(QStringLiteral("table_name")).toString();
      const auto before = payload.is_object() ? payload.find("before") : payload.end();
      if (before != payload.end() && before->is_object()) name = line_name(table, *before);
    }
    const QString notice =
        QStringLiteral("DİKKAT: Bu kayıt başka bir kasada da geri alınmıştı; geri alma bir kez sayıldı") +
        (name.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + name);
    const std::optional<Row> seen =
        db.fetch_one(QStringLiteral("SELECT id FROM conflict_logs WHERE message = %s LIMIT 1"), {notice});
    if (!seen) _insert_conflict_log(notice);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Could not note an undo made elsewhere (tx_uuid=") + tx +
                                           QStringLiteral("): ") + QString::fromUtf8(e.what());
  }
}

}  // namespace core
