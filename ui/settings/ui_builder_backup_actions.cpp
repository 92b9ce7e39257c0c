// The settings tab's per-file backup buttons, its quota bars and the has-rate pricing switch.

#include "core/backup/backup_service.h"
#include "core/file_copy.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/context/backup_work.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/error_text.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace bs = core::backup_service;

void SettingsScreen::_download(const QString& fp) {
  QWidget* const window = app.dialog_parent();
  const QString proposed = QDir::home().filePath(QFileInfo(fp).fileName());
  const QString target = prompts::active().save_file_name(window, QStringLiteral("Yedeği Kaydet"), proposed,
                                                          QStringLiteral("Ridoda Yedek (*.ridoda)"));
  if (target.isEmpty()) return;
  try {
    core::copy_file_with_times(fp, target);
    prompts::information(window, QStringLiteral("Başarılı"), QStringLiteral("Yedek kopyalandı:\n") + target);
  } catch (const std::exception& e) {
    prompts::critical(window, QStringLiteral("Hata"), QStringLiteral("Dosya kopyalanamadı: ") + shown_error(e));
  }
}

void SettingsScreen::_restore(const QString& fp) {
  QWidget* const window = app.dialog_parent();
  if (!prompts::confirm(window, QStringLiteral("Onay"),
                        QStringLiteral("Seçili yedek yeni profil(ler) olarak geri yüklensin mi?\nMevcut profiller etkilenmez."),
                        app.lang.get(QStringLiteral("yes"), QStringLiteral("Evet")),
                        app.lang.get(QStringLiteral("no"), QStringLiteral("Hayır"))))
    return;
  bs::RestoreResult result;
  try {
    core::BaseDBAdapter& db = admin_manager.db;
    run_backup_work(app, requests, QStringLiteral("Yedek geri yükleniyor..."), [&](const bs::BackupProgress& progress) {
      result = bs::restore_backup_bundle(db, fp, progress);
    });
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Yedek geri yükleme hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(window, QStringLiteral("Hata"), QStringLiteral("Yedek geri yüklenemedi: ") + shown_error(e));
    return;
  }
  if (!result.ok) {
    prompts::warning(window, QStringLiteral("Uyari"), result.message);
    return;
  }
  QStringList names;
  for (const bs::RestoredProfile& restored : result.restored_profiles) {
    const QString name = (restored.profile_name.isEmpty() ? restored.profile_id : restored.profile_name).trimmed();
    if (!name.isEmpty()) names << name;
  }
  QString text = QStringLiteral("Yedek geri yükleme tamamlandı.");
  if (!names.isEmpty()) text += QStringLiteral("\n\nEklenen Profiller:\n") + names.join(QLatin1Char('\n'));
  text += QStringLiteral("\n\nYeni profiller için uygulamayı yeniden başlatmanız gerekebilir.");
  prompts::information(window, QStringLiteral("Başarılı"), text);
}

QWidget* SettingsScreen::_make_quota_widget(const QString& label_text, int used, int limit) {
  auto* container = new QWidget;
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(4);

  QString usage = app.lang.get(QStringLiteral("quota_used"), QStringLiteral("{used} / {limit} used"));
  usage.replace(QStringLiteral("{used}"), QString::number(used));
  usage.replace(QStringLiteral("{limit}"), QString::number(limit));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(label_text));
  row->addStretch();
  row->addWidget(new QLabel(usage));
  layout->addLayout(row);

  auto* bar = new QProgressBar;
  bar->setRange(0, limit);
  bar->setValue(std::min(used, limit));
  bar->setTextVisible(false);
  bar->setFixedHeight(8);
  const double pct = limit != 0 ? static_cast<double>(used) / limit : 0.0;
  const QString colour = pct >= 1.0 ? QStringLiteral("#e53935") : pct >= 0.66 ? QStringLiteral("#fb8c00") : QStringLiteral("#43a047");
  bar->setStyleSheet(QStringLiteral("QProgressBar { background:#ddd; border-radius:4px; }QProgressBar::chunk { background:") +
                     colour + QStringLiteral("; border-radius:4px; }"));
  layout->addWidget(bar);
  return container;
}

void SettingsScreen::_on_has_calc_toggled(bool checked) {
  QWidget* const window = app.dialog_parent();
  try {
    app.settings_manager->set_setting(QStringLiteral("use_has_calculation"), checked);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Has kur ayarı kaydedilemedi: ") + QString::fromUtf8(e.what());
    prompts::critical(window, QStringLiteral("Hata"), QStringLiteral("Ayar kaydedilemedi: ") + shown_error(e));
    if (QCheckBox* box = admin_screen.admin_widgets.use_has_calc_checkbox) {
      const QSignalBlocker blocker(box);
      box->setChecked(!checked);
    }
    return;
  }
  // The counter pages lay the has-rate field out when they are built: rebuilt now, they follow.
  emit counter_pages_outdated();
  requests.refresh_current_account_table();
  requests.refresh_cash_table();
  emit displays_outdated();
}
