#include "settings_fixture.h"

#include "cloud_standin/standin_server.h"
#include "core/backup/backup_service.h"
#include "support/held_answer.h"
#include "support/loop_turns.h"
#include "support/window_parts.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_widgets.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <nlohmann/json.hpp>

using settingstest::SettingsTabTest;
namespace bs = core::backup_service;

namespace {

// Compares the whole text exactly as it was set. A doubled ampersand is Qt's way to show a single
// one, and text() returns both, so callers pass "&&". Gives nullptr when nothing matches, which
// callers assert before using the pointer.
QPushButton* button_with_text(QWidget* page, const QString& text) {
  for (auto* button : page->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

// The accessors look their widgets up anew on each call, because rebuild() makes the window's
// parts point at the new tab. The pointer rebuild() returns must therefore stay alive for as long
// as page() or table() is used.
class BackupPageTest : public SettingsTabTest {
 protected:
  // The page is found by position, the sixth tab counted from 0, so moving the tabs around means
  // changing this index.
  QWidget* page() const { return testsupport::part<SettingsWidgets>(*win).settings_tabs_widget->widget(5); }
  QTableWidget* table() const { return page()->findChild<QTableWidget*>(); }
  // The day's counts arrive from a worker; their two bars show they were applied.
  bool counts_shown() const {
    // qWaitFor keeps the event loop running, which lets the worker's answer reach the page. It
    // returns false after 60 seconds, hence the ASSERT_TRUE around the calls.
    return QTest::qWaitFor([this] { return page()->findChildren<QProgressBar*>().size() == 2; }, 60000);
  }
  // The cell widget's two buttons of a row.
  QPushButton* row_button(int row, int index) const {
    // Index 0 is Download and index 1 is Restore. The row must hold a backup: the single row of an
    // empty listing has no cell widget to search.
    return table()->cellWidget(row, 5)->findChildren<QPushButton*>().at(index);
  }
  // Removes the folder itself and not just its files. QFile creates no folders, so a write_file()
  // after this relies on backup_storage_dir() providing it again.
  static void clear_backups() { QDir(bs::backup_storage_dir()).removeRecursively(); }
  // The caller gives the modification time, so files written within the same instant still have a
  // definite age order. A failed open is an EXPECT because fatal gtest assertions need a function
  // returning void.
  QString write_file(const QString& name, const QByteArray& content, const QDateTime& modified) {
    const QString path = QDir(bs::backup_storage_dir()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.flush();  // else the write at close sets the time again
    // setFileTime() works only on an open file, so it has to run before the destructor closes this
    // one.
    file.setFileTime(modified, QFileDevice::FileModificationTime);
    return path;
  }
};

}  // namespace

// The two counts run in opposite directions, 0 to 5 and 5 to 0, so a button wired to the wrong
// count shows up. With used = 1, restores is 4: backup is enabled and restore is not.
TEST_F(BackupPageTest, QuotaRowsAndButtonsFollowTheDaysCounts) {
  open(admin_user());
  const QString tooltip = QStringLiteral("Günlük limit doldu (3/gün). Gece yarısı sıfırlanır.");
  // Indexed by the count: 0 and 1 share a colour, 2 (one left) has its own, and 3 and above share
  // the colour of a full day.
  const char* colours[] = {"#43a047", "#43a047", "#fb8c00", "#e53935", "#e53935", "#e53935"};
  for (int used = 0; used <= 5; ++used) {
    const int restores = 5 - used;
    // Set before the rebuild, since the page asks for its quota when it is built.
    cloud().set_backup_quota(nlohmann::ordered_json{{"backup_used", used}, {"restore_used", restores}});
    std::unique_ptr<QWidget> built = rebuild();
    ASSERT_TRUE(counts_shown());
    QPushButton* backup = button_with_text(page(), QStringLiteral("Take Manual Backup && Download"));
    QPushButton* restore = button_with_text(page(), QStringLiteral("Select File && Restore"));
    ASSERT_NE(backup, nullptr);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(backup->isEnabled(), used < 3) << used;
    EXPECT_EQ(backup->toolTip(), used < 3 ? QString() : tooltip) << used;
    EXPECT_EQ(restore->isEnabled(), restores < 3) << restores;
    EXPECT_EQ(restore->toolTip(), restores < 3 ? QString() : tooltip) << restores;

    const QList<QProgressBar*> bars = page()->findChildren<QProgressBar*>();
    // A hard stop before indexing. The backup bar comes first and the restore bar second.
    ASSERT_EQ(bars.size(), 2);
    EXPECT_TRUE(bars[0]->styleSheet().contains(QString::fromLatin1(colours[used]))) << used;
    EXPECT_TRUE(bars[1]->styleSheet().contains(QString::fromLatin1(colours[restores]))) << restores;
    QStringList texts;
    for (auto* label : page()->findChildren<QLabel*>()) texts << label->text();
    // The count is shown as it came, not capped at the limit: used = 5 reads "5 / 3 used".
    EXPECT_TRUE(texts.contains(QStringLiteral("%1 / 3 used").arg(used))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("%1 / 3 used").arg(restores)));
  }
}

TEST_F(BackupPageTest, ASlowQuotaServiceLeavesThePageFreeAndFillsTheBarsOnItsAnswer) {
  clear_backups();
  // Written before the window opens, so that the table has a row 0 whose restore button can be
  // checked.
  write_file(QStringLiteral("20260101_000000_A_manual.ridoda"), "a", QDateTime::currentDateTimeUtc());
  open(admin_user());
  ASSERT_TRUE(counts_shown());  // the window's own page has had its answers
  // The standing quota equals the queued reply, so the page ends at 3 and 1 whichever of the two
  // answers it.
  cloud().set_backup_quota(nlohmann::ordered_json{{"backup_used", 3}, {"restore_used", 1}});
  testsupport::HeldAnswer answer;
  cloud().queue_reply("/api/backup/quota.php",
                      cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}},
                                                 R"({"status": "ok", "backup_used": 3, "restore_used": 1})",
                                                 std::chrono::milliseconds(0), answer.until()});
  // Counted before the rebuild, so the wait below recognises the new request and is not satisfied
  // by the one the window's own page made.
  const std::size_t asked = cloud().received("/api/backup/quota.php").size();
  std::unique_ptr<QWidget> built = rebuild();
  // The window's loop turns while the quota is asked.
  testsupport::LoopTurns loop;
  EXPECT_TRUE(loop.turn_while(20, [this] { return page()->findChildren<QProgressBar*>().isEmpty(); }));
  // Once the request has arrived and its answer is held, the disabled buttons below belong to a
  // pending quota and not to one that was never asked for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cloud().received("/api/backup/quota.php").size() > asked; }, 60000));
  // Until the counts are known nothing they govern can be pressed.
  QPushButton* backup = button_with_text(page(), QStringLiteral("Take Manual Backup && Download"));
  QPushButton* restore = button_with_text(page(), QStringLiteral("Select File && Restore"));
  ASSERT_NE(backup, nullptr);
  ASSERT_NE(restore, nullptr);
  EXPECT_FALSE(backup->isEnabled());
  EXPECT_FALSE(restore->isEnabled());
  EXPECT_FALSE(row_button(0, 1)->isEnabled());
  EXPECT_TRUE(page()->findChildren<QProgressBar*>().isEmpty());

  EXPECT_FALSE(answer.let_go_by_limit());
  answer.let_go();
  ASSERT_TRUE(counts_shown());
  // The same pointers as before the answer, so the page has to update these buttons in place.
  // Three backups fill the day, while one restore leaves both the page's and the row's restore
  // button enabled.
  EXPECT_FALSE(backup->isEnabled());
  EXPECT_TRUE(restore->isEnabled());
  EXPECT_TRUE(row_button(0, 1)->isEnabled());
  QStringList texts;
  for (auto* label : page()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("3 / 3 used"))) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("1 / 3 used")));
  clear_backups();
}

