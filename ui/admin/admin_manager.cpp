/*
 * Carries out the staff section's buttons for one profile: it takes the selected row or the
 * editor's answer, writes through the auth repository and then asks the window for a fresh staff
 * table. The editor hands back a row of fields, from which each action copies only the keys it
 * means to store and turns a typed password into a hash. Adding needs an admin password on the
 * profile; editing and deleting need a selected row and quietly do nothing without one. When the
 * final write throws, a box is shown and the table is not refreshed.
 */
#include "ui/admin/admin_manager.h"

#include "core/auth/auth_repository.h"
#include "core/ids.h"
#include "core/records/settings_manager.h"
#include "core/text_case.h"
#include "modules/prompts.h"
#include "ui/startup/staff_editor_dialog.h"
#include "ui/widgets/error_text.h"
#include "ui/admin/admin_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QListWidget>
#include <QPointer>

#include <optional>

// The last four members build on each other: db and profile_id come out of settings_manager, and
// auth_repo out of both. Members are initialised in the order the class declares them, so that
// order must stay. The settings manager in main_app has to exist already, as it is dereferenced
// here.
AdminManager::AdminManager(AppServices& main_app_in, WindowRequests& requests_in, AdminWidgets& admin_widgets_in,
                           SettingsWidgets& settings_widgets_in, DevicesWidgets& devices_widgets_in,
                           ThemesWidgets& themes_widgets_in, QObject* parent)
    : QObject(parent),
      main_app(main_app_in),
      requests(requests_in),
      admin_widgets(admin_widgets_in),
      settings_widgets(settings_widgets_in),
      devices_widgets(devices_widgets_in),
      themes_widgets(themes_widgets_in),
      settings_manager(*main_app_in.settings_manager),
      db(settings_manager.db),
      profile_id(settings_manager.profile_id),
      auth_repo(std::make_unique<core::auth::AuthRepository>(db, profile_id)) {}

// Defined here because the header only forward-declares AuthRepository, and unique_ptr needs the
// complete type to delete it.
AdminManager::~AdminManager() = default;

bool AdminManager::has_admin_password(const QString& profile_id_in) {
  return auth_repo->has_admin_password(profile_id_in);
}

void AdminManager::_show_staff_creation_blocked_dialog() {
  const core::SafeLangDict& lang = main_app.lang;
  prompts::Message box;
  box.icon = prompts::Icon::Warning;
  box.parent = window();
  box.title = lang.get(QStringLiteral("blocked_title"), QStringLiteral("Blocked"));
  box.text = lang.get(QStringLiteral("staff_creation_blocked_no_admin_password"),
                      QStringLiteral("This profile has no admin password set.\n"
                                     "You must set a profile password before adding staff."));
  box.buttons = {lang.get(QStringLiteral("open_profile_security_settings"), QStringLiteral("Open Profile Security Settings")),
                 lang.get(QStringLiteral("ok"), QStringLiteral("OK"))};
  // Button 1 is OK, so both Enter and Escape merely close the box; the settings open only on a
  // deliberate choice of button 0.
  box.default_button = 1;
  box.escape_button = 1;
  if (prompts::active().message(box) == 0) emit security_settings_requested();
}

// "Depo Bir" becomes "depobir", or something like "depobir_3f9c" when that name is taken. Only the
// space character is removed; other white space stays.
QString AdminManager::_username_for(const QString& name) {
  QString username = name;
  username.remove(QLatin1Char(' '));
  username = core::unicode_lower(username);
  if (auth_repo->get_user_by_username(username)) username += QLatin1Char('_') + core::new_uuid().left(4);
  return username;
}

void AdminManager::_refresh_staff() { requests.refresh_staff_table(); }

QWidget* AdminManager::window() const { return main_app.dialog_parent(); }

namespace {

// The id behind the staff list's current row, empty without one.
QString current_user_id(const AdminWidgets& widgets) {
  if (!widgets.emp_list) return QString();
  const QListWidgetItem* item = widgets.emp_list->currentItem();
  return item ? item->data(Qt::UserRole).toString() : QString();
}

// The editor's data when it was accepted. A window rebuilt while the editor is open (a profile
// switch) takes the dialog with it: that is no answer.
std::optional<core::db::OrderedRow> run_employee_editor(AppServices& app, const QVariantMap& info) {
  const QPointer<EmployeeEditorDialog> dialog =
      new EmployeeEditorDialog(app.lang, *app.depot_manager, *app.cash_account_manager, *app.card_account_manager, info,
                               app.dialog_parent());
  const int result = dialog->exec();
  if (!dialog) return std::nullopt;
  // The dialog has outlived exec, so it is owned from here and deleted on each way out. get_data
  // builds the returned value before that deletion.
  const std::unique_ptr<EmployeeEditorDialog> owned(dialog.data());
  if (result != QDialog::Accepted) return std::nullopt;
  return owned->get_data();
}

}  // namespace

