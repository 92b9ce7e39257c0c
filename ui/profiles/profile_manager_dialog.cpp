/*
 * Lets the user pick, create or delete a profile and leaves the choice in `selected_profile_id`
 * and `selected_profile_name`. Both are set only in accept(), so they are to be read after the
 * dialog was accepted. Creating and deleting go through ProfileSyncService first, and the list
 * follows only when that succeeded: it is reloaded after a creation, and loses a single row after
 * a deletion.
 */
#include "ui/profiles/profile_manager_dialog.h"

#include "core/account/profile_sync_service.h"
#include "core/database/db_adapters.h"
#include "core/logging.h"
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

namespace dialogs {

using profile_dialog_parts::failure_text;

ProfileManagerDialog::ProfileManagerDialog(const core::SafeLangDict& lang_, core::BaseDBAdapter& db_, QWidget* parent)
    : QDialog(parent), lang(lang_), db(db_) {
  setWindowTitle(lang.get(QStringLiteral("profile_management"), QStringLiteral("Profile Management")));
  setMinimumWidth(450);
  setMinimumHeight(450);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(15);

  auto* heading = new QLabel(lang.get(QStringLiteral("select_profile"), QStringLiteral("Select a profile:")), this);
  heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #555;"));
  layout->addWidget(heading);

  list_widget = profile_dialog_parts::new_profile_list(this);
  // A double click takes the same way as OK, so the selection is checked and stored in both cases.
  connect(list_widget, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  layout->addWidget(list_widget);

  auto* row = new QHBoxLayout();
  auto* new_button = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")),
                                     lang.get(QStringLiteral("new_profile"), QStringLiteral("New Profile")), this);
  new_button->setMinimumHeight(45);
  new_button->setStyleSheet(QStringLiteral("font-weight: bold;"));
  connect(new_button, &QPushButton::clicked, this, &ProfileManagerDialog::create_new_profile);
  row->addWidget(new_button);
  row->addStretch();

  auto* delete_button = profile_dialog_parts::new_delete_button(
      lang.get(QStringLiteral("delete_profile"), QStringLiteral("Delete Profile")), this);
  connect(delete_button, &QPushButton::clicked, this, &ProfileManagerDialog::delete_selected_profile);
  row->addWidget(delete_button);
  layout->addLayout(row);

  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &ProfileManagerDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ProfileManagerDialog::reject);
  if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
    // Enter in the dialog presses OK unless another button has the focus.
    ok->setDefault(true);
    ok->setAutoDefault(true);
  }
  layout->addWidget(buttons);

  // Comes last because loading fills `list_widget` and switches the OK button of `buttons`; both
  // must exist by now.
  load_profiles_list();
}

void ProfileManagerDialog::load_profiles_list() {
  profile_dialog_parts::load_profile_list(this, list_widget, buttons->button(QDialogButtonBox::Ok), db,
                                          lang.get(QStringLiteral("error"), QStringLiteral("Error")));
}

void ProfileManagerDialog::create_new_profile() {
  bool ok = false;
  const QString typed = QInputDialog::getText(
      this, lang.get(QStringLiteral("new_profile"), QStringLiteral("New Profile")),
      lang.get(QStringLiteral("enter_profile_name"), QStringLiteral("Profile name:")), QLineEdit::Normal, QString(),
      &ok);
  const QString name = typed.trimmed();
  // Cancelling and a name made only of spaces both end here without a message.
  if (!ok || name.isEmpty()) return;
  try {
    core::ProfileSyncService service(db);
    service.create_local_profile(name, QStringLiteral("ProfileManagerDialog.create_new_profile"));
    // The reload must come before the search: it brings in the new row, but also makes the first
    // row current.
    load_profiles_list();
    // Moves the selection to the new profile. The search goes by name, so with two equal names the
    // first match is selected.
    const auto matches = list_widget->findItems(name, Qt::MatchExactly);
    if (!matches.isEmpty()) list_widget->setCurrentItem(matches.first());
    QMessageBox::information(this, lang.get(QStringLiteral("success"), QStringLiteral("Success")),
                             QStringLiteral("'%1' profili oluşturuldu.").arg(name));
  } catch (const std::exception& error) {
    // Logged here in any case, since failure_text does not log a validation error.
    qCCritical(lc_config).noquote() << "Profil oluşturma hatası: " + QString::fromUtf8(error.what());
    QMessageBox::critical(this, lang.get(QStringLiteral("error"), QStringLiteral("Error")),
                          failure_text(error, QStringLiteral("Profil oluşturulamadı")));
  }
}

void ProfileManagerDialog::delete_selected_profile() {
  QListWidgetItem* item = list_widget->currentItem();
  if (!item) return;
  // Id and name are copied now because the item is deleted further down, while the name is still
  // needed for the closing message.
  const QString profile_id = item->data(Qt::UserRole).toString();
  const QString name = item->text();
  QString question = lang.get(QStringLiteral("confirm_delete_profile_full"),
                              QStringLiteral("Delete profile '{profile_name}'?"));
  // The translated text carries the placeholder, so each language can put the name where its
  // grammar wants it: "Delete profile '{profile_name}'?" becomes "Delete profile 'Shop'?".
  question.replace(QStringLiteral("{profile_name}"), name);
  const auto answer = QMessageBox::question(
      this, lang.get(QStringLiteral("delete_profile"), QStringLiteral("Delete Profile")), question,
      QMessageBox::Yes | QMessageBox::No);
  // Any answer other than Yes leaves the profile alone.
  if (answer != QMessageBox::Yes) return;
  try {
    // A profile with a password is deleted only by someone who knows it.
    if (!profile_dialog_parts::confirm_profile_password(this, db, profile_id, name)) return;
    // The stored profile goes first and its row second. If the service throws, the row stays in
    // the list and the user can try again.
    core::ProfileSyncService service(db);
    service.delete_local_profile(profile_id, name, QStringLiteral("ProfileManagerDialog.delete_selected_profile"));
    // takeItem only detaches the row and hands it over, so it has to be deleted here. `item` must
    // not be used after this.
    delete list_widget->takeItem(list_widget->row(item));
    QMessageBox::information(this, lang.get(QStringLiteral("success"), QStringLiteral("Success")),
                             QStringLiteral("'%1' silindi.").arg(name));
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << "Profil silme hatası: " + QString::fromUtf8(error.what());
    QMessageBox::critical(this, lang.get(QStringLiteral("error"), QStringLiteral("Error")),
                          QStringLiteral("Silinemedi: ") + failure_text(error, QStringLiteral("Profil silinemedi")));
  }
}

void ProfileManagerDialog::accept() {
  QListWidgetItem* item = list_widget->currentItem();
  // Reached when the list is empty or nothing is current. The dialog stays open, so an accepted
  // dialog has a selected profile.
  if (!item) {
    QMessageBox::warning(this, lang.get(QStringLiteral("warning"), QStringLiteral("Warning")),
                         lang.get(QStringLiteral("select_profile"), QStringLiteral("Select a profile.")));
    return;
  }
  // Stored before the base call, which closes the dialog and lets the opener read them. Cancelling
  // does not pass here and leaves both as they were.
  selected_profile_id = item->data(Qt::UserRole).toString();
  selected_profile_name = item->text();
  QDialog::accept();
}

}  // namespace dialogs
