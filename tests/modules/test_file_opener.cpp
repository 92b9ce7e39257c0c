// The desktop file opener against a stand-in xdg-open on PATH: what each answer of xdg-open means
// for the caller, and the warning naming the saved file when no program opens it.

#include "modules/file_opener.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

class FileOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    saved_path = qgetenv("PATH");
    saved = folder.filePath(QStringLiteral("Fiş 1.pdf"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
  }
  void TearDown() override {
    qputenv("PATH", saved_path);
    if (viewer_pid > 0) ::kill(viewer_pid, SIGTERM);
  }

  QString bin() const { return folder.filePath(QStringLiteral("bin")); }
  QString marker() const { return folder.filePath(QStringLiteral("asked")); }
  QString pid_file() const { return folder.filePath(QStringLiteral("pid")); }
  // An xdg-open that notes the file it was given, then runs `rest`.
  void install_xdg_open(const QString& rest) const {
    QFile script(bin() + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + marker() + "'\n" + rest + "\n").toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  static QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
  }

  QTemporaryDir folder;
  QByteArray saved_path;
  QString saved;
  qint64 viewer_pid = 0;
  ScriptedPrompts prompts;
};

TEST_F(FileOpenerTest, SaysWhereTheFileIsWhenNoProgramOpensIt) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no xdg-open on PATH at all
    bool opened;
  };
  const Case cases[] = {
      {"a program took it", "exit 0", true},
      {"no program for the type", "exit 3", false},
      {"the program failed", "exit 4", false},
      {"the viewer runs in the foreground", "echo $$ > '%PID%'\nexec /bin/sleep 60", true},
      {"no xdg-open", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(marker());
    QFile::remove(bin() + QStringLiteral("/xdg-open"));
    if (c.script) install_xdg_open(QString::fromUtf8(c.script).replace(QStringLiteral("%PID%"), pid_file()));
    qputenv("PATH", (c.script ? bin() : folder.filePath(QStringLiteral("empty"))).toUtf8());
    const qsizetype before = prompts.calls().size();

    EXPECT_EQ(file_opener::open_saved(nullptr, saved, QStringLiteral("Fiş")), c.opened);

    if (c.script) {
      EXPECT_EQ(read(marker()), saved);
    }
    const QList<PromptCall> calls = prompts.calls().mid(before);
    if (c.opened) {
      EXPECT_TRUE(calls.isEmpty());
    } else {
      ASSERT_EQ(calls.size(), 1);
      EXPECT_EQ(calls[0].icon, prompts::Icon::Warning);
      EXPECT_EQ(calls[0].title, QStringLiteral("Uyarı"));
      EXPECT_EQ(calls[0].text, QStringLiteral("Fiş kaydedildi: ") + QDir::toNativeSeparators(saved) +
                                   QStringLiteral(". Açacak bir program bulunamadı."));
    }
    if (QFile::exists(pid_file())) {
      viewer_pid = read(pid_file()).toLongLong();
      QFile::remove(pid_file());
    }
  }
  EXPECT_GT(viewer_pid, 0);
}

}  // namespace