void AdminManager::_add_employee() {
  // The password is looked up again on each click, so the action does not depend on the buttons
  // having been disabled in time.
  if (!has_admin_password(profile_id)) {
    _show_staff_creation_blocked_dialog();
    return;
  }
  const std::optional<core::db::OrderedRow> accepted = run_employee_editor(main_app, QVariantMap());
  if (!accepted) return;
  const core::db::OrderedRow& data = *accepted;
  const QString name = data.value(QStringLiteral("name")).toString();
  const QString password = data.value(QStringLiteral("password")).toString();
  // A name made only of blanks counts as missing.
  if (name.trimmed().isEmpty() || password.isEmpty()) {
    prompts::warning(window(), QStringLiteral("Hata"), QStringLiteral("Isim ve Sifre zorunludur."));
    return;
  }
  // The typed password never enters the record, only its hash. The role is fixed to employee here
  // and not taken from the editor, so this path cannot create an admin.
  QVariantMap record;
  record.insert(QStringLiteral("username"), _username_for(name));
  record.insert(QStringLiteral("name"), name);
  record.insert(QStringLiteral("password_hash"), auth_repo->hash_password(password));
  for (const char* key : {"permissions", "allowed_depots", "allowed_cash_accounts", "allowed_card_accounts"})
    record.insert(QString::fromLatin1(key), data.value(QString::fromLatin1(key)));
  record.insert(QStringLiteral("role"), QStringLiteral("employee"));
  try {
    auth_repo->create_staff(record);
  } catch (const std::exception& e) {
    prompts::critical(window(), QStringLiteral("Hata"), QStringLiteral("Eklenemedi: ") + shown_error(e));
    return;
  }
  _refresh_staff();
  prompts::information(window(), QStringLiteral("Basarili"), QStringLiteral("Calisan eklendi."));
}

void AdminManager::_edit_employee() {
  const QString user_id = current_user_id(admin_widgets);
  if (user_id.isEmpty()) return;
  const std::optional<core::Row> user = auth_repo->get_user_by_id(user_id);
  // The list may be older than the table: a user who is gone by now ends the edit without a
  // message.
  if (!user) return;
  QVariantMap info = *user;
  // Permissions and the three access scopes are fetched separately and added under the same keys
  // the editor's answer is read by below, so the two sets of names must stay in step.
  info.insert(QStringLiteral("permissions"), auth_repo->get_user_permissions(user_id));
  info.insert(QStringLiteral("allowed_depots"), auth_repo->get_access_scopes(user_id, QStringLiteral("depot")));
  info.insert(QStringLiteral("allowed_cash_accounts"), auth_repo->get_access_scopes(user_id, QStringLiteral("cash_account")));
  info.insert(QStringLiteral("allowed_card_accounts"), auth_repo->get_access_scopes(user_id, QStringLiteral("card_account")));

  const std::optional<core::db::OrderedRow> accepted = run_employee_editor(main_app, info);
  if (!accepted) return;
  const core::db::OrderedRow& data = *accepted;
  // Username and role are left out, so a changed name does not send a new login name along.
  QVariantMap update;
  for (const char* key : {"name", "permissions", "allowed_depots", "allowed_cash_accounts", "allowed_card_accounts"})
    update.insert(QString::fromLatin1(key), data.value(QString::fromLatin1(key)));
  const QString password = data.value(QStringLiteral("password")).toString();
  // An empty password box means no change: no hash is put into the update. Hashing the empty text
  // instead would replace the password on each edit that leaves the box blank.
  if (!password.isEmpty()) update.insert(QStringLiteral("password_hash"), auth_repo->hash_password(password));
  try {
    auth_repo->update_user(user_id, update);
  } catch (const std::exception& e) {
    prompts::critical(window(), QStringLiteral("Hata"), QStringLiteral("Guncellenemedi: ") + shown_error(e));
    return;
  }
  _refresh_staff();
  prompts::information(window(), QStringLiteral("Basarili"), QStringLiteral("Calisan guncellendi."));
}

void AdminManager::_delete_employee() {
  const QString user_id = current_user_id(admin_widgets);
  if (user_id.isEmpty()) return;
  if (!main_app._show_confirm_dialog(QStringLiteral("Sil"), QStringLiteral("Calisani silmek istediginize emin misiniz?")))
    return;
  // The role is read from the database after the confirmation, not from the list's text, so an
  // admin is refused even if the row on screen is out of date.
  const std::optional<core::Row> user = auth_repo->get_user_by_id(user_id);
  if (user && user->value(QStringLiteral("role")).toString() == QLatin1String("admin")) {
    prompts::warning(window(), QStringLiteral("Hata"), QStringLiteral("Admin hesabi silinemez."));
    return;
  }
  try {
    auth_repo->delete_user(user_id);
  } catch (const std::exception& e) {
    prompts::critical(window(), QStringLiteral("Hata"), QStringLiteral("Silinemedi: ") + shown_error(e));
    return;
  }
  _refresh_staff();
  prompts::information(window(), QStringLiteral("Basarili"), QStringLiteral("Calisan silindi."));
}
