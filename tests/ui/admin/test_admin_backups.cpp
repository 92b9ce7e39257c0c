/*
 * Tests backups, restores and logo changes through the window's own actions, against real files
 * and the test database. A test queues the answers first, because an action runs its dialogs
 * before it returns, and then checks the recorded prompts, the files and the profile rows. Backup
 * files are judged by reading their manifest back. The storage folder, restore log and logos are
 * shared by the tests of a run, so the fixture clears them on both sides of each test.
 */
#include "admin_fixture.h"

#include "cloud_standin/standin_server.h"
#include "support/window_cloud.h"

#include "core/backup/backup_service.h"
#include "core/clock.h"
#include "core/records/record.h"
#include "support/loop_turns.h"
#include "support/screenshot.h"
#include "support/window_parts.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/profiles/backup_profile_picker_dialog.h"
#include "ui/window/ui_builder.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using admintest::AdminTest;
namespace bs = core::backup_service;

namespace {

// A file that cannot be opened reads as empty, so comparing it with non-empty expected bytes still
// fails the test.
QByteArray read_all(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE can only leave a void function. The file closes on return, so
// its bytes are written out before the caller goes on.
void write_all(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Encodes a picture of one colour in memory, so any single pixel of the preview tells which logo
// is shown.
QByteArray image_bytes(Qt::GlobalColor colour, const char* format) {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Keeps the order of the manifest, which the test with several profiles compares.
QStringList bundle_profile_ids(const QString& file) {
  QStringList ids;
  const bs::BackupBundle bundle = bs::_read_backup_bundle(file);
  for (const auto& entry : bundle.manifest["profiles"])
    ids << QString::fromStdString(entry["profile_id"].get<std::string>());
  return ids;
}

}  // namespace

class AdminBackupTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    // The data folder outlives a test: no backup, restore count or logo of an earlier one.
    QDir(bs::backup_storage_dir()).removeRecursively();
    // The restore log counts towards the daily limit, so one left behind could make a later
    // restore refuse.
    QFile::remove(bs::restore_log_path());
    QFile::remove(logo());
    QFile::remove(logo_backup());
    QFile::remove(core::LOGO_PATH());
  }
  // Nor may a later test of the same run find this one's.
  void TearDown() override {
    QDir(bs::backup_storage_dir()).removeRecursively();
    QFile::remove(bs::restore_log_path());
    QFile::remove(logo());
    QFile::remove(logo_backup());
    QFile::remove(core::LOGO_PATH());
    AdminTest::TearDown();
  }
  static QString logo() { return QDir(core::RESOURCES_DIR()).filePath("ridoda.png"); }
  static QString logo_backup() { return QDir(core::RESOURCES_DIR()).filePath("ridoda_backup.png"); }
  void use_up_manual_backups() {
    const QString prefix = core::now().toUTC().toString("yyyyMMdd_");
    // The names start with the current UTC day and end in _manual.ridoda, from 0_x_manual to
    // 2_x_manual, which makes three manual backups of today. The content "x" is no valid bundle;
    // only the names matter here.
    for (int i = 0; i < 3; ++i) write_all(QDir(bs::backup_storage_dir()).filePath(prefix + QString::number(i) + "_x_manual.ridoda"), "x");
    // With the fixture's account session the cloud's count is the one that counts.
    testsupport::window_cloud().set_backup_quota(nlohmann::ordered_json{{"backup_used", 3}, {"restore_used", 0}});
  }
  // A new folder for each test, since GoogleTest builds a new fixture object each time; it is
  // removed with that object.
  QTemporaryDir out;
};

// No answer is queued: the two recorded prompts are the two refusals, so neither action got as far
// as a file dialog. Each action words its refusal in its own way.
TEST_F(AdminBackupTest, BothBackupsRefuseAtTheDailyLimitBeforeAnyDialog) {
  open();
  use_up_manual_backups();
  testsupport::part<AdminManager>(*win)._export_current_profile();
  testsupport::part<AdminManager>(*win)._backup_manual_download();
  ASSERT_EQ(prompts->calls().size(), 2);
  EXPECT_EQ(prompts->calls()[0].title, "Uyari");
  EXPECT_EQ(prompts->calls()[0].text, "Gunluk yedek limitine ulasildi.\nKullanilan: 3 / 3");
  EXPECT_EQ(prompts->calls()[1].text, "Gunluk limit dolu (3/gun).");
}

// Follows one bundle through save and restore. The prompts are numbered across the whole test: 0
// is the save dialog, 1 its confirmation, 2 the open dialog and 3 the result of the restore.
TEST_F(AdminBackupTest, TheOpenProfileIsSavedWhereTheUserSaysAndRestoredAsANewProfile) {
  open();
  const QString target = out.filePath("merkez-yedek");
  prompts->answer(target);
  testsupport::part<AdminManager>(*win)._export_current_profile();
  ASSERT_EQ(prompts->calls().size(), 2);
  const testsupport::PromptCall& save = prompts->calls()[0];
  EXPECT_EQ(save.kind, testsupport::PromptCall::Kind::SaveFile);
  EXPECT_EQ(save.title, "Yedek Kaydet");
  EXPECT_EQ(save.filter, "Ridoda Yedek (*.ridoda)");
  // Both sides go through QFileInfo, so a relative storage path or another spelling of it does not
  // fail the comparison.
  EXPECT_EQ(QFileInfo(save.proposed).absolutePath(), QFileInfo(bs::backup_storage_dir()).absoluteFilePath());
  EXPECT_TRUE(save.proposed.endsWith("_manual.ridoda"));
  // The service adds the extension; the confirmation names the file really written.
  EXPECT_EQ(prompts->calls()[1].title, "Basarili");
  EXPECT_EQ(prompts->calls()[1].text, "Yedek kaydedildi.\n\nDosya: " + target + ".ridoda");
  EXPECT_EQ(bundle_profile_ids(target + ".ridoda"), QStringList{profile_id});

  // Taken before the restore, because a restore has to add a profile next to the existing one: the
  // count grows by one even though the bundle holds the profile that is open.
  const qint64 profiles = count("SELECT COUNT(*) FROM profiles");
  prompts->answer(target + ".ridoda");
  testsupport::part<AdminManager>(*win)._restore_backup_from_file();
  EXPECT_EQ(prompts->calls()[2].kind, testsupport::PromptCall::Kind::OpenFile);
  EXPECT_EQ(prompts->calls()[2].title, "Yedek Dosyasi Sec");
  EXPECT_EQ(prompts->calls()[2].proposed, QDir::homePath());
  EXPECT_EQ(prompts->calls()[3].text, "Yedek geri yuklendi. Sistemi yeniden baslatmaniz gerekebilir.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM profiles"), profiles + 1);

