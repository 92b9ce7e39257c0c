#pragma once

// A row as two installations must agree on it, stamps included. Each installation numbers its own
// writes (the write orders that keep lines of one stamp in entry order), so those stay out. With
// the counts and notices the sync tests compare both installations by.

#include "core/database/db_adapters.h"
#include "core/records/sync_support.h"
#include "core/sync/sync_worker.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace testsupport {

inline QString synced_row_text(core::Row row) {
  row.remove(QString::fromLatin1(core::db::ENTRY_ORDER_COLUMN));
  row.remove(QString::fromLatin1(core::db::SELL_ORDER_COLUMN));
  return core::db::SyncJSONEncoder::dumps_q(row);
}

// Every row of `tables`, each as "table: " and its synced text, in id order.
inline QStringList synced_rows(core::BaseDBAdapter& db, const QStringList& tables) {
  QStringList out;
  for (const QString& table : tables)
    for (core::Row row : db.fetch_all(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id")))
      out << table + QStringLiteral(": ") + synced_row_text(std::move(row));
  return out;
}

// B takes the profile A holds through the catalogue reconciliation, then loads it.
template <class Side>
void share_profile(Side& a, Side& b, core::BaseDBAdapter& b_db, const QString& profile_id) {
  a.worker->_run_profile_reconciliation_if_due(true);
  b.worker = std::make_unique<core::SyncWorker>(b_db, profile_id, nullptr, 1, 8);
  b.worker->_run_profile_reconciliation_if_due(true);
  b.load(b_db, profile_id);
}

// `rounds` rounds in which both installations push, then both pull, A before B each time.
template <class Side>
void settle_sides(Side& a, Side& b, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    a.worker->push_to_vps();
    b.worker->push_to_vps();
    a.worker->pull_from_vps();
    b.worker->pull_from_vps();
  }
}

// The rows of `from` (a table, with a WHERE clause if need be).
inline qint64 count_of(core::BaseDBAdapter& db, const QString& from, const core::Params& params = {}) {
  return db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + from, params)->value("n").toLongLong();
}

// The conflict notices the installation wrote, oldest first.
inline QStringList conflict_notices(core::BaseDBAdapter& db) {
  QStringList out;
  for (const auto& row : db.fetch_all("SELECT message FROM conflict_logs ORDER BY id")) out << row.value("message").toString();
  return out;
}

}  // namespace testsupport
