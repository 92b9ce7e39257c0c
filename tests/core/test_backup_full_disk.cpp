// A backup onto a disk with no room: the writer says so in Turkish, with the system's real error
// behind it (never "Unknown error"), and leaves no half-written file behind. On the shop's data
// disk, where the server's own temporary files meet the full disk first, it says the same.

#include "core/backup/backup_service.h"
#include "core/backup/gzip_member.h"

#include "core/account/profile_sync_service.h"
#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/database/db_embedded.h"

#include "scoped_home.h"
#include "support/scoped_locale.h"
#include "support/test_database.h"
#include "test_backup_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/mount.h>
#include <unistd.h>

namespace bs = core::backup_service;

namespace {

const QString kFull = QStringLiteral(
    "Disk dolu: yedek kaydedilemedi; yarım yazılmış bir şey kalmadı. Diskte yer açıp yeniden deneyin.");
constexpr qint64 kPage = 4096;

TEST(BackupFileWrite, NoRoomOnTheDeviceIsADiskFullErrorInTurkish) {
  QFile full(QStringLiteral("/dev/full"));
  ASSERT_TRUE(full.open(QIODevice::WriteOnly));
  const QByteArray bytes(100000, 'y');
  try {
    bs::_write_fully(full, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ADD_FAILURE() << "/dev/full took the bytes";
  } catch (const core::DiskFullError& error) {
    EXPECT_EQ(error.qmessage(), kFull);
    EXPECT_TRUE(core::is_disk_full_failure(error));
  }
}

// Other failures keep the system's own reason, worded as under C on a Turkish desktop too.
TEST(BackupFileWrite, OtherFailuresKeepTheSystemsReasonAsUnderC) {
  const testsupport::ScopedLocale shop(testsupport::kShopLocale);
  ASSERT_TRUE(shop.taken()) << testsupport::kShopLocale << " is not generated on this machine";
  QFile read_only(QStringLiteral("/dev/null"));
  ASSERT_TRUE(read_only.open(QIODevice::ReadOnly));
  const QByteArray bytes(10, 'y');
  try {
    bs::_write_fully(read_only, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ADD_FAILURE() << "a read-only descriptor took the bytes";
  } catch (const bs::BackupError& error) {
    EXPECT_EQ(error.qmessage(), QStringLiteral("Bad file descriptor"));
  }
  const struct {
    int code;
    const char* expected;
  } cases[] = {{EACCES, "Permission denied"}, {EROFS, "Read-only file system"}, {0, "yedek.ridoda"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    try {
      bs::_throw_file_failure(c.code, QStringLiteral("yedek.ridoda"));
    } catch (const bs::BackupError& error) {
      EXPECT_EQ(error.qmessage(), QString::fromUtf8(c.expected));
    }
  }
}

// A shop of a few thousand rows whose bundle is written onto a small disk of its own (a tmpfs
// mounted for the test), filled to the brim or to a chosen room by one filler file.
class BackupFullDisk : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    QDir().mkpath(core::APP_DATA_DIR());
    pid = core::ProfileSyncService(db()).create_local_profile(QStringLiteral("Kuyumcu")).value("id").toString();
    db().execute_non_query(
        QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number) SELECT UUID(), %s, CONCAT('Müşteri ', "
                       "seq), MD5(seq) FROM seq_1_to_3000"),
        {pid});
    // The sizes the writer needs: the manifest text it spools, deflated at zlib's fastest level,
    // and the bundle beside it. The payload is the manifest in a frame of 98 characters.
    const bs::BackupBundleResult sized = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"),
                                                                  outside.filePath(QStringLiteral("olcu")));
    ASSERT_TRUE(sized.ok) << sized.message.toStdString();
    bundle_bytes = sized.file_size;
    const QByteArray payload = backuptest::gunzip_bytes(backuptest::read_all(sized.file_path));
    bs::GzipSink spool(1, [this](const char*, std::size_t size) { spool_bytes += static_cast<qint64>(size); });
    spool.write(std::string_view(payload.constData() + 97, static_cast<std::size_t>(payload.size() - 98)));
    spool.finish();
    ASSERT_GT(bundle_bytes, 8 * kPage);

    const qint64 size = (spool_bytes + bundle_bytes) / kPage * kPage + 16 * kPage;
    if (::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", 0,
                QByteArray("size=" + QByteArray::number(size) + ",mode=0700").constData()) != 0)
      GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << std::strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH);
    DatabaseTest::TearDown();
  }

  // Fills the disk and then gives `room` bytes (whole pages) back.
  void leave_room(qint64 room) {
    QFile filler(QDir(disk.path()).filePath(QStringLiteral("dolgu")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(kPage, 'd');
    while (::write(filler.handle(), page.constData(), page.size()) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - (room + kPage - 1) / kPage * kPage)));
  }
  QStringList files_on_disk() const {
    return QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  ScopedHome home;
  QTemporaryDir outside;
  QTemporaryDir disk;
  bool mounted = false;
  QString pid;
  qint64 bundle_bytes = 0;
  qint64 spool_bytes = 0;
};

