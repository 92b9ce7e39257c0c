/*
 * Checks how a Homebrew MySQL is detected without needing one on the machine. The file probe and
 * the process runner both put a temporary folder in front of the fixed paths, so lookups and
 * launches see the same small tree. Each detection test builds that tree, calls detect and
 * compares which fields are filled. Together they pin the order: an answer from brew first, then
 * the data folders, the Cellar folder and last a socket.
 */
#include "core/database/homebrew_mysql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using core::HomebrewMySQLInfo;
using core::HomebrewProbe;

// The fixed macOS paths are mapped onto a temporary folder; "brew" candidates run real scripts.
class MappedFiles : public core::FileProbe {
 public:
  explicit MappedFiles(QString root) : root_(std::move(root)) {}
  // Plain joining, so the path must start with a slash: "/tmp/mysql.sock" becomes the temporary
  // folder followed by "/tmp/mysql.sock".
  QString map(const QString& path) const { return root_ + path; }
  bool exists(const QString& path) override { return QFileInfo::exists(map(path)); }
  bool is_dir(const QString& path) override { return QFileInfo(map(path)).isDir(); }
  QStringList asked;

 private:
  QString root_;
};

class MappedRunner : public core::ProcessRunner {
 public:
  MappedRunner(std::shared_ptr<MappedFiles> files) : files_(std::move(files)) {}
  core::ProcessResult run(const QString& program, const QStringList& arguments, const QString& dir,
                          int timeout_ms) override {
    // Noted before mapping, so tests compare the command as the detector gave it, such as
    // "/opt/homebrew/bin/brew --prefix mysql".
    launched << program + u' ' + arguments.join(u' ');
    // The bare name "brew" is not looked up in PATH but taken from "/path/brew" in the temporary
    // folder, so a brew installed on the machine cannot affect the result.
    const QString real = program.startsWith(u'/') ? files_->map(program) : files_->map(QStringLiteral("/path/") + program);
    return core::default_process_runner()->run(real, arguments, dir, timeout_ms);
  }
  std::unique_ptr<core::ChildProcess> spawn(const QString&, const QStringList&, const core::SpawnOptions&) override {
    return nullptr;
  }
  QStringList launched;

 private:
  std::shared_ptr<MappedFiles> files_;
};

