/*
 * Settles a posting whose COMMIT reply was lost by looking its row up by id. The lookup gives
 * three answers: found, absent, or none when every attempt failed. The public function turns them
 * into a normal return, a plain DatabaseError or a CommitOutcomeUnknownError.
 */
#include "modules/sales/posting_outcome.h"

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QThread>

#include <optional>

namespace sales {
namespace {

// Long enough for the local server to be restarted after it died with the connection.
constexpr int kLookupAttempts = 15;
// The pause precedes each attempt but the first, so 15 attempts sleep 14 times, about 14 seconds
// plus the queries' own time.
constexpr int kLookupPauseMs = 1000;

std::optional<bool> row_stored(core::BaseDBAdapter& db, const QString& table, const QString& id) {
  for (int attempt = 0; attempt < kLookupAttempts; ++attempt) {
    if (attempt > 0) QThread::msleep(kLookupPauseMs);
    try {
      // A fresh pooled connection; the shared lock waits for a commit the server is still busy with.
      return db.transaction_scope([&](core::Cursor& cursor) {
        cursor.execute(QStringLiteral("SELECT id FROM `") + table + QStringLiteral("` WHERE id = %s LOCK IN SHARE MODE"),
                       {id});
        return cursor.fetchone().has_value();
      });
    } catch (const core::DatabaseError& error) {
      // A failed lookup says nothing about the row, so it is logged and tried again instead of
      // being read as "absent".
      qCWarning(lc_config).noquote() << QStringLiteral("Islem kaydi aranamadi: ") + QString::fromUtf8(error.what());
    }
  }
  return std::nullopt;
}

}  // namespace

void confirm_posted_or_throw(core::BaseDBAdapter& db, const QString& table, const QString& id,
                             const core::DatabaseError& lost) {
  const std::optional<bool> stored = row_stored(db, table, id);
  if (stored && *stored) {
    qCWarning(lc_config).noquote() << QStringLiteral("COMMIT yaniti alinamadi, islem kaydi veritabaninda bulundu: ") +
                                          table + u'/' + id;
    return;
  }
  const QString message = core::database_failure_message(lost);
  // An engaged false is a definite answer, so only this message may invite a retry; a second
  // posting after an unknown outcome could duplicate the first.
  if (stored) throw core::DatabaseError(message + QStringLiteral(" İşlem kaydedilmedi; yeniden deneyebilirsiniz."),
                                        lost.server_errno());
  throw core::CommitOutcomeUnknownError(
      message + QStringLiteral(" İşlemin kaydedilip kaydedilmediği doğrulanamadı; yeniden denemeden önce son "
                               "işlemleri kontrol edin."),
      lost.server_errno());
}

}  // namespace sales