// The reply takes 800 ms and the page is destroyed at once. The 1500 ms wait keeps the event loop
// running well past the reply, so a late delivery to the deleted page would happen inside this
// test.
TEST_F(BackupPageTest, APageGoneBeforeTheQuotaAnswerTakesNoLateAnswer) {
  open(admin_user());
  ASSERT_TRUE(counts_shown());
  cloud().queue_reply("/api/backup/quota.php",
                      cloud_standin::CannedReply{200, {{"Content-Type", "application/json"}},
                                                 R"({"status": "ok", "backup_used": 1, "restore_used": 1})",
                                                 std::chrono::milliseconds(800)});
  std::unique_ptr<QWidget> built = rebuild();
  built.reset();
  QTest::qWait(1500);
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(BackupPageTest, FortyFiveBackupsListThirtyNewestFirstAndEachRowActsOnItsOwnFile) {
  clear_backups();
  // Two days back keeps all 45 times in the past, as the last one is only 44 minutes after the
  // base.
  const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-2);
  // File i is a minute newer than file i - 1 and holds its own number: i = 44 gives
  // 20260101_000044_Kayit-44_auto.ridoda with the content "yedek 44".
  for (int i = 0; i < 45; ++i)
    write_file(QStringLiteral("20260101_%1_Kayit-%2_auto.ridoda").arg(i, 6, 10, QLatin1Char('0')).arg(i),
               QByteArray("yedek ") + QByteArray::number(i), base.addSecs(60 * i));
  open(admin_user());
  QTableWidget* t = table();
  ASSERT_NE(t, nullptr);
  // Only the newest 30 of 45 are listed, so row r shows file 44 - r and the last row, 29, shows
  // file 15.
  ASSERT_EQ(t->rowCount(), 30);
  EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("20260101_000044_Kayit-44_auto.ridoda"));
  EXPECT_EQ(t->item(29, 0)->text(), QStringLiteral("20260101_000015_Kayit-15_auto.ridoda"));
  // The content is plain text without a name or a type, so these columns can only come from the
  // file name.
  EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("Kayit-44 (1 profil)"));
  EXPECT_EQ(t->item(0, 2)->text(), QStringLiteral("auto"));
  // Eight bytes are 0.0078 KB, shown rounded to two decimals.
  EXPECT_EQ(t->item(0, 3)->text(), QStringLiteral("0.01"));
  EXPECT_FALSE(t->verticalHeader()->isVisible());
  EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(t->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_EQ(t->horizontalHeader()->sectionResizeMode(5), QHeaderView::ResizeToContents);

  // Row 3's Download copies row 3's file; the answer is where to.
  const QString target = QDir(core::APP_DATA_DIR()).filePath(QStringLiteral("indirilen.ridoda"));
  // The answer is queued before the click, because the click asks for the target and copies the
  // file before it returns. Row 3 is file 44 - 3 = 41.
  prompts->answer(target);
  row_button(3, 0)->click();
  QFile copied(target);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("yedek 41"));
  EXPECT_EQ(prompts->calls().last().title, QStringLiteral("Başarılı"));
  EXPECT_TRUE(prompts->calls().last().text.endsWith(target));
  copied.close();
  QFile::remove(target);
  clear_backups();
}

