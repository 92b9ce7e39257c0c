/*
 * Keeps the administration part of the window in step with the stored data: the profile's name,
 * the logo, the staff list and whether the staff controls may be used. A rename goes to the
 * database first, then into the running window, and last to the cloud if there is a session. The
 * staff list is rebuilt whenever the refresh bus reports its tables, and its items carry the user
 * ids that AdminManager's edit and delete actions read. The guard asks AdminManager about the
 * profile password and switches the staff controls accordingly.
 */
#include "ui/admin/admin_screen.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/auth/auth_repository.h"
#include "core/config.h"
#include "core/logging.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "core/records/sync_support.h"
#include "modules/prompts.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_widgets.h"
#include "ui/widgets/error_text.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

AdminScreen::AdminScreen(AppServices& app_in, AdminWidgets& admin_widgets_in, AdminManager& admin_manager_in,
                         QObject* parent)
    : QObject(parent), app(app_in), admin_widgets(admin_widgets_in), admin_manager(admin_manager_in) {
  // The staff list follows the writers' own refreshes and the tab change only: its page rebuilds parts
  // a writer may still hold.
  app.refresh_bus->watch(this, QStringLiteral("staff"),
                         {QStringLiteral("users"), QStringLiteral("user_permissions"),
                          QStringLiteral("user_access_scopes")},
                         [this] {
                           // The lambda reads the widget struct when it runs, not when it is
                           // registered, so it works on the list the struct holds at that moment.
                           app._safe_ui_call(QStringLiteral("_refresh_employee_list"),
                                             &AdminScreen::_refresh_employee_list, this);
                           AppServices::_safe_repaint(admin_widgets.emp_list);
                         },
                         &RefreshBus::never_on_commit);
}

void AdminScreen::_change_profile_name() {
  // A reference into app, not a copy: assigning to it further down renames the profile for all
  // code that reads app.profile_name.
  QString& profile_name = app.profile_name;
  core::db::DataManager* data_manager = app.data_manager;
  QWidget* window = app.dialog_parent();
  const std::optional<QString> typed = prompts::active().text_input(
      window, QStringLiteral("Profil Adı Değiştir"), QStringLiteral("Yeni profil adını girin:"), profile_name);
  if (!typed || typed->trimmed().isEmpty()) return;
  const QString new_name = typed->trimmed();
  // Compared after trimming, so a name with only an added blank at the end writes nothing and
  // queues no sync event.
  if (new_name == profile_name) return;

  std::optional<core::db::OrderedRow> after;
  try {
    core::BaseDBAdapter& db = data_manager->db;
    // The boss view's id belongs to the first branch; a rename there must not touch it.
    const QString id = data_manager->is_read_only() ? QString() : data_manager->profile_id.trimmed();
    if (id.isEmpty()) throw core::RidodaError(QStringLiteral("Aktif profil kimligi bulunamadi."));
    // Deleted profiles do not block their old name, and a null is_deleted counts as not deleted.
    // The profile's own id is left out of the search, so it cannot collide with itself.
    if (db.fetch_one(QStringLiteral("SELECT id FROM profiles WHERE name = %s AND COALESCE(is_deleted, 0) = 0 "
                                    "AND id <> %s LIMIT 1"),
                     {new_name, id})) {
      prompts::warning(window, QStringLiteral("Uyarı"), QStringLiteral("Bu isimde bir profil zaten mevcut."));
      return;
    }
    // The rename and its sync event share one transaction, so that neither is stored without the
    // other. Both snapshots are read through the same cursor: the second has to see the update
    // before it is committed.
    db.transaction_scope([&](core::Cursor& cursor) {
      const auto before = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("profiles"), id, QString(), &cursor);
      if (!before) throw core::RidodaError(QStringLiteral("Aktif profil kaydi bulunamadi."));
      cursor.execute(QStringLiteral("UPDATE profiles SET name = %s WHERE id = %s"), {new_name, id});
      after = core::db::fetch_row_snapshot_by_id(db, QStringLiteral("profiles"), id, QString(), &cursor);
      core::db::queue_row_sync_event(db, QStringLiteral("profiles"), id, QString::fromLatin1(core::db::SYNC_ACTION_UPDATE),
                                     id, before, after, &cursor, QString(),
                                     {{QStringLiteral("source"), QStringLiteral("ZivazezEdovaRaz._change_profile_name")}});
    });
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Profil adı değiştirme hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(window, QStringLiteral("Hata"), QStringLiteral("Profil adı değiştirilemedi: ") + shown_error(e));
    return;
  }

  // Reached only when the transaction went through, so a failed rename leaves the old name in
  // memory as well. The old name must be copied before the assignment, because profile_name refers
  // to the field being overwritten and the closing message needs both.
  const QString old_name = profile_name;
  profile_name = new_name;
  data_manager->profile_name = new_name;
  emit profile_renamed(app.lang[QStringLiteral("app_title")] + QStringLiteral(" - [") + profile_name +
                       QStringLiteral("] - ") + app.current_user.value(QStringLiteral("name")).toString());
  if (admin_widgets.profile_name_display) admin_widgets.profile_name_display->setText(new_name);

  // Other installations learn the new name from the cloud's catalogue; the rename stands either way.
  if (after && app.tenant_manager && app.tenant_manager->get_desktop_session_token()) {
    try {
      core::ProfileSyncService service(data_manager->db, app.tenant_manager);
      service._push_remote_profile_metadata(core::db::row_to_json(*after));
    } catch (const std::exception& e) {
      qCWarning(lc_config).noquote() << QStringLiteral("Profil adı buluta gönderilemedi: ") + QString::fromUtf8(e.what());
    }
  }
  prompts::information(window, QStringLiteral("Başarılı"),
                       QStringLiteral("Profil adı '") + old_name + QStringLiteral("' -> '") + new_name +
                           QStringLiteral("' olarak değiştirildi."));
}

