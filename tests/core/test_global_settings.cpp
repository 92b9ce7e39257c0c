/*
 * Pins how single settings are stored in and read from one JSON file in the data folder, down to
 * the exact bytes. Each test gets its own home, changes the file through the settings calls or by
 * hand, then compares the raw file with what a read returns. Reads never fail: whatever cannot be
 * used yields the caller's default. Writes either replace the file, leave it as it was without a
 * word, or throw when the file holds valid JSON that is no object.
 */
#include "core/config.h"
#include "core/errors.h"
#include "scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class GlobalSettingsTest : public ::testing::Test {
 protected:
  // The home member is constructed before this runs, so the data folder is made inside the test's
  // own home.
  void SetUp() override { core::initialize_config(); }
  QString path() const { return core::APP_DATA_DIR() + QStringLiteral("/global_settings.json"); }
  // A file that cannot be opened gives empty bytes, so a missing file and an empty one look alike
  // to the caller.
  QByteArray file_bytes() const {
    QFile f(path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Puts arbitrary bytes in place of the settings, past the code under test. The file is closed
  // when the function returns, so a read that follows sees them all. A failed open leaves only
  // this helper, and the calling test goes on with the failure recorded.
  void write_file(const QByteArray& bytes) const {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  ScopedHome home_;
};

// A read must not be what creates the file; the first write does. Without a default, a missing key
// gives an invalid variant. The byte comparison also fixes the four-space indent and the absence
// of a closing line break.
TEST_F(GlobalSettingsTest, NoFileGivesDefaultAndFirstWriteCreatesIt) {
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString(), QStringLiteral("TR"));
  EXPECT_FALSE(core::get_global_setting(QStringLiteral("language")).isValid());
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
  EXPECT_EQ(file_bytes(), QByteArray("{\n    \"language\": \"EN\"\n}"));
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString(), QStringLiteral("EN"));
}

// Keys keep the order in which they were first written. "zeta" before "alpha" shows that nothing
// sorts them, and the second write of "language" keeps its first place.
TEST_F(GlobalSettingsTest, OrderKeptAndValuesReplacedInPlace) {
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
  core::set_global_setting(QStringLiteral("zeta"), 5);
  core::set_global_setting(QStringLiteral("alpha"), true);
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("TR"));
  EXPECT_EQ(file_bytes(), QByteArray("{\n    \"language\": \"TR\",\n    \"zeta\": 5,\n    \"alpha\": true\n}"));
  EXPECT_EQ(core::get_global_setting(QStringLiteral("zeta")).toLongLong(), 5);
  EXPECT_EQ(core::get_global_setting(QStringLiteral("alpha")).toBool(), true);
}

TEST_F(GlobalSettingsTest, TurkishLettersStayRaw) {
  const QString text = QStringLiteral("çğıöşü ÇĞİÖŞÜ");
  core::set_global_setting(QStringLiteral("shop"), text);
  EXPECT_TRUE(file_bytes().contains(text.toUtf8()));
  EXPECT_FALSE(file_bytes().contains("\\u"));
  EXPECT_EQ(core::get_global_setting(QStringLiteral("shop")).toString(), text);
}

TEST_F(GlobalSettingsTest, NestedValuesAndNull) {
  QVariantMap nested;
  nested[QStringLiteral("a")] = QVariantList{1, 2.5, QStringLiteral("x")};
  core::set_global_setting(QStringLiteral("nested"), nested);
  core::set_global_setting(QStringLiteral("nothing"), QVariant());
  EXPECT_EQ(core::get_global_setting(QStringLiteral("nested")).toMap(), nested);
  // A default is passed on purpose: it is what tells a key stored as null from a key that is not
  // there.
  const QVariant null_value = core::get_global_setting(QStringLiteral("nothing"), QStringLiteral("default"));
  EXPECT_FALSE(null_value.isValid());  // a stored null, not the default
}

// Text that does not parse counts as no settings at all, so the next write starts from an empty
// object and the old bytes are gone.
TEST_F(GlobalSettingsTest, BrokenFileReadsAsEmptyAndNextWriteKeepsOnlyNewKey) {
  write_file("not json {");
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString(), QStringLiteral("TR"));
  core::set_global_setting(QStringLiteral("theme"), QStringLiteral("Ocean Blue"));
  EXPECT_EQ(file_bytes(), QByteArray("{\n    \"theme\": \"Ocean Blue\"\n}"));
}