TEST_F(BackupPageTest, ARowsRestoreRestoresThatRowsBundle) {
  clear_backups();
  open(admin_user());
  const QString bundle = QDir(bs::backup_storage_dir()).filePath(QStringLiteral("20260101_000000_Merkez_manual.ridoda"));
  ASSERT_TRUE(bs::create_backup_bundle(db(), {profile_id}, QStringLiteral("manual"), bundle).ok);
  // Dated a minute ahead so that it sorts above the real bundle: row 0 is the broken file and row
  // 1 is Merkez.
  write_file(QStringLiteral("20260102_000000_Bozuk_manual.ridoda"), QByteArray("bozuk"),
             QDateTime::currentDateTimeUtc().addSecs(60));
  // The window's own table was built before these two files existed.
  std::unique_ptr<QWidget> built = rebuild();
  ASSERT_TRUE(counts_shown());
  ASSERT_EQ(table()->rowCount(), 2);
  ASSERT_EQ(table()->item(1, 1)->text(), QStringLiteral("Merkez (1 profil)"));

  const qint64 profiles = count(QStringLiteral("SELECT COUNT(*) FROM profiles"));
  prompts->answer(0);  // Evet
  row_button(1, 1)->click();
  // A restore adds a profile beside the existing ones instead of overwriting the one it was taken
  // from.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM profiles")), profiles + 1);
  EXPECT_TRUE(prompts->calls().last().text.startsWith(QStringLiteral("Yedek geri yükleme tamamlandı.")));

  prompts->answer(0);
  row_button(0, 1)->click();
  // Still one more than at the start: the unreadable file ends in an error message and leaves no
  // profile behind.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM profiles")), profiles + 1);
  EXPECT_EQ(prompts->calls().last().title, QStringLiteral("Hata"));
  clear_backups();
}