TEST_F(BackupFullDisk, NoRoomIsToldInTurkishAndLeavesNoHalfFile) {
  const struct {
    const char* where;
    qint64 room;
  } cases[] = {
      {"nothing free", 0},
      {"the spool fits, the bundle half", spool_bytes + bundle_bytes / 2},
  };
  const QString target = QDir(disk.path()).filePath(QStringLiteral("yedek.ridoda"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    leave_room(c.room);
    const bs::BackupBundleResult result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"), target);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, kFull);
    EXPECT_EQ(files_on_disk(), QStringList{"dolgu"});
  }
  // With the room back the same backup is written whole.
  ASSERT_TRUE(QFile::remove(QDir(disk.path()).filePath(QStringLiteral("dolgu"))));
  const bs::BackupBundleResult result = bs::create_backup_bundle(db(), {pid}, QStringLiteral("auto"), target);
  ASSERT_TRUE(result.ok) << result.message.toStdString();
  EXPECT_EQ(backuptest::read_outcome(target), "ok");
  EXPECT_EQ(files_on_disk(), QStringList{"yedek.ridoda"});
}

// The shop's data disk: the database server's folder (its tables and its temporary files) and the
// backups folder on one small disk of their own (a tmpfs mounted for the test), a profile of a few
// thousand rows on it and last night's bundle in the folder.
class BackupOnAFullDataDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", 0, "size=160m,mode=0700") != 0)
      GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << std::strerror(errno);
    mounted = true;
    core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(disk.path() + QStringLiteral("/sunucu"));
    options.ready_timeout_seconds = 60;
    db = std::make_shared<core::MariaDBAdapter>(QStringLiteral("Velmr"), QString(), [options] {
      return std::make_unique<core::EmbeddedDBManager>(options);
    });
    db->connect();
    QDir().mkpath(core::APP_DATA_DIR());
    pid = core::ProfileSyncService(*db).create_local_profile(QStringLiteral("Kuyumcu")).value("id").toString();
    db->execute_non_query(
        QStringLiteral("INSERT INTO persons (id, profile_id, full_name, phone_number) SELECT UUID(), %s, CONCAT('Müşteri ', "
                       "seq), MD5(seq) FROM seq_1_to_3000"),
        {pid});
    ASSERT_TRUE(QDir().mkpath(folder()));
    const bs::BackupBundleResult last_night = bs::create_backup_bundle(*db, {pid}, QStringLiteral("auto"), target());
    ASSERT_TRUE(last_night.ok) << last_night.message.toStdString();
    bundle_bytes = last_night.file_size;
    old_bundle = backuptest::read_all(target());
  }
  void TearDown() override {
    QFile::remove(filler());
    if (db) db->close();
    if (mounted) ::umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH);
  }

  QString folder() const { return QDir(disk.path()).filePath(QStringLiteral("yedekler")); }
  QString target() const { return QDir(folder()).filePath(QStringLiteral("yedek.ridoda")); }
  QString filler() const { return QDir(disk.path()).filePath(QStringLiteral("dolgu")); }
  // Fills the disk and then gives `room` bytes (whole pages) back.
  void leave_room(qint64 room) {
    QFile file(filler());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray page(kPage, 'd');
    while (::write(file.handle(), page.constData(), page.size()) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_TRUE(file.resize(std::max<qint64>(0, file.size() - (room + kPage - 1) / kPage * kPage)));
  }

  ScopedHome home;
  QTemporaryDir disk;
  bool mounted = false;
  std::shared_ptr<core::MariaDBAdapter> db;
  QString pid;
  qint64 bundle_bytes = 0;
  QByteArray old_bundle;
};

// Whichever write meets the full disk first (the server's temporary file for a read, the spooled
// text, the bundle itself), the backup is refused with its own words, nothing of it is left beside
// last night's bundle, and that bundle stays whole.
TEST_F(BackupOnAFullDataDisk, EveryFillLevelIsRefusedWithTheBackupsOwnText) {
  const struct {
    const char* where;
    qint64 room;
  } cases[] = {
      {"nothing free", 0},
      {"a few pages", 4 * kPage},
      {"a tenth of a bundle", bundle_bytes / 10},
      {"half a bundle", bundle_bytes / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    leave_room(c.room);
    const bs::BackupBundleResult result = bs::create_backup_bundle(*db, {pid}, QStringLiteral("auto"), target());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, kFull);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"yedek.ridoda"});
    EXPECT_EQ(backuptest::read_all(target()), old_bundle);
    ASSERT_TRUE(QFile::remove(filler()));
  }
  EXPECT_EQ(backuptest::read_outcome(target()), "ok");
}

}  // namespace
