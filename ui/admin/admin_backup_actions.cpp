// The settings tab's manual backup, restore and shop logo buttons.

#include "core/backup/backup_service.h"
#include "core/config.h"
#include "core/file_copy.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "ui/admin/admin_manager.h"
#include "ui/context/backup_work.h"
#include "ui/profiles/backup_profile_picker_dialog.h"
#include "ui/widgets/error_text.h"
#include "ui/context/app_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace bs = core::backup_service;

namespace {

const QString kBackupFilter = QStringLiteral("Ridoda Yedek (*.ridoda)");

// An action's own messages come from its steps; an error none of them expects still reaches the
// user as a box instead of leaving the click.
template <class F>
void run_action(AppServices& app, const char* name, F&& action) {
  // Qt does not support exceptions leaving a slot, so a std::exception ends here. The log gets the
  // raw text, the box the wording of shown_error. A plain return inside an action leaves only its
  // lambda and counts as a normal end.
  try {
    action();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QString::fromLatin1(name) + QStringLiteral(" hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), shown_error(e));
  }
}

// Only the suggestion shown in the save dialog; the backup goes to whatever path the user confirms
// there.
QString proposed_backup_path(const QString& primary_profile_id, int profile_count) {
  return QDir(bs::backup_storage_dir())
      .filePath(bs::default_backup_filename(primary_profile_id, profile_count, QStringLiteral("manual")));
}

// The logo and its one backup have fixed names in the resources folder. Replacing and restoring
// must agree on both, so they take them from here.
QString logo_file() { return QDir(core::RESOURCES_DIR()).filePath(QStringLiteral("ridoda.png")); }
QString logo_backup_file() { return QDir(core::RESOURCES_DIR()).filePath(QStringLiteral("ridoda_backup.png")); }

}  // namespace

void AdminManager::_export_current_profile() {
  run_action(main_app, "Profil yedekleme", [&] {
    // The limit is checked before the file dialog, so nobody picks a target for a backup that is
    // then refused. Reaching the limit is enough: were it 3, a count of 2 would pass and a count
    // of 3 would be turned away.
    const qint64 used = bs::manual_backup_daily_count();
    if (used >= bs::MANUAL_BACKUP_DAILY_LIMIT) {
      prompts::warning(window(), QStringLiteral("Uyari"),
                       QStringLiteral("Gunluk yedek limitine ulasildi.\nKullanilan: %1 / %2")
                           .arg(used)
                           .arg(bs::MANUAL_BACKUP_DAILY_LIMIT));
      return;
    }
    const QString target = prompts::active().save_file_name(window(), QStringLiteral("Yedek Kaydet"),
                                                            proposed_backup_path(profile_id, 1), kBackupFilter);
    if (target.isEmpty()) return;
    bs::BackupBundleResult result;
    // The work fills result by reference and it is read straight afterwards, so run_backup_work
    // must not return before the work has ended.
    run_backup_work(main_app, requests, QStringLiteral("Yedek alınıyor..."), [&](const bs::BackupProgress& progress) {
      result = bs::create_backup_bundle(db, {profile_id}, QStringLiteral("manual"), target, progress);
    });
    // Failures arrive in two ways: one the bundle code reports itself comes with a message and ok
    // false, while a thrown one skips this check and ends in run_action.
    if (!result.ok) {
      prompts::critical(window(), QStringLiteral("Hata"), result.message);
      return;
    }
    prompts::information(window(), QStringLiteral("Basarili"),
                         QStringLiteral("Yedek kaydedildi.\n\nDosya: ") + result.file_path);
  });
}

void AdminManager::_backup_manual_download() {
  run_action(main_app, "Coklu profil yedekleme", [&] {
    if (bs::manual_backup_daily_count() >= bs::MANUAL_BACKUP_DAILY_LIMIT) {
      prompts::warning(window(), QStringLiteral("Uyari"),
                       QStringLiteral("Gunluk limit dolu (%1/gun).").arg(bs::MANUAL_BACKUP_DAILY_LIMIT));
      return;
    }
    QStringList ids;
    {
      // exec runs its own event loop, in which the window, the picker's parent, can be destroyed
      // and take the picker along. The QPointer turns null then, and the action must end without
      // touching either.
      const QPointer<BackupProfilePickerDialog> picker = new BackupProfilePickerDialog(db, profile_id, window());
      const int answer = picker->exec();
      if (!picker) return;
      // Ownership is taken only once the picker is known to be alive, otherwise it would be
      // deleted twice. The inner scope then frees it before the save dialog opens, instead of
      // leaving it to the window.
      const std::unique_ptr<BackupProfilePickerDialog> owned(picker.data());
      if (answer != QDialog::Accepted) return;
      ids = owned->selected_profile_ids();
    }
    // The picker can be accepted with nothing ticked; going on would make ids.first() below
    // invalid.
    if (ids.isEmpty()) return;
    // The proposed name is built from the first chosen profile and the number of profiles, not
    // from the profile this window serves.
    const QString target = prompts::active().save_file_name(
        window(), QStringLiteral("Yedek Kaydet"), proposed_backup_path(ids.first(), static_cast<int>(ids.size())),
        kBackupFilter);
    if (target.isEmpty()) return;
    bs::BackupBundleResult result;
    run_backup_work(main_app, requests, QStringLiteral("Yedek alınıyor..."), [&](const bs::BackupProgress& progress) {
      result = bs::create_backup_bundle(db, ids, QStringLiteral("manual"), target, progress);
    });
    if (!result.ok) {
      prompts::critical(window(), QStringLiteral("Hata"), result.message);
      return;
    }
    prompts::information(window(), QStringLiteral("Basarili"), QStringLiteral("Yedek alindi:\n") + result.file_path);
  });
}

void AdminManager::_restore_backup_from_file() {
  run_action(main_app, "Yedek geri yukleme", [&] {
    const QString file = prompts::active().open_file_name(window(), QStringLiteral("Yedek Dosyasi Sec"),
                                                          QDir::homePath(), kBackupFilter);
    if (file.isEmpty()) return;
    bs::RestoreResult result;
    // Caught here rather than in run_action so that the box says the restore failed; the outer
    // handler then sees a normal end. A bundle refused with ok false is shown as a warning
    // instead.
    try {
      run_backup_work(main_app, requests, QStringLiteral("Yedek geri yükleniyor..."), [&](const bs::BackupProgress& progress) {
        result = bs::restore_backup_bundle(db, file, progress);
      });
    } catch (const std::exception& e) {
      prompts::critical(window(), QStringLiteral("Hata"), QStringLiteral("Yedek geri yuklenemedi: ") + shown_error(e));
      return;
    }
    if (!result.ok) {
      prompts::warning(window(), QStringLiteral("Uyari"), result.message);
      return;
    }
    prompts::information(window(), QStringLiteral("Basarili"),
                         QStringLiteral("Yedek geri yuklendi. Sistemi yeniden baslatmaniz gerekebilir."));
  });
}

void AdminManager::_select_and_update_logo() {
  run_action(main_app, "Logo secimi", [&] {
    const QString chosen = prompts::active().open_file_name(window(), QStringLiteral("Logo Sec"), QString(),
                                                            QStringLiteral("Resim Dosyalari (*.png *.jpg *.jpeg *.bmp)"));
    if (chosen.isEmpty()) return;
    const QString target = logo_file();
    const QString backup = logo_backup_file();
    // The current logo chosen again: backing it up and copying it over itself would only lose it.
    if (QFileInfo::exists(target) && QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
      return;
    try {
      if (!QDir().mkpath(core::RESOURCES_DIR()))
        throw core::RidodaError(QStringLiteral("Klasör oluşturulamadı: ") + core::RESOURCES_DIR());
      // The current logo is copied to the backup before it is removed, so a failed copy throws
      // while it is still in place. There is one generation of backup: the earlier one is dropped
      // here. On a first logo there is nothing to keep and the block is skipped.
      if (QFileInfo::exists(target)) {
        QFile::remove(backup);
        core::copy_file_with_times(target, backup);
        if (!QFile::remove(target)) throw core::RidodaError(QStringLiteral("Eski logo silinemedi: ") + target);
      }
      core::copy_file_with_times(chosen, target);
      // Emitted only after the copy, so that listeners that load the file find the new picture.
      emit logo_replaced();
      prompts::information(window(), QStringLiteral("Basarili"), QStringLiteral("Logo guncellendi."));
    } catch (const std::exception& e) {
      prompts::critical(window(), QStringLiteral("Hata"), QStringLiteral("Logo degistirilemedi: ") + shown_error(e));
    }
  });
}

void AdminManager::_restore_backup_logo() {
  run_action(main_app, "Logo geri yukleme", [&] {
    const QString target = logo_file();
    const QString backup = logo_backup_file();
    // Checked before the current logo is deleted below; otherwise a missing backup would leave the
    // shop with no logo at all.
    if (!QFileInfo::exists(backup)) {
      prompts::warning(window(), QStringLiteral("Uyari"), QStringLiteral("Yedek logo bulunamadi."));
      return;
    }
    try {
      if (QFileInfo::exists(target) && !QFile::remove(target))
        throw core::RidodaError(QStringLiteral("Mevcut logo silinemedi: ") + target);
      // The backup is copied, not moved, so it remains and can be restored again. The logo it
      // replaces is not kept: this is no swap of the two.
      core::copy_file_with_times(backup, target);
      emit logo_replaced();
      prompts::information(window(), QStringLiteral("Basarili"), QStringLiteral("Onceki logo geri yuklendi."));
    } catch (const std::exception& e) {
      prompts::critical(window(), QStringLiteral("Hata"), QStringLiteral("Geri yukleme basarisiz: ") + shown_error(e));
    }
  });
}
