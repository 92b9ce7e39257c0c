// Undoing a local change that the cloud service refused for good, from the rows its event carries,
// so that this installation does not keep data no other installation will ever see.

#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/logging.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_rows.h"
#include "core/text_case.h"

namespace core {

void SyncWorker::rollback_local_transaction(const QString& table_name, const QString& action_type,
                                            const QString& record_id, const Json& payload,
                                            const QString& transaction_uuid, const QString& profile_id,
                                            Cursor* cursor) {
  using namespace sync_rows;
  if (!db::_is_safe_identifier(table_name)) return;
  if (PROFILE_SYNC_EXCLUDED_TABLES().contains(table_name, Qt::CaseInsensitive)) {
    qCWarning(lc_config).noquote() << QStringLiteral("Sync rollback for bookkeeping table ignored: ") + table_name;
    return;
  }
  QString effective_profile = profile_id;
  if (effective_profile.isEmpty()) effective_profile = member_text(payload, "profile_id");
  if (effective_profile.isEmpty()) effective_profile = this->profile_id;
  const QString action = unicode_upper(action_type).trimmed();
  const Json none = Json::object();
  const Json& before = payload.is_object() && payload.contains("before") ? payload["before"] : none;
  const Json& after = payload.is_object() && payload.contains("after") ? payload["after"] : none;

  const auto undo = [&](Cursor& cur) {
    const db::sync_replay_mode replay(true);
    if (action == QLatin1String(db::SYNC_ACTION_ADD)) {
      const QString target_id = record_id.isEmpty() ? member_text(after, "id") : record_id;
      _soft_delete_or_delete_row(table_name, target_id, effective_profile, cur,
                                 is_filled_object(after) ? after : Json());
    } else if (action == QLatin1String(db::SYNC_ACTION_UPDATE) || action == QLatin1String(db::SYNC_ACTION_DELETE) ||
               action == QLatin1String(db::SYNC_ACTION_ROLLBACK)) {
      if (is_filled_object(before)) _upsert_row(table_name, before, effective_profile, cur, record_id);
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
}

}  // namespace core
