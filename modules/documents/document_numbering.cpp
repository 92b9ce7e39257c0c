/*
 * Hands out document numbers by raising a stored counter inside one database transaction.
 * Arguments are checked first; then the counter row is read under a lock, raised or created, and
 * queued for sync with row snapshots read through the same cursor. The number text is put together
 * only after the transaction has returned the counter value.
 */
#include "modules/documents/document_numbering.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/records/change_capture.h"
#include "core/records/sync_support.h"

namespace documents {

QString get_next_document_no(core::BaseDBAdapter& db, const QString& profile_id, const QString& doc_type,
                             const std::optional<QString>& prefix) {
  if (profile_id.isEmpty()) throw core::ValidationError(QStringLiteral("profile_id is required"));
  if (!DocType::is_valid(doc_type)) throw core::ValidationError(QStringLiteral("Unsupported doc_type: ") + doc_type);
  QString clean_prefix = prefix.value_or(QString()).trimmed();
  if (clean_prefix.isEmpty()) clean_prefix = QStringLiteral("DOC");
  // The year only goes into the text. The counter is looked up by profile and type alone, so
  // DOC-2025-41 is followed by DOC-2026-42 after New Year.
  const int year = core::now().date().year();

  static const QString table = QStringLiteral("document_counters");
  const qint64 next = db.transaction_scope([&](core::Cursor& cur) -> qint64 {
    // FOR UPDATE holds an existing row until the transaction ends, so a second caller waits and
    // cannot read the same last_no.
    cur.execute(QStringLiteral("SELECT id, last_no FROM document_counters WHERE profile_id=%s AND doc_type=%s FOR UPDATE"),
                {profile_id, doc_type});
    const std::optional<core::Row> row = cur.fetchone();
    if (row) {
      const QString id = row->value(QStringLiteral("id")).toString();
      const qint64 value = row->value(QStringLiteral("last_no")).toLongLong() + 1;
      // Must be read ahead of the UPDATE, or the sync event would carry the new last_no on both
      // sides.
      const auto before = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cur);
      cur.execute(QStringLiteral("UPDATE document_counters SET last_no=%s WHERE id=%s"), {value, id});
      const auto after = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cur);
      core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_UPDATE), id,
                                     before, after, &cur);
      return value;
    }
    const QString id = core::new_uuid();
    // Stores 1, the number being handed out now, so the next call reads 1 and returns 2.
    cur.execute(QStringLiteral("INSERT INTO document_counters (id, profile_id, doc_type, last_no) VALUES (%s, %s, %s, %s)"),
                {id, profile_id, doc_type, 1});
    const auto after = core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cur);
    core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(core::db::SYNC_ACTION_ADD), id,
                                   std::nullopt, after, &cur);
    return qint64(1);
  });
  return clean_prefix + QLatin1Char('-') + QString::number(year) + QLatin1Char('-') + QString::number(next);
}

}  // namespace documents
