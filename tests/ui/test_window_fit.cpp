#include "core/config.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/window/shell_widgets.h"
#include "ui/context/app_services.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every screen must be usable on a 1024 x 768 screen (less the task bar and the title bar).
constexpr QSize LARGEST_MINIMUM(1024, 740);

class WindowFit : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QDir().mkpath(core::RESOURCES_DIR());
    QImage logo(1200, 400, QImage::Format_RGB32);
    logo.fill(Qt::darkYellow);
    ASSERT_TRUE(logo.save(logo_path(), "PNG"));
  }
  void TearDown() override {
    QFile::remove(logo_path());
    WindowTest::TearDown();
  }
  static QString logo_path() { return core::RESOURCES_DIR() + QStringLiteral("/ridoda.png"); }
};

}  // namespace

TEST_F(WindowFit, TheDashboardWindowFitsA1024By768Screen) {
  for (const char* position : {"Sol", "Sağ", "Üst 1", "Üst 2"}) {
    SCOPED_TRACE(position);
    {
      core::db::DataManager dm(db(), QStringLiteral("Merkez"));
      core::db::SettingsManager sm(dm);
      // A shop name as long as shop names get, and one word longer than the screen is wide.
      sm.set_setting(QStringLiteral("shop_name"),
                     QStringLiteral("ALTINBAŞAK KUYUMCULUK SARRAFİYE VE MÜCEVHERAT TİCARET LİMİTED ŞİRKETİ ") +
                         QString(60, QLatin1Char('W')));
      sm.set_setting(QStringLiteral("tab_position"), QString::fromUtf8(position));
    }
    auto win = open_window();
    ASSERT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), 0);
    testsupport::part<QMainWindow>(*win).resize(LARGEST_MINIMUM);
    testsupport::part<QMainWindow>(*win).show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&testsupport::part<QMainWindow>(*win)));
    ASSERT_TRUE(QTest::qWaitFor([&win] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));

    // Every page, the dashboard first; later screens are held to the same size.
    for (int page = 0; page < testsupport::part<ShellWidgets>(*win).tabs->count(); ++page) {
      SCOPED_TRACE(testsupport::part<ShellWidgets>(*win).tabs->tabText(page).toStdString());
      testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(page);
      const QSize minimum = testsupport::part<QMainWindow>(*win).minimumSizeHint().expandedTo(
          testsupport::part<QMainWindow>(*win).minimumSize());
      EXPECT_LE(minimum.width(), LARGEST_MINIMUM.width());
      EXPECT_LE(minimum.height(), LARGEST_MINIMUM.height());
    }
    testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
    if (!testsupport::part<ShellWidgets>(*win).sidebar_container->isHidden()) {
      EXPECT_EQ(testsupport::part<ShellWidgets>(*win).sidebar_container->width(), 260);
    }
    // The logo shrinks with its place rather than being cut.
    const QLabel* logo = testsupport::part<ShellWidgets>(*win).dashboard_logo_label;
    ASSERT_TRUE(logo);
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_LE(logo->pixmap().width(), std::min(350, logo->width()));
  }
}

TEST_F(WindowFit, TheWindowStartsWholeOnTheScreen) {
  // The offscreen test screen is smaller than the window's usual 1600 x 950.
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  auto win = open_window();
  EXPECT_TRUE(available.contains(testsupport::part<QMainWindow>(*win).geometry()));
  if (available.contains(QRect(100, 100, 1600, 950))) {
    EXPECT_EQ(testsupport::part<QMainWindow>(*win).geometry(), QRect(100, 100, 1600, 950));
  } else {
    EXPECT_EQ(testsupport::part<QMainWindow>(*win).geometry(), available);
  }
}
