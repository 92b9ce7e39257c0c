#include "ui/startup/profile_dialog.h"

#include "core/auth/auth_repository.h"
#include "core/database/db_adapters.h"
#include "core/account/profile_sync_service.h"
#include "core/errors.h"
#include "ui/profiles/profile_dialog_parts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using profile_dialog_parts::failure_text;

ProfileManagerDialog::ProfileManagerDialog(const core::SafeLangDict& lang_, core::BaseDBAdapter& db_, QWidget* parent)
    : QDialog(parent), lang(lang_), db(db_) {
  setWindowTitle(lang[QStringLiteral("profile_management")]);
  setMinimumWidth(450);
  setMinimumHeight(450);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(15);

  auto* heading = new QLabel(
      lang.get(QStringLiteral("select_profile_to_work"), QStringLiteral("Select the store profile you want to work with:")),
      this);
  heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #555;"));
  layout->addWidget(heading);

  list_widget = profile_dialog_parts::new_profile_list(this);
  connect(list_widget, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  layout->addWidget(list_widget);

  auto* row = new QHBoxLayout();
  auto* new_button = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), lang[QStringLiteral("new_profile")], this);
  new_button->setMinimumHeight(45);
  new_button->setStyleSheet(QStringLiteral("font-weight: bold;"));
  connect(new_button, &QPushButton::clicked, this, &ProfileManagerDialog::create_new_profile);
  row->addWidget(new_button);

  auto* boss_button =
      new QPushButton(lang.get(QStringLiteral("boss_mode_login"), QStringLiteral("Boss Login (View All)")), this);
  boss_button->setMinimumHeight(45);
  boss_button->setStyleSheet(
      QStringLiteral("background-color: #D4AF37; color: black; font-weight: bold; border-radius: 4px;"));
  connect(boss_button, &QPushButton::clicked, this, &ProfileManagerDialog::start_boss_mode);
  row->addWidget(boss_button);
  row->addStretch();

  auto* delete_button = profile_dialog_parts::new_delete_button(lang[QStringLiteral("delete_profile")], this);
  connect(delete_button, &QPushButton::clicked, this, &ProfileManagerDialog::delete_selected_profile);
  row->addWidget(delete_button);
  layout->addLayout(row);

  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(lang.get(QStringLiteral("start_profile"), QStringLiteral("Start Profile")));
  buttons->button(QDialogButtonBox::Cancel)->setText(lang.get(QStringLiteral("exit"), QStringLiteral("Exit")));
  connect(buttons, &QDialogButtonBox::accepted, this, &ProfileManagerDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ProfileManagerDialog::reject);
  layout->addWidget(buttons);

  load_profiles_list();
}

void ProfileManagerDialog::load_profiles_list() {
  profile_dialog_parts::load_profile_list(this, list_widget, buttons->button(QDialogButtonBox::Ok), db,
                                          QStringLiteral("Hata"));
}

void ProfileManagerDialog::create_new_profile() {
  bool ok = false;
  const QString typed = QInputDialog::getText(this, lang[QStringLiteral("new_profile")],
                                              lang[QStringLiteral("enter_profile_name")], QLineEdit::Normal, QString(), &ok);
  const QString name = typed.trimmed();
  if (!ok || name.isEmpty()) return;
  try {
    core::ProfileSyncService service(db);
    service.create_local_profile(name, QStringLiteral("main.ProfileManagerDialog.create_new_profile"));
    load_profiles_list();
    const auto matches = list_widget->findItems(name, Qt::MatchExactly);
    if (!matches.isEmpty()) list_widget->setCurrentItem(matches.first());
    QMessageBox::information(this, lang[QStringLiteral("success")],
                             QStringLiteral("'%1' profili başarıyla oluşturuldu.").arg(name));
  } catch (const std::exception& error) {
    QMessageBox::critical(this, lang[QStringLiteral("error")], failure_text(error, QStringLiteral("Profil oluşturulamadı")));
  }
}

bool ProfileManagerDialog::_confirm_profile_password(const QString& profile_id, const QString& name) {
  return profile_dialog_parts::confirm_profile_password(this, db, profile_id, name);
}

void ProfileManagerDialog::delete_selected_profile() {
  QListWidgetItem* item = list_widget->currentItem();
  if (!item) return;
  const QString profile_id = item->data(Qt::UserRole).toString();
  const QString name = item->text();
  const auto answer = QMessageBox::question(
      this, lang[QStringLiteral("delete_profile")],
      QStringLiteral("'%1' profilini gerçekten silmek istiyor musunuz?\nBu işlem geri alınamaz.").arg(name),
      QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  try {
    // A profile with a password is deleted only by someone who knows it.
    if (!_confirm_profile_password(profile_id, name)) return;
    core::ProfileSyncService service(db);
    service.delete_local_profile(profile_id, name, QStringLiteral("main.delete_selected_profile"));
    delete list_widget->takeItem(list_widget->row(item));
    QMessageBox::information(
        this, QStringLiteral("Başarılı"),
        QStringLiteral("'%1' silindi. İnternet bağlandığında buluttan da silinecek.").arg(name));
  } catch (const std::exception& error) {
    QMessageBox::critical(this, QStringLiteral("Hata"), failure_text(error, QStringLiteral("Silinemedi")));
  }
}

void ProfileManagerDialog::start_boss_mode() {
  QList<std::pair<QString, QString>> branches;
  for (int i = 0; i < list_widget->count(); ++i) {
    const QListWidgetItem* item = list_widget->item(i);
    branches.append({item->data(Qt::UserRole).toString(), item->text()});
  }
  if (branches.isEmpty()) {
    QMessageBox::warning(this, QStringLiteral("Hata"), QStringLiteral("Görüntülenecek şube bulunamadı."));
    return;
  }
  QStringList ids;
  QVariantMap names;
  try {
    for (const auto& [id, name] : branches) {
      core::auth::AuthRepository repo(db, id);
      if (repo.has_admin_password(id)) {
        bool ok = false;
        const QString typed = QInputDialog::getText(
            this, QStringLiteral("Patron Güvenlik Onayı"),
            QStringLiteral("'%1' şubesi kilitli. Lütfen şifresini girin:").arg(name), QLineEdit::Password, QString(),
            &ok);
        if (!ok) return;
        if (!repo.verify_profile_password(typed, id)) {
          QMessageBox::critical(
              this, QStringLiteral("Hata"),
              QStringLiteral("'%1' şubesi için şifre yanlış. Patron moduna girilemiyor.").arg(name));
          return;
        }
      }
      ids.append(id);
      names.insert(id, name);
    }
  } catch (const std::exception& error) {
    // Nothing is stored until every branch passed, so the dialog stays usable.
    QMessageBox::critical(this, QStringLiteral("Hata"),
                          failure_text(error, QStringLiteral("Şubelerin şifre durumu okunamadı")));
    return;
  }
  selected_profile_id = ids;
  selected_profile_name = names;
  QDialog::accept();
}

void ProfileManagerDialog::accept() {
  QListWidgetItem* item = list_widget->currentItem();
  if (!item) {
    QMessageBox::warning(this, lang[QStringLiteral("warning")], lang[QStringLiteral("select_profile")]);
    return;
  }
  selected_profile_id = item->data(Qt::UserRole).toString();
  selected_profile_name = item->text();
  QDialog::accept();
}