// Without a logo path the pictures on show stay as they are. Otherwise the file is loaded once,
// and the window and the settings preview get the same pixmap.
void AdminScreen::_update_app_logo() {
  const std::optional<QString> path = core::resolve_logo_path();
  if (!path) return;
  const QPixmap image(*path);
  emit logo_loaded(image);
  if (admin_widgets.logo_preview_label) admin_widgets.logo_preview_label->setPixmap(image);
}

void AdminScreen::_refresh_employee_list() {
  QListWidget* emp_list = admin_widgets.emp_list;
  if (!emp_list) return;
  const core::SafeLangDict& lang = app.lang;
  // Clearing deletes the items and with them the selection, so edit and delete do nothing until a
  // row is chosen again. If reading the users fails after this, the list stays empty.
  emp_list->clear();
  try {
    for (const core::Row& user : app.auth_repo->get_all_users()) {
      const QString role = user.value(QStringLiteral("role")).toString();
      // The role is translated by a built key, for example "employee" through "role_employee"; a
      // role the language does not know is shown as stored.
      const QString role_text = lang.get(QStringLiteral("role_") + role, role);
      QString name = user.value(QStringLiteral("full_name")).toString();
      // The two Turkish spellings of the default manager name are shown in the current language.
      // Only the displayed text changes, not the stored name.
      if (name == QLatin1String("Yonetici") || name == QStringLiteral("Yönetici"))
        name = lang.get(QStringLiteral("default_admin_name"), QStringLiteral("Manager"));
      auto* item = new QListWidgetItem(name + QStringLiteral(" (") + role_text + QLatin1Char(')'));
      item->setData(Qt::UserRole, user.value(QStringLiteral("id")).toString());
      item->setIcon(app._get_icon(role == QLatin1String("admin") ? QStringLiteral("SP_ComputerIcon") : QStringLiteral("SP_UserIcon")));
      emp_list->addItem(item);
    }
  } catch (const std::exception& e) {
    std::printf("%s\n", (QStringLiteral("çalışan listesi yenilenirken hata: ") + QString::fromUtf8(e.what())).toUtf8().constData());
  }
}

// Returns false in one case only: an admin is signed in, the staff controls exist and the profile
// has no password. For other roles it returns true and leaves the controls untouched, so true does
// not mean that they were enabled here.
bool AdminScreen::_apply_staff_creation_guard(bool show_dialog) {
  if (app.current_user.value(QStringLiteral("role")).toString() != QLatin1String("admin")) return true;
  const AdminWidgets& w = admin_widgets;
  if (!w.add_staff_btn) return true;
  const QList<QWidget*> widgets = {w.add_staff_btn.data(), w.staff_list.data(), w.edit_staff_btn.data(),
                                   w.del_staff_btn.data()};
  // The settings manager's profile comes first and the data manager's is the fallback. If both are
  // empty, has_admin_password takes the empty id as its own profile.
  QString id = app.settings_manager ? app.settings_manager->profile_id : QString();
  if (id.isEmpty() && app.data_manager) id = app.data_manager->profile_id;
  if (admin_manager.has_admin_password(id)) {
    for (QWidget* widget : widgets) {
      if (!widget) continue;
      // Undoes an earlier block, so calling this again after a password has been set frees the
      // controls. The tooltip is emptied because it would go on giving the old reason.
      widget->setEnabled(true);
      widget->setToolTip(QString());
    }
    return true;
  }
  const QString tip = app.lang.get(QStringLiteral("staff_creation_blocked_no_admin_password"),
                               QStringLiteral("This profile has no admin password set.\n"
                                              "You must set a profile password before adding staff."));
  for (QWidget* widget : widgets) {
    if (!widget) continue;
    widget->setEnabled(false);
    widget->setToolTip(tip);
    // A disabled widget shows its tooltip only with this set.
    widget->setAttribute(Qt::WA_AlwaysShowToolTips, true);
  }
  // Shown after the controls are disabled, so they are already blocked while the box waits.
  // Callers that only bring the controls up to date pass false and get no box.
  if (show_dialog) admin_manager._show_staff_creation_blocked_dialog();
  return false;
}