// Unlike broken text, these parse, so replacing them would destroy real data. A read falls back to
// the default, a write throws, and the bytes must be the same afterwards.
TEST_F(GlobalSettingsTest, NonObjectTopLevelReadsDefaultAndRefusesWrites) {
  for (const QByteArray& content : {QByteArray("[1, 2]"), QByteArray("\"text\""), QByteArray("3"),
                                    QByteArray("true"), QByteArray("null")}) {
    write_file(content);
    EXPECT_EQ(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString(), QStringLiteral("TR"));
    EXPECT_THROW(core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN")), core::RidodaError)
        << content.constData();
    EXPECT_EQ(file_bytes(), content);
  }
}

// A QSize has no JSON form. The write is dropped whole and without an exception, so the earlier
// key survives.
TEST_F(GlobalSettingsTest, UnwritableValueLeavesFileAsItWas) {
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
  const QByteArray before = file_bytes();
  core::set_global_setting(QStringLiteral("bad"), QVariant::fromValue(QSize(1, 1)));
  EXPECT_EQ(file_bytes(), before);
}

// Files that would crash, hang or swamp a reader: each reads as empty, and a write still works.
TEST_F(GlobalSettingsTest, HostileFilesReadAsEmpty) {
  const QByteArray native = QFile::encodeName(path());
  // The brackets are balanced, so this is valid JSON; the depth of 100000 is the point, since a
  // parser that recurses once per level could run out of stack.
  const std::string deep = "{\"language\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Each entry only describes how to put an obstacle at the settings path; the loop runs it after
  // clearing the previous one.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"deep value", [&] { write_file(QByteArray::fromStdString(deep)); }},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); }},
      {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0); }},
      {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path())); }},
      {"over a megabyte", [&] { write_file("{\"language\": \"EN\", \"pad\": \"" + QByteArray(1 << 20, 'x') + "\"}"); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // Between them the two calls clear whatever the last case left: this one takes files, FIFOs
    // and links, without following a link, and the next takes the folder. The one that does not
    // apply fails, and that is ignored.
    QFile::remove(path());
    QDir().rmdir(path());
    make();
    // Returning at all is part of the check: opening a FIFO without a writer would block, and
    // /dev/zero has no end.
    EXPECT_EQ(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString(), QStringLiteral("TR"));
    // The language lookup goes to the same file at the same path, so it must survive the same
    // obstacles.
    EXPECT_EQ(core::get_active_language_code(), QStringLiteral("TR"));
  }
  QDir().rmdir(path());
  // The deep file is put back to show that a write over an unusable file drops its content, the
  // old language included.
  write_file(QByteArray::fromStdString(deep));
  core::set_global_setting(QStringLiteral("theme"), QStringLiteral("Ocean Blue"));
  EXPECT_EQ(file_bytes(), QByteArray("{\n    \"theme\": \"Ocean Blue\"\n}"));
}

// A save goes through a temporary file renamed over the target: through a link to a FIFO or a
// device that would replace the device itself, so only a regular file (or nothing) is written.
TEST_F(GlobalSettingsTest, WritesReplaceOnlyRegularFiles) {
  const QByteArray native = QFile::encodeName(path());
  // The link targets live outside the data folder's own file, so each can be looked at after the
  // write.
  const QString elsewhere = home_.path() + QStringLiteral("/elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QByteArray fifo = QFile::encodeName(elsewhere + QStringLiteral("/fifo"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  // Never created: the last check in the loop would notice a write that followed the dangling
  // link.
  const QByteArray missing = QFile::encodeName(elsewhere + QStringLiteral("/missing.json"));
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"fifo", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); }},
      {"link to a fifo", [&] { ASSERT_EQ(::symlink(fifo.constData(), native.constData()), 0); }},
      {"dangling link", [&] { ASSERT_EQ(::symlink(missing.constData(), native.constData()), 0); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    QFile::remove(path());
    make();
    core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
    struct stat info {};
    // lstat looks at the path itself and not at what it points to, so a link replaced by a regular
    // file would show up here.
    ASSERT_EQ(::lstat(native.constData(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode));
    // stat on the target, to see that a write through the link did not turn the FIFO into a file.
    ASSERT_EQ(::stat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(missing)));
  }
  // A link to a regular file is written through, as before.
  QFile::remove(path());
  // The target starts as an empty object, since content that is no object would be refused for
  // another reason.
  const QString target = elsewhere + QStringLiteral("/real.json");
  QFile real(target);
  ASSERT_TRUE(real.open(QIODevice::WriteOnly));
  real.write("{}");
  real.close();
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language")).toString(), QStringLiteral("EN"));
}

// A value the reader would refuse is never written: the file stays readable.
TEST_F(GlobalSettingsTest, DeepOrHugeValueLeavesFileAsItWas) {
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
  const QByteArray before = file_bytes();
  QVariant deep = 1;
  // Wraps the number in 64 lists; with the file's top object that makes 65 levels, one more than
  // is accepted. The later loop of 63 lists reaches 64 levels and passes.
  for (int i = 0; i < 64; ++i) deep = QVariantList{deep};
  core::set_global_setting(QStringLiteral("deep"), deep);
  EXPECT_EQ(file_bytes(), before);
  // The text alone has 1048576 characters, so with its key and quotes the file would pass one
  // megabyte.
  core::set_global_setting(QStringLiteral("huge"), QString(1 << 20, QLatin1Char('x')));
  EXPECT_EQ(file_bytes(), before);
  // One level less fits under the top object and reads back.
  QVariant fits = 1;
  for (int i = 0; i < 63; ++i) fits = QVariantList{fits};
  core::set_global_setting(QStringLiteral("deep"), fits);
  EXPECT_EQ(core::get_global_setting(QStringLiteral("deep")), fits);
}

// Uses no fixture, so nothing has set up the data folder and the write has to make it.
TEST(GlobalSettingsNoFolderTest, FirstWriteMakesTheDataFolder) {
  ScopedHome home;
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language")).toString(), QStringLiteral("EN"));
}

TEST(GlobalSettingsNoFolderTest, UnwritableFolderIsDropped) {
  ScopedHome home;
  core::initialize_config();
  // Read and enter rights stay, so the folder can still be looked into, but no file can be created
  // in it.
  QFile::setPermissions(core::APP_DATA_DIR(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Root can write whatever the mode says, so the case cannot be produced there.
  if (QFileInfo(core::APP_DATA_DIR()).isWritable()) GTEST_SKIP() << "running as root: permissions do not bind";
  EXPECT_NO_THROW(core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN")));
  // The default coming back proves that nothing was stored, as the write itself gives no sign.
  EXPECT_EQ(core::get_global_setting(QStringLiteral("language"), QStringLiteral("TR")).toString(), QStringLiteral("TR"));
  // The write right is put back before the home goes out of scope, since entries of a folder
  // without it cannot be removed.
  QFile::setPermissions(core::APP_DATA_DIR(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