TEST_F(BackupPageTest, AFullRestoreDayDisablesEveryRowsRestoreButNotItsDownload) {
  clear_backups();
  write_file(QStringLiteral("20260101_000000_A_manual.ridoda"), "a", QDateTime::currentDateTimeUtc());
  write_file(QStringLiteral("20260101_000001_B_manual.ridoda"), "b", QDateTime::currentDateTimeUtc().addSecs(5));
  open(admin_user());
  // The limit is 3, so 2 is the last count that leaves restoring open, and 4 checks that a count
  // past the limit stays closed.
  for (const auto& [restores, enabled] : QList<QPair<int, bool>>{{2, true}, {3, false}, {4, false}}) {
    cloud().set_backup_quota(nlohmann::ordered_json{{"backup_used", 0}, {"restore_used", restores}});
    std::unique_ptr<QWidget> built = rebuild();
    ASSERT_TRUE(counts_shown());
    ASSERT_EQ(table()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
      EXPECT_TRUE(row_button(row, 0)->isEnabled());
      EXPECT_EQ(row_button(row, 1)->isEnabled(), enabled) << restores;
      EXPECT_EQ(row_button(row, 1)->toolTip().isEmpty(), enabled) << restores;
    }
  }
  clear_backups();
}

TEST_F(BackupPageTest, MissingKeysShowTheirDefaultsAndAnEmptyListingOneSpannedRow) {
  open(admin_user());
  // Each record lacks different keys. The size also shows the number's type: a missing one reads
  // "0", while the double 12.0 keeps its decimal.
  const QList<QVariantMap> records = {
      {},
      {{"profile_names", "Merkez, Şube"}, {"profile_count", 2}, {"file_size_kb", 12.0}, {"backup_type", "auto"}},
      {{"file_size_kb", 153.27}, {"file_name", "x.ridoda"}, {"created_at", "2026-01-01 10:00:00"}},
  };
  std::unique_ptr<QTableWidget> t(
      settings_tab::build_backup_history_table(testsupport::part<SettingsScreen>(*win), records, 0, 3));
  ASSERT_EQ(t->rowCount(), 3);
  const QList<QStringList> expected = {{"-", "- (1 profil)", "-", "0", "-"},
                                       {"-", "Merkez, Şube (2 profil)", "auto", "12.0", "-"},
                                       {"x.ridoda", "- (1 profil)", "-", "153.27", "2026-01-01 10:00:00"}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(t->item(row, column)->text(), expected[row][column]) << row << "," << column;
    EXPECT_EQ(t->cellWidget(row, 5)->findChildren<QPushButton*>().size(), 2);
  }

  std::unique_ptr<QTableWidget> empty(
      settings_tab::build_backup_history_table(testsupport::part<SettingsScreen>(*win), {}, 0, 3));
  ASSERT_EQ(empty->rowCount(), 1);
  EXPECT_EQ(empty->item(0, 0)->text(), QStringLiteral("No backups found yet."));
  EXPECT_EQ(empty->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
  // The message spans all six columns, and the row gets no buttons since there is no file to act
  // on.
  EXPECT_EQ(empty->columnSpan(0, 0), 6);
  EXPECT_EQ(empty->cellWidget(0, 5), nullptr);
}

TEST_F(BackupPageTest, AListingThatFailsGivesTheSpannedRowWithoutAMessage) {
  open(admin_user());
  // The backups folder cannot be made: a file holds its name. The quota comes from the cloud.
  const QString folder = QDir(core::APP_DATA_DIR()).filePath(QStringLiteral("backups"));
  QDir(folder).removeRecursively();
  // An empty file under the folder's name makes creating the folder fail.
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  std::unique_ptr<QWidget> built = rebuild();
  // Removed straight after the rebuild, so the listing must already have been read while the tab
  // was built. It also frees the name for later tests.
  QFile::remove(folder);
  ASSERT_EQ(table()->rowCount(), 1);
  EXPECT_EQ(table()->item(0, 0)->text(), QStringLiteral("No backups found yet."));
  EXPECT_EQ(table()->columnSpan(0, 0), 6);
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST(SettingsCellText, NumbersAndTextsAsTheTableShowsThem) {
  EXPECT_EQ(settings_tab::cell_text(12.0), QStringLiteral("12.0"));
  EXPECT_EQ(settings_tab::cell_text(0.5), QStringLiteral("0.5"));
  EXPECT_EQ(settings_tab::cell_text(153.27), QStringLiteral("153.27"));
  // Doubles are written with as many digits as are needed to read the same value back, so the sum
  // is not tidied to 0.3. Whole doubles keep ".0", integers do not.
  EXPECT_EQ(settings_tab::cell_text(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
  EXPECT_EQ(settings_tab::cell_text(qint64(7)), QStringLiteral("7"));
  EXPECT_EQ(settings_tab::cell_text(QStringLiteral("manual")), QStringLiteral("manual"));
  EXPECT_EQ(settings_tab::daily_limit_tooltip(3), QStringLiteral("Günlük limit doldu (3/gün). Gece yarısı sıfırlanır."));
}
