/*
 * Checks the layout of log lines, the rules for the log file on disk and the form of new ids. The
 * layout test passes fixed values to a function and reads nothing from disk. The file tests log
 * through Qt categories or core::write_log and then pick their own lines out of app.log by a
 * marker such as #lv. Whether lines reach a file depends on the folder, so a test that makes or
 * removes it calls reopen_log_file afterwards.
 */
#include "core/ids.h"
#include "core/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

// A second category beside lc_config, so the level test can tell that the name in a line comes
// from the category used.
Q_LOGGING_CATEGORY(lc_test_sync, "core.sync_test")

namespace {

QString log_dir() { return QDir::homePath() + QStringLiteral("/Documents/ReridarOduLogs"); }

// Lines of app.log that carry `marker`: other threads of the process (the test database server's
// output reader among them) may log at the same time.
QStringList read_log_lines(const QString& marker) {
  // A file that cannot be opened gives an empty list, so the callers' size checks fail rather than
  // crash on an index.
  QFile f(core::log_file_path());
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  QStringList out;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.contains(marker)) out.append(line);
  return out;
}

// Each test that looks at app.log makes the folder itself and takes it away afterwards, so the
// rest of the process logs to standard output only, as on a machine without the folder.
class LoggingFileTest : public ::testing::Test {
 protected:
  // The folder is emptied first so that lines of an earlier run cannot be counted, and the reopen
  // comes last because the folder has to exist by then.
  void SetUp() override {
    core::setup_logging();
    QDir(log_dir()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(log_dir()));
    core::reopen_log_file();
  }
  void TearDown() override {
    QDir(log_dir()).removeRecursively();
    core::reopen_log_file();
  }
};

// Milliseconds follow a comma, as in 14:05:09,123, and an empty message still leaves the separator
// " - " at the end of the line.
TEST(LoggingTest, LineFormat) {
  const QDateTime when(QDate(2026, 1, 31), QTime(14, 5, 9, 123));
  EXPECT_EQ(core::format_log_line(when, QStringLiteral("core.config"), core::LogLevel::Info, QStringLiteral("Başladı")),
            QStringLiteral("2026-01-31 14:05:09,123 - core.config - INFO - Başladı"));
  EXPECT_EQ(core::format_log_line(when, QStringLiteral("x"), core::LogLevel::Warning, QStringLiteral("m")),
            QStringLiteral("2026-01-31 14:05:09,123 - x - WARNING - m"));
  EXPECT_EQ(core::format_log_line(when, QStringLiteral("x"), core::LogLevel::Error, QString()),
            QStringLiteral("2026-01-31 14:05:09,123 - x - ERROR - "));
  EXPECT_EQ(core::format_log_line(when, QStringLiteral("x"), core::LogLevel::Critical, QStringLiteral("c")),
            QStringLiteral("2026-01-31 14:05:09,123 - x - CRITICAL - c"));
}

// Uses plain TEST because the fixture would create the folder. Logging must neither create the
// folder nor fail without it.
TEST(LoggingTest, NoFolderNoFile) {
  core::setup_logging();
  QDir(log_dir()).removeRecursively();
  core::reopen_log_file();
  qCInfo(lc_config) << "nothing on disk";
  EXPECT_FALSE(QFileInfo::exists(log_dir()));
  EXPECT_FALSE(QFileInfo::exists(core::log_file_path()));
}

// Six lines are logged, two of them at debug level, one through Qt and one through write_log; four
// must remain, in the order written. Qt's critical level appears as ERROR, and CRITICAL comes here
// from write_log.
TEST_F(LoggingFileTest, LevelsNamesAndDebugFiltered) {
  qCDebug(lc_config) << "hidden #lv";
  core::write_log("core.auth", core::LogLevel::Debug, QStringLiteral("hidden too #lv"));
  qCInfo(lc_config).noquote() << "Dil dosyası yüklendi #lv";
  qCWarning(lc_test_sync).noquote() << "uyarı #lv";
  qCCritical(lc_config).noquote() << "hata #lv";
  core::write_log("core.auth", core::LogLevel::Critical, QStringLiteral("kritik #lv"));
  const QStringList lines = read_log_lines(QStringLiteral("#lv"));
  ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
  const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} - "));
  for (const QString& line : lines) EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - core.config - INFO - Dil dosyası yüklendi #lv")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - core.sync_test - WARNING - uyarı #lv")));
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" - core.config - ERROR - hata #lv")));
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" - core.auth - CRITICAL - kritik #lv")));
}

TEST_F(LoggingFileTest, EarlierLinesStay) {
  qCInfo(lc_config) << "first #ap";
  core::reopen_log_file();  // a new run appends
  qCInfo(lc_config) << "second #ap";
  const QStringList lines = read_log_lines(QStringLiteral("#ap"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("first #ap")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("second #ap")));
}

TEST_F(LoggingFileTest, WholeLinesFromFourThreads) {
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  const QString filler(200, QLatin1Char('x'));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it, while filler can be shared by reference
    // since the threads are joined before it goes out of scope. Without noquote the QString would
    // be written in quotes and miss the pattern below.
    threads.emplace_back([t, &filler] {
      for (int i = 0; i < kLines; ++i) qCInfo(lc_config).noquote() << QStringLiteral("#th t%1 n%2 %3").arg(t).arg(i).arg(filler);
    });
  }
  // The file is read only after all threads have ended, so every line has been logged by then.
  for (auto& th : threads) th.join();
  // Interleaved writes would merge or split lines: the count or the pattern would fail.
  const QStringList lines = read_log_lines(QStringLiteral("#th"));
  ASSERT_EQ(lines.size(), kThreads * kLines);
  const QRegularExpression whole(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} - core\\.config - INFO - "
                                                "#th t(\\d) n(\\d+) x{200}$"));
  // Holds thread and line number, such as "2/17". With 1200 lines and 1200 different entries, no
  // line was written twice in place of a lost one.
  QSet<QString> seen;
  for (const QString& line : lines) {
    const auto m = whole.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    seen.insert(m.captured(1) + QLatin1Char('/') + m.captured(2));
  }
  EXPECT_EQ(seen.size(), kThreads * kLines);
}

// The third group starts with the version digit 4 and the fourth with 8, 9, a or b, the variant
// bits. The length of 36 is 32 lower-case hex digits and four hyphens, without braces.
TEST(IdsTest, UuidVersionFour) {
  const QRegularExpression form(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  QSet<QString> ids;
  for (int i = 0; i < 200; ++i) {
    const QString id = core::new_uuid();
    EXPECT_EQ(id.size(), 36);
    EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 200);
}

}  // namespace
