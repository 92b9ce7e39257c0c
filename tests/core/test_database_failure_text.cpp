// What a user reads of a database failure: the server's words after "Veritabanı hatası: ", but a
// full disk or table in Turkish alone, whichever of the server's errors says so.

#include "core/errors.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

const QString kFull = QStringLiteral(
    "Disk dolu: değişiklikler veritabanına kaydedilemedi; yarım yazılmış bir şey kalmadı. Diskte yer açıp yeniden "
    "deneyin.");

TEST(DatabaseFailureText, AFullDiskOrTableIsToldInTurkish) {
  const struct {
    unsigned int code;
    const char* server;
    QString shown;
  } cases[] = {
      {1114, "1114 (HY000): The table 'local_sync_queue' is full", kFull},
      {1021, "Disk full (./ridoda/sales.MAD); waiting for someone to free some space... (errno: 28 \"No space left on "
             "device\")",
       kFull},
      {1030, "Got error 28 \"No space left on device\" from storage engine InnoDB", kFull},
      {3, "Error writing file '/tmp/MYfd=41' (Errcode: 28 \"No space left on device\")", kFull},
      {1180, "Got error 122 \"Disk quota exceeded\" during COMMIT", kFull},
      {1030, "Got error 135 \"No more room in record file\" from storage engine Aria", kFull},
      {1878, "Temporary file write failure", kFull},
      {4139, "The index file for table 'stock_items' is full", kFull},
      // The same numbers in other places, and other failures, keep the server's words.
      {1030, "Got error 1 \"Operation not permitted\" from storage engine InnoDB",
       QStringLiteral("Veritabanı hatası: Got error 1 \"Operation not permitted\" from storage engine InnoDB")},
      {1062, "1062 (23000): Duplicate entry '28 \"x' for key 'PRIMARY'",
       QStringLiteral("Veritabanı hatası: Duplicate entry '28 \"x' for key 'PRIMARY'")},
      {1205, "Lock wait timeout exceeded; try restarting transaction",
       QStringLiteral("Veritabanı hatası: Lock wait timeout exceeded; try restarting transaction İşlem yeniden "
                      "denenebilir.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    const core::DatabaseError error(QString::fromUtf8(c.server), c.code);
    EXPECT_EQ(core::database_failure_message(error).toStdString(), c.shown.toStdString());
    EXPECT_EQ(core::is_disk_full_failure(error), c.shown == kFull);
    // Raised again with its message, it reads the same.
    try {
      core::rethrow_as_database_failure(error);
    } catch (const core::DatabaseError& again) {
      EXPECT_EQ(again.qmessage().toStdString(), c.shown.toStdString());
      EXPECT_EQ(core::database_failure_message(again).toStdString(), c.shown.toStdString());
      EXPECT_EQ(again.server_errno(), c.code);
    }
  }
}

TEST(DatabaseFailureText, ALostCommitIsNeverCalledCleanlyRefused) {
  // Whether the server stored it is not known: "nothing half-written" would be a promise.
  const core::CommitOutcomeUnknownError lost(QStringLiteral("Got error 28 \"No space left on device\" during COMMIT"),
                                             2013);
  EXPECT_FALSE(core::is_disk_full_failure(lost));
  EXPECT_TRUE(core::database_failure_message(lost).startsWith(QStringLiteral("Veritabanı hatası: ")));
}

}  // namespace