class HomebrewDetection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    files_ = std::make_shared<MappedFiles>(root_.path());
    // Shares the file probe, so a script made with make_brew is both found by the detector and
    // launched from the same place.
    runner_ = std::make_shared<MappedRunner>(files_);
    probe_ = HomebrewProbe{runner_, files_};
  }
  void make_dir(const QString& path) { ASSERT_TRUE(QDir().mkpath(files_->map(path))); }
  void make_file(const QString& path) {
    QDir().mkpath(QFileInfo(files_->map(path)).absolutePath());
    QFile f(files_->map(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  void make_brew(const QString& path, const QString& body) {
    const QString real = files_->map(path);
    QDir().mkpath(QFileInfo(real).absolutePath());
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    // Closed before it is run: the text has to be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  HomebrewMySQLInfo detect() { return core::detect_homebrew_mysql(probe_); }

  QTemporaryDir root_;
  std::shared_ptr<MappedFiles> files_;
  std::shared_ptr<MappedRunner> runner_;
  HomebrewProbe probe_;
};

TEST_F(HomebrewDetection, NothingInstalled) {
  const HomebrewMySQLInfo info = detect();
  EXPECT_EQ(info, HomebrewMySQLInfo{});
  EXPECT_EQ(info.detected_path_for_log(), "unknown");
  // Full brew paths that are not there cost no launch; the bare command is still tried.
  EXPECT_EQ(runner_->launched, QStringList{"brew --prefix mysql"});
}

TEST_F(HomebrewDetection, BrewAnswerWinsOverEverySocket) {
  make_dir("/opt/homebrew/opt/mysql");
  make_file("/tmp/mysql.sock");
  // The script exits with 3 unless asked for exactly "--prefix mysql". It prints the unmapped
  // path, which the detector then checks through the mapped probe.
  make_brew("/opt/homebrew/bin/brew", "[ \"$1 $2\" = \"--prefix mysql\" ] || exit 3\necho /opt/homebrew/opt/mysql");
  const HomebrewMySQLInfo info = detect();
  EXPECT_TRUE(info.available);
  EXPECT_EQ(info.brew_executable, "/opt/homebrew/bin/brew");
  EXPECT_EQ(info.mysql_prefix, "/opt/homebrew/opt/mysql");
  EXPECT_FALSE(info.socket_path);
  EXPECT_EQ(info.detected_path_for_log(), "/opt/homebrew/opt/mysql");
}

TEST_F(HomebrewDetection, FailingBrewsFallThroughToFolders) {
  make_brew("/opt/homebrew/bin/brew", "echo /opt/homebrew/opt/mysql; exit 1");  // non-zero
  make_brew("/usr/local/bin/brew", "echo /no/such/folder");                     // missing folder
  make_brew("/path/brew", "true");                                              // empty output
  // Three folders could match. The first data folder wins, and the Cellar field stays unset once a
  // data folder is found.
  make_dir("/opt/homebrew/var/mysql");
  make_dir("/usr/local/var/mysql");
  make_dir("/usr/local/Cellar/mysql");
  const HomebrewMySQLInfo info = detect();
  EXPECT_EQ(runner_->launched, QStringList({"/opt/homebrew/bin/brew --prefix mysql", "/usr/local/bin/brew --prefix mysql",
                                            "brew --prefix mysql"}));
  EXPECT_TRUE(info.available);
  EXPECT_EQ(info.var_mysql_dir, "/opt/homebrew/var/mysql");
  EXPECT_FALSE(info.cellar_mysql_dir);
}

TEST_F(HomebrewDetection, SlowBrewCountsAsNoAnswer) {
  // The slow script would name this folder, and it exists, so only giving up on the wait keeps
  // that prefix out of the result. The Cellar folder is then what is left to find.
  make_dir("/opt/homebrew/opt/mysql");
  make_brew("/usr/local/bin/brew", "sleep 5; echo /opt/homebrew/opt/mysql");
  make_dir("/usr/local/Cellar/mysql");
  // A brew waited for would name its prefix: the answer below is the one without it.
  const HomebrewMySQLInfo info = detect();
  EXPECT_EQ(info.cellar_mysql_dir, "/usr/local/Cellar/mysql");
  EXPECT_FALSE(info.brew_executable);
}

TEST_F(HomebrewDetection, SocketAloneIsFoundLast) {
  make_file("/usr/local/var/mysql/mysql.sock");
  // Its folder exists too, so the data-folder test finds it first.
  EXPECT_EQ(detect().var_mysql_dir, "/usr/local/var/mysql");
  // Removes the data folder along with its socket; otherwise the folder would be found again
  // before the socket in /tmp.
  QDir(files_->map("/usr/local")).removeRecursively();
  make_file("/tmp/mysql.sock");
  const HomebrewMySQLInfo info = detect();
  EXPECT_EQ(info.socket_path, "/tmp/mysql.sock");
  EXPECT_EQ(info.detected_path_for_log(), "/tmp/mysql.sock");
  EXPECT_TRUE(core::is_homebrew_mysql_available(probe_));
}

TEST(HomebrewRecord, LogPathOrder) {
  // Filled by position: available, then the brew executable, with the remaining fields unset. The
  // log path therefore falls back to the executable.
  HomebrewMySQLInfo info{true, "/usr/local/bin/brew", {}, {}, {}, {}};
  EXPECT_EQ(info.detected_path_for_log(), "/usr/local/bin/brew");
  info.cellar_mysql_dir = "/c";
  EXPECT_EQ(info.detected_path_for_log(), "/c");
  // A prefix that is set but empty is passed over like an unset one, so the Cellar folder is still
  // reported.
  info.mysql_prefix = "";
  EXPECT_EQ(info.detected_path_for_log(), "/c");
}

}  // namespace