  // A file gone meanwhile: the service's own reason behind the prefix.
  prompts->answer(out.filePath("yok.ridoda"));
  testsupport::part<AdminManager>(*win)._restore_backup_from_file();
  EXPECT_EQ(prompts->calls().last().title, "Hata");
  EXPECT_TRUE(prompts->calls().last().text.startsWith("Yedek geri yuklenemedi: ")) << prompts->calls().last().text.toStdString();
  // Cancelled dialogs end quietly.
  const auto calls = prompts->calls().size();
  // An invalid QVariant is the answer of a cancelled dialog. Each of the two actions then records
  // its file dialog and nothing more, hence calls + 2 below.
  prompts->answer(QVariant());
  testsupport::part<AdminManager>(*win)._restore_backup_from_file();
  prompts->answer(QVariant());
  testsupport::part<AdminManager>(*win)._export_current_profile();
  EXPECT_EQ(prompts->calls().size(), calls + 2);
}

TEST_F(AdminBackupTest, SeveralProfilesPickedGoIntoOneBundleInThePickersOrder) {
  const QString other = add_profile("Anadolu");
  open();
  // Must be set before the action: the picker runs its own modal loop, and this function works on
  // it from inside that loop.
  testsupport::on_next_modal([other](QWidget* modal) {
    auto* picker = qobject_cast<BackupProfilePickerDialog*>(modal);
    ASSERT_NE(picker, nullptr);
    // Only the other profile needs a tick, since the picker opens with the current profile ticked.
    for (const auto& [id, box] : picker->_checks)
      if (id == other) box->setChecked(true);
    picker->_on_accept();
  });
  prompts->answer(out.filePath("ikisi.ridoda"));
  testsupport::part<AdminManager>(*win)._backup_manual_download();
  // The picker is a dialog of its own and is not recorded, so the two calls are the save dialog
  // and the confirmation.
  ASSERT_EQ(prompts->calls().size(), 2);
  EXPECT_TRUE(QFileInfo(prompts->calls()[0].proposed).fileName().contains("_multi_manual")) << prompts->calls()[0].proposed.toStdString();
  EXPECT_EQ(prompts->calls()[1].text, "Yedek alindi:\n" + out.filePath("ikisi.ridoda"));
  // "Anadolu" before "Merkez": by name, not by the order of ticking.
  EXPECT_EQ(bundle_profile_ids(out.filePath("ikisi.ridoda")), (QStringList{other, profile_id}));
}

