// Undoing a local change that the cloud service refused for good, from the rows its event carries,
// so that this installation does not keep data no other installation will ever see. A change is
// undone column by column and only while the row still holds what the change wrote: a newer
// version pulled meanwhile is the cloud's and stays. A stock row's quantities are undone only with
// the whole operation, which the cloud holds nothing of.

#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/logging.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

namespace core {
namespace {

using namespace sync_rows;

// Takes back what a change did to a count: its after and before values follow, a null as 0.
constexpr char kTakenBack[] =
    " - (COALESCE(CAST(%s AS DECIMAL(19, 4)), 0) - COALESCE(CAST(%s AS DECIMAL(19, 4)), 0))";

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
    const std::optional<QStringList>& conflict_columns, bool whole_operation) {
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
    // them back: they stay, and go to the cloud again as a change of their own. Only an operation
    // the cloud holds nothing of takes them back, by what it did: a version pulled since holds
    // what the other installations did.
    const bool counted = table_name == QLatin1String("stock_items");
    QStringList counts;
    for (const QString& column : image->written) {
      if (counted && (column == QLatin1String("quantity") || column == QLatin1String("quantity_gr"))) counts << column;
      else if (conflict_columns && !conflict_columns->contains(column)) outcome.kept << column;
      else outcome.restored << column;
    }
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
    const bool undone_whole = outcome.kept.isEmpty() && (counts.isEmpty() || whole_operation);
    // Kept columns another version has overwritten since are that version's now.
    if (!outcome.kept.isEmpty() && !holds_after(outcome.kept)) outcome.kept.clear();
    if (!outcome.restored.isEmpty() && !holds_after(outcome.restored)) {
      outcome.row_moved_on = true;
      outcome.restored.clear();
    }
    QStringList sets;
    Params restored;
    for (const QString& column : outcome.restored) {
      sets << db::backquoted(column) + QStringLiteral(" = %s");
      restored << bound(before[column.toStdString()]);
    }
    if (whole_operation) {
      // The change's count is where the row's quantities are now: a row merged away since holds
      // nothing, its keeper holds them.
      const QString holder = counts.isEmpty() ? target_id : _stock_row_holding(cur, target_id);
      QStringList shifts;
      Params shifted;
      for (const QString& column : counts) {
        shifts << db::backquoted(column) + QStringLiteral(" = ") + db::backquoted(column) + QLatin1String(kTakenBack);
        shifted << bound(after[column.toStdString()]) << bound(before[column.toStdString()]);
      }
      if (holder == target_id) {
        sets += shifts;
        restored += shifted;
      } else {
        shifted << holder;
        cur.execute(QStringLiteral("UPDATE `stock_items` SET ") + shifts.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                        QLatin1String(kKeepStamp) + QStringLiteral(" WHERE id = %s"),
                    shifted);
      }
      outcome.restored += counts;
    } else {
      // A count stays whatever was written since: a pulled version holds it on top.
      outcome.kept += counts;
    }
    if (sets.isEmpty()) return true;
    // A change undone whole takes its before row's stamp back while the row is still as the
    // change left it. Once another version has written it (a pulled change of other columns), or
    // when part of the change stays, the row keeps its stamp; a winner still to be pulled brings
    // its own. A stock row takes a pulled version with the queued changes on top, so it is as the
    // change left it while it holds the change's stamp: the change's before stamp is then the
    // landed version's (the landing rewrote it). The server's clock never stamps an undo: the row
    // would carry the second the undo ran in, which no other installation has.
    if (columns.count(QLatin1String(kStampColumn))) {
      const auto as_left = [&] {
        return counted && after.contains(kStampColumn) ? holds_after({QLatin1String(kStampColumn)})
                                                       : holds_after(image->compared);
      };
      if (undone_whole && !outcome.row_moved_on && before.contains(kStampColumn) && as_left()) {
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

  // An added row the cloud holds nothing of goes for good. A stock row goes only while it holds
  // just what the change brought; a version of the same row pulled since (the same position or
  // piece booked elsewhere) keeps its own count and loses only this one, and a row merged away
  // since stays merged, its keeper losing the count.
  const auto remove_added = [&](Cursor& cur, const QString& added_id) {
    if (table_name == QLatin1String("stock_items") && is_filled_object(after)) {
      const QString holder = _stock_row_holding(cur, added_id);
      QStringList tests, shifts;
      Params held{added_id}, shifted;
      for (const char* column : {"quantity", "quantity_gr"}) {
        if (!after.contains(column)) continue;
        const QString name = QLatin1String(column);
        tests << db::backquoted(name) + QStringLiteral(" <=> CAST(%s AS DECIMAL(19, 4))");
        held << bound(after[column]);
        shifts << db::backquoted(name) + QStringLiteral(" = ") + db::backquoted(name) + QLatin1String(kTakenBack);
        shifted << bound(after[column]) << QVariant();
      }
      if (!tests.isEmpty()) {
        cur.execute(QStringLiteral("SELECT id FROM `stock_items` WHERE id = %s AND ") +
                        tests.join(QStringLiteral(" AND ")) + QStringLiteral(" FOR UPDATE"),
                    held);
        const bool holds_just_this = cur.fetchone().has_value();
        if (holder != added_id || !holds_just_this) {
          shifted << holder;
          cur.execute(QStringLiteral("UPDATE `stock_items` SET ") + shifts.join(QStringLiteral(", ")) +
                          QStringLiteral(", ") + QLatin1String(kKeepStamp) + QStringLiteral(" WHERE id = %s"),
                      shifted);
          return;
        }
      }
    }
    _delete_row(table_name, added_id, effective_profile, cur, is_filled_object(after) ? after : Json(), false);
  };

  const auto undo = [&](Cursor& cur) {
    const db::sync_replay_mode replay(true);
    if (action == QLatin1String(db::SYNC_ACTION_ADD)) {
      const QString added_id = record_id.isEmpty() ? member_text(after, "id") : record_id;
      if (whole_operation)
        remove_added(cur, added_id);
      else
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
