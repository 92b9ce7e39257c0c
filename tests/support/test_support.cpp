#include "test_support.h"

#include "ui/startup/app_startup.h"
#include "ui/widgets/qt_prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

namespace testsupport {
namespace {

std::vector<std::function<void()>>& finish_steps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

QTemporaryDir& home_dir() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ridoda-test-XXXXXX"));
  return dir;
}

// QTest releases a modifier key with that modifier still set, and the application keeps the
// modifiers of the last key event it saw: after a Ctrl+Shift+T click Shift stays held for every
// later test of the process, and a plain selectRow there extends or toggles. Each test ends with
// no key held.
class ReleaseModifiers : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
    QWidget sink;
    QTest::keyRelease(&sink, Qt::Key_Shift, Qt::NoModifier);
  }
};

}  // namespace

void at_finish(std::function<void()> step) { finish_steps().push_back(std::move(step)); }

void finish() {
  auto& steps = finish_steps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
  steps.clear();
}

QString temporary_home() { return home_dir().path(); }

int run_all(int argc, char** argv, bool widgets) {
  // The shop's zone, as ctest gives the shop's locale, unless the caller names one: `TZ=UTC ctest`
  // runs the same tests in UTC. Set before anything has read the zone.
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Europe/Istanbul");
  ::tzset();
  // HOME must point at a throw-away folder before anything reads the data folder.
  qputenv("HOME", temporary_home().toUtf8());
  if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The tests name the source and build folders relative to the folder of the test executables,
  // where ctest runs them; one started by hand from elsewhere moves there first.
  const QString test_folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  QDir::setCurrent(test_folder);
  // A test executable started by hand measures text with the desktop set too, unless told otherwise.
  if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
    qputenv("FONTCONFIG_FILE", QFile::encodeName(test_folder + QStringLiteral("/fonts/desktop.conf")));
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<QCoreApplication> app;
  if (widgets) {
    app = std::make_unique<QApplication>(argc, argv);
    // Widget tests see the real dialogs unless a test scripts its own prompts.
    install_qt_prompts();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseModifiers);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  // As the program does: the C library's numbers stay C under the desktop's locale.
  ui::startup::settle_process_locale();
  const int rc = RUN_ALL_TESTS();
  finish();
  return rc;
}

}  // namespace testsupport