// Sets up the edge cases of the list: a profile with an empty name is listed under its id, an
// inactive one is still listed, and a deleted one is left out.
TEST_F(AdminBackupTest, ThePickerListsLiveProfilesByNameAndNeedsOneTicked) {
  const QString unnamed = core::db::new_record_id();
  db().execute("INSERT INTO profiles (id, name, is_active) VALUES (%s, '', 1)", {unnamed});
  const QString inactive = add_profile("Kapalı");
  db().execute("UPDATE profiles SET is_active = 0 WHERE id = %s", {inactive});
  db().execute("INSERT INTO profiles (id, name, is_active, is_deleted) VALUES (%s, 'Silik', 1, 1)", {core::db::new_record_id()});

  // The blanks around the id must not keep the current profile from being found and ticked.
  BackupProfilePickerDialog picker(db(), "  " + profile_id + " ");
  QStringList labels;
  for (const auto& [id, box] : picker._checks) labels << box->text() + (box->isChecked() ? "*" : "");
  EXPECT_EQ(labels, (QStringList{unnamed, "Kapalı", "Merkez*"}));
  EXPECT_EQ(picker.windowTitle(), "Yedeklenecek Profiller");
  EXPECT_EQ(picker.selected_profile_ids(), QStringList{profile_id});

  // With nothing ticked, accepting warns and leaves the dialog open. Its result is then still
  // QDialog's initial value, which equals Rejected.
  for (const auto& [id, box] : picker._checks) box->setChecked(false);
  picker._on_accept();
  EXPECT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls()[0].title, "Uyarı");
  EXPECT_EQ(prompts->calls()[0].text, "En az bir profil seçmelisiniz.");
  EXPECT_EQ(picker.result(), QDialog::Rejected);
  // Index 1 is "Kapalı" in the order checked above, so an inactive profile can be picked too.
  picker._checks[1].second->setChecked(true);
  picker._on_accept();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_EQ(picker.selected_profile_ids(), QStringList{inactive});

  picker.resize(420, 380);
  testsupport::save_screenshot(&picker, "backup-profile-picker.png");
}

