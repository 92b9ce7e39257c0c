#include "settings_fixture.h"

#include "cloud_standin/standin_server.h"
#include "core/backup/backup_service.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/devices/devices_widgets.h"
#include "ui/settings/settings_widgets.h"
#include "ui/window/shell_widgets.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include <nlohmann/json.hpp>

using settingstest::SettingsTabTest;
namespace bs = core::backup_service;

// Every sub-tab of a filled-in profile at the smallest screen the program supports; with
// RIDODA_SCREENSHOT_DIR set, each is saved as settings-<page>.png.
TEST_F(SettingsTabTest, EverySubTabShowsAtTheSmallestScreen) {
  seed(QStringLiteral("shop_name"), QStringLiteral("\"Altın Sarayı Kuyumculuk\""));
  seed(QStringLiteral("company_address"), QStringLiteral("\"Kapalıçarşı, Kalpakçılar Cad. 12\\nFatih / İstanbul\""));
  seed(QStringLiteral("tax_office"), QStringLiteral("\"Beyazıt\""));
  seed(QStringLiteral("tab_position"), QStringLiteral("\"Üst 1\""));
  seed(QStringLiteral("printer_name"), QStringLiteral("\"192.168.1.50\""));
  cloud().add_device(nlohmann::ordered_json{{"device_name", "Tezgah Telefonu"}, {"device_type", "web"},
                                            {"last_seen_at", "2026-12-17 16:40:00"}, {"active_sessions", 1},
                                            {"ip_address", "192.168.1.23"}});
  cloud().set_backup_quota(nlohmann::ordered_json{{"backup_used", 2}, {"restore_used", 3}});
  // Clears leftovers first, so the backup page lists the three files made here.
  QDir(bs::backup_storage_dir()).removeRecursively();
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int i = 0; i < 3; ++i) {
    // Gives names dated 15, 16 and 17 December 2026, with the middle one marked manual and the
    // others auto.
    QFile file(QDir(bs::backup_storage_dir())
                   .filePath(QStringLiteral("2026121%1_090000_Merkez_%2.ridoda").arg(5 + i).arg(i == 1 ? "manual" : "auto")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048 * (i + 1), 'x'));
    // Written out before the time is set, since a write on closing would give the file a fresh
    // modification time.
    file.flush();
    // The files are three, two and one days old, so the last one made is also the newest.
    file.setFileTime(now.addDays(i - 3), QFileDevice::FileModificationTime);
  }
  open(admin_user());
  testsupport::part<QMainWindow>(*win).resize(1024, 768);
  testsupport::part<QMainWindow>(*win).show();
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(
      testsupport::part<SettingsWidgets>(*win).settings_category_widget);
  // The list fills some time after the window opens, so the test waits for a first entry and
  // checks the exact number afterwards.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return testsupport::part<DevicesWidgets>(*win).device_list_widget->count() > 0; }, 60000));
  EXPECT_EQ(testsupport::part<DevicesWidgets>(*win).device_list_widget->count(), 1);
  EXPECT_TRUE(testsupport::part<DevicesWidgets>(*win).device_delete_btn->isEnabled());
  // The backup page's quota bars come with the day's counts.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        return testsupport::part<SettingsWidgets>(*win)
                   .settings_tabs_widget->widget(5)
                   ->findChildren<QProgressBar*>()
                   .size() == 2;
      },
      60000));

  // Read by tab index, so the names have to stay in the order of the tab bar.
  const char* names[] = {"general", "taxes", "security", "user", "devices",
                         "backup", "data-transfer", "personnel", "shop-information", "about"};
  QTabWidget& tabs = *testsupport::part<SettingsWidgets>(*win).settings_tabs_widget;
  for (int i = 0; i < tabs.count(); ++i) {
    tabs.setCurrentIndex(i);
    // Lets the page lay itself out before its size is measured.
    QApplication::processEvents();
    // Nothing on any page pushes the window past the smallest screen (less the task and title bars).
    const QSize minimum = testsupport::part<QMainWindow>(*win).minimumSizeHint().expandedTo(
        testsupport::part<QMainWindow>(*win).minimumSize());
    // The larger of the layout's hint and the explicitly set minimum counts in each direction, as
    // either one can keep the window from shrinking.
    EXPECT_LE(minimum.width(), 1024) << names[i];
    // The bars are allowed 28 of the 768 pixels, which leaves 740.
    EXPECT_LE(minimum.height(), 740) << names[i];
    testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win),
                                 QStringLiteral("settings-%1.png").arg(QString::fromLatin1(names[i])));
  }
  // Takes the sample files away again, so that later tests don't find them.
  QDir(bs::backup_storage_dir()).removeRecursively();
}
