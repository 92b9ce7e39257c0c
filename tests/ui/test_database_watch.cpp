/*
 * Runs an adapter with its own embedded server under a watch and kills that server twice. After
 * the first kill a restart works and is told on the status bar; after the second the restart is
 * made to fail and an error box appears. A second test covers an adapter that has no server of its
 * own.
 */
#include "core/database/db_adapters.h"
#include "core/database/db_embedded.h"
#include "core/errors.h"
#include "support/test_database.h"
#include "support/window_fixture.h"
#include "ui/startup/database_watch.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(DatabaseWatch, RestartIsToldOnTheStatusBarAndAFailedOneInAnErrorBox) {
  QTemporaryDir folder(QStringLiteral("/tmp/ridoda-ls-XXXXXX"));
  auto runner = std::make_shared<testsupport::BreakableRunner>();
  core::EmbeddedDBManager::Options options = testsupport::seeded_server_options(folder.path());
  // The factory below copies the options, but the runner stays shared, so setting its flag later
  // still reaches a restart.
  options.runner = runner;
  auto adapter = std::make_shared<core::MariaDBAdapter>(QStringLiteral("Velmr"), QString(), [options] {
    return std::make_unique<core::EmbeddedDBManager>(options);
  });
  adapter->connect();
  QMainWindow window;
  window.resize(800, 600);
  window.show();
  QApplication::setActiveWindow(&window);
  ui::DatabaseWatch watch(adapter, 50);
  ASSERT_TRUE(watch.watching());
  // The pid is read at each call, because the second kill must hit the process started after the
  // first.
  auto kill_server = [&] { ::kill(static_cast<pid_t>(adapter->embedded_db_server()->child_pid()), SIGKILL); };

  // Read as it is shown: the line times the text out again.
  QStringList shown;
  // Declared after the list, so it is destroyed first and its connection ends before the list is
  // gone.
  const QObject recording;
  QObject::connect(window.statusBar(), &QStatusBar::messageChanged, &recording,
                   [&shown](const QString& text) { shown << text; });
  kill_server();
  const QString restarted = QString::fromUtf8(ui::DATABASE_RESTARTED_TEXT);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.contains(restarted); }, 90000)) << shown.join('|').toStdString();
  EXPECT_EQ(adapter->fetch_one(QStringLiteral("SELECT 1 AS one"))->value(QStringLiteral("one")).toLongLong(), 1);

  runner->broken = true;
  auto box_text = std::make_shared<QString>();
  auto box_title = std::make_shared<QString>();
  // Set up before the kill, since the modal box would otherwise wait for a click. The title is
  // stored before the text that the wait below looks at.
  testsupport::on_next_modal(
      [box_text, box_title](QWidget* modal) {
        *box_title = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) *box_text = box->text();
        modal->close();
      },
      90000);
  kill_server();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !box_text->isEmpty(); }, 90000));
  EXPECT_EQ(*box_text, QString::fromUtf8(ui::DATABASE_LOST_TEXT));
  EXPECT_EQ(*box_title, QString::fromUtf8(ui::DATABASE_LOST_TITLE));
  EXPECT_THROW(adapter->execute(QStringLiteral("CREATE TABLE written_meanwhile (id INT)")), core::DatabaseError);
  adapter->close();
}

TEST(DatabaseWatch, AdapterWithoutItsOwnServerIsNotWatched) {
  auto adapter = std::make_shared<core::MySQLAdapter>(testsupport::test_db_config(), QStringLiteral("Velmr"));
  ui::DatabaseWatch watch(adapter);
  EXPECT_FALSE(watch.watching());
}

}  // namespace