// Traces the two files through the changes. The first choice leaves the JPEG as logo and no
// backup; the second makes the PNG the logo and the JPEG the backup; the restore brings the JPEG
// back. Bytes are compared, not pixels, so a logo that was decoded and saved again would fail.
TEST_F(AdminBackupTest, ALogoIsStoredByteForByteWithOneLevelOfHistory) {
  open();
  // The main window owns the label, so it lives as long as the preview pointer is used.
  auto* preview = new QLabel(&testsupport::part<QMainWindow>(*win));
  testsupport::part<AdminWidgets>(*win).logo_preview_label = preview;
  const QString jpeg = out.filePath("logo.jpg");
  const QByteArray jpeg_bytes = image_bytes(Qt::red, "JPG");
  write_all(jpeg, jpeg_bytes);
  const QString png = out.filePath("ikinci.png");
  const QByteArray png_bytes = image_bytes(Qt::blue, "PNG");
  write_all(png, png_bytes);

  // No backup yet: nothing to restore.
  testsupport::part<AdminManager>(*win)._restore_backup_logo();
  EXPECT_EQ(prompts->calls().last().text, "Yedek logo bulunamadi.");

  prompts->answer(jpeg);
  testsupport::part<AdminManager>(*win)._select_and_update_logo();
  EXPECT_EQ(prompts->calls().last().text, "Logo guncellendi.");
  EXPECT_EQ(read_all(logo()), jpeg_bytes);
  EXPECT_FALSE(QFileInfo::exists(logo_backup()));
  // JPEG is lossy, so the red channel is only required to be high, not exactly 255.
  EXPECT_EQ(preview->pixmap().toImage().pixelColor(0, 0).red() > 200, true);

  prompts->answer(png);
  testsupport::part<AdminManager>(*win)._select_and_update_logo();
  EXPECT_EQ(read_all(logo()), png_bytes);
  EXPECT_EQ(read_all(logo_backup()), jpeg_bytes);

  // The current logo chosen again changes nothing.
  prompts->answer(logo());
  // Treating this as a new logo would copy the PNG over the backup and lose the JPEG, the only
  // earlier logo kept. The backup check below catches that.
  testsupport::part<AdminManager>(*win)._select_and_update_logo();
  EXPECT_EQ(read_all(logo()), png_bytes);
  EXPECT_EQ(read_all(logo_backup()), jpeg_bytes);

  testsupport::part<AdminManager>(*win)._restore_backup_logo();
  EXPECT_EQ(prompts->calls().last().text, "Onceki logo geri yuklendi.");
  EXPECT_EQ(read_all(logo()), jpeg_bytes);
  EXPECT_TRUE(QFileInfo::exists(logo_backup()));

  // The data folder's own logo wins over the resources one.
  write_all(core::LOGO_PATH(), image_bytes(Qt::green, "PNG"));
  testsupport::part<AdminScreen>(*win)._update_app_logo();
  EXPECT_GT(preview->pixmap().toImage().pixelColor(0, 0).green(), 200);
}

TEST_F(AdminBackupTest, ADownloadCopiesBytesModeAndTimesAndNeverOverwritesItsSource) {
  open();
  const QString source = out.filePath("kaynak.ridoda");
  write_all(source, QByteArray("yedek-icerigi"));
  // Owner read and write plus group read is a mode that a newly made file seldom gets, so equal
  // permissions below point to a copied mode.
  QFile(source).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  // A time long past cannot be mistaken for the time of the copy, and whole seconds survive file
  // systems that store no fractions.
  const QDateTime old_time = QDateTime::fromSecsSinceEpoch(1588561321);
  {
    // setFileTime needs an open file, and Append keeps the content. The block closes the file
    // before the download reads it. This has to follow write_all, since a write sets a new
    // modification time.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
    f.setFileTime(old_time, QFileDevice::FileModificationTime);
  }

  const QString target = out.filePath("kopya");
  prompts->answer(target);
  // _make_download only returns the function a button would run; the second pair of brackets runs
  // it.
  testsupport::part<InterfaceBuilder>(*win)._make_download(source)();
  ASSERT_EQ(prompts->calls().size(), 2);
  EXPECT_EQ(prompts->calls()[0].title, "Yedeği Kaydet");
  EXPECT_EQ(prompts->calls()[0].proposed, QDir::home().filePath("kaynak.ridoda"));
  // The name is used as typed: no extension is added here, unlike in the export of the open
  // profile.
  EXPECT_EQ(prompts->calls()[1].text, "Yedek kopyalandı:\n" + target);
  EXPECT_EQ(read_all(target), "yedek-icerigi");
  EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(source).permissions());
  EXPECT_EQ(QFileInfo(target).lastModified(), old_time);

  // With the source as its own target, a plain overwrite would empty the file before reading it.
  // The action has to report an error, and the content must still be there.
  prompts->answer(source);
  testsupport::part<InterfaceBuilder>(*win)._make_download(source)();
  EXPECT_EQ(prompts->calls().last().title, "Hata");
  EXPECT_TRUE(prompts->calls().last().text.startsWith("Dosya kopyalanamadı: ")) << prompts->calls().last().text.toStdString();
  EXPECT_EQ(read_all(source), "yedek-icerigi");

  const auto calls = prompts->calls().size();
  prompts->answer(QVariant());
  testsupport::part<InterfaceBuilder>(*win)._make_download(source)();
  EXPECT_EQ(prompts->calls().size(), calls + 1);
}

// Answers to a question are option indexes: 1 declines, 0 agrees. The bundle is made by the
// service directly, so the first recorded prompt is already the restore's question.
TEST_F(AdminBackupTest, ARestoreFromTheListAsksThenNamesTheAddedProfiles) {
  open();
  const QString file = out.filePath("liste.ridoda");
  ASSERT_TRUE(bs::create_backup_bundle(db(), {profile_id}, "manual", file).ok);
  const qint64 profiles = count("SELECT COUNT(*) FROM profiles");

  prompts->answer(1);
  testsupport::part<InterfaceBuilder>(*win)._make_restore(file)();
  EXPECT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->calls()[0].title, "Onay");
  EXPECT_EQ(prompts->calls()[0].text, "Seçili yedek yeni profil(ler) olarak geri yüklensin mi?\nMevcut profiller etkilenmez.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM profiles"), profiles);

  prompts->answer(0);
  testsupport::part<InterfaceBuilder>(*win)._make_restore(file)();
  // The restored profile is the newest row; the name decides when two rows carry the same
  // created_at.
  const QString added = db().fetch_one("SELECT name FROM profiles ORDER BY created_at DESC, name DESC LIMIT 1")->value("name").toString();
  EXPECT_EQ(prompts->calls().last().title, "Başarılı");
  EXPECT_EQ(prompts->calls().last().text, "Yedek geri yükleme tamamlandı.\n\nEklenen Profiller:\n" + added +
                                               "\n\nYeni profiller için uygulamayı yeniden başlatmanız gerekebilir.");

  // The question comes before the file is opened, so a missing file still needs an answer before
  // its error shows.
  prompts->answer(0);
  testsupport::part<InterfaceBuilder>(*win)._make_restore(out.filePath("yok.ridoda"))();
  EXPECT_EQ(prompts->calls().last().title, "Hata");
  EXPECT_TRUE(prompts->calls().last().text.startsWith("Yedek geri yüklenemedi: "));

  // At the day's restore limit the service refuses before it opens the file.
  for (int i = 0; i < 3; ++i) bs::_increment_local_restore_count();
  // Both counts stand at three now, the local one from the loop and the cloud's from here, so the
  // limit is reached whichever the service reads.
  testsupport::window_cloud().set_backup_quota(nlohmann::ordered_json{{"backup_used", 0}, {"restore_used", 3}});
  // This file was restored without trouble above, so the warning comes from the limit and not from
  // the file.
  prompts->answer(0);
  testsupport::part<InterfaceBuilder>(*win)._make_restore(file)();
  EXPECT_EQ(prompts->calls().last().icon, prompts::Icon::Warning);
  EXPECT_EQ(prompts->calls().last().title, "Uyari");
}

TEST_F(AdminBackupTest, ABackupOfAHundredThousandRowsLeavesTheWindowPainting) {
  open();
  // seq_0_to_99999 is a virtual table of MariaDB's Sequence engine, so one statement makes the
  // 100000 rows. LPAD keeps the ids unique and of equal length: seq 42 ends in 000000000042.
  // Depots and weights vary with seq: row 9 goes to D1 with 2.25 + 2 = 4.25.
  db().execute_non_query(
      "INSERT INTO stock_items (id, profile_id, depot_id, stock_type, item_type_name, quantity, quantity_gr) "
      "SELECT CONCAT('c0000000-0000-4000-8000-', LPAD(seq, 12, '0')), %s, CONCAT('D', seq % 4), 'Product', "
      "CONCAT('Bilezik ', seq), 1, 2.25 + seq % 7 FROM seq_0_to_99999",
      {profile_id});
  const QString target = out.filePath("buyuk.ridoda");
  prompts->answer(target);

  // The loop turns while the write runs.
  const testsupport::LoopTurns loop;
  testsupport::part<AdminManager>(*win)._export_current_profile();
  // Read right after the export, so that loop turns during the checks below are not counted.
  const int ticks = loop.turns();

  ASSERT_EQ(prompts->calls().last().title, "Basarili");
  // Proves that the bundle is complete: a write that stopped early would also leave the loop free
  // to turn.
  EXPECT_EQ(bs::_read_backup_bundle(target).manifest["profiles"][0]["snapshot"]["tables"]["stock_items"].size(), 100000u);
  // The write runs on a worker: the loop turned throughout.
  EXPECT_GE(ticks, 10);
}
