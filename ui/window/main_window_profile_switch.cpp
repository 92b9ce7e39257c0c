// The open profile's neighbours: names offered as transfer targets, the switch list of the settings
// tab, the direct switch to another profile and the window's end when another installation deletes
// the open one.

#include <exception>

#include "core/database/db_adapters.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QColor>
#include <QListWidget>
#include <QListWidgetItem>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// COALESCE makes a null is_deleted count as not deleted; a bare comparison with null would drop
// such profiles from the lists.
const QString kActiveProfilesCondition = QStringLiteral("is_active = 1 AND COALESCE(is_deleted, 0) = 0");
// The splash gets painted before the event loop ends.
constexpr int kSwitchExitDelayMs = 80;

// An empty result means the open profile's id is not known; the switch code then falls back on
// comparing names.
QString open_profile_id(const ZivazezEdovaRaz& window) {
  return window.data_manager ? window.data_manager->profile_id.trimmed() : QString();
}

// The active profiles' `columns` by name; nothing, and one log line headed `failure`, when they
// cannot be read.
core::Rows active_profile_rows(const ZivazezEdovaRaz& window, const char* columns, const QString& failure) {
  try {
    // Thrown so that a missing manager takes the same path as a failed query: one log line and an
    // empty result. Callers cannot tell a failure from having no profiles.
    if (!window.settings_manager) throw core::RidodaError(QStringLiteral("settings manager missing"));
    // The column list goes into the SQL as text, not as a bound value, so callers must pass fixed
    // names from the code, as both do here.
    return window.settings_manager->db.fetch_all(QStringLiteral("SELECT %1 FROM profiles WHERE %2 ORDER BY name ASC")
                                                     .arg(QString::fromLatin1(columns), kActiveProfilesCondition),
                                                 {});
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << failure + QString::fromUtf8(e.what());
    return {};
  }
}

}  // namespace

// The open profile is left out by its trimmed name, not by its id, since only names are read.
QStringList ZivazezEdovaRaz::_get_other_profile_names() {
  const QString current = profile_name.trimmed();
  QStringList names;
  for (const core::Row& row : active_profile_rows(*this, "name", QStringLiteral("Profil listesi DB'den alınamadı: "))) {
    const QString name = row.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty() || name == current) continue;
    names.append(name);
  }
  return names;
}

// Unlike _get_other_profile_names, this keeps the open profile, which the switch list marks. A row
// without an id or a name is dropped, because a switch needs both.
QList<QVariantMap> ZivazezEdovaRaz::_get_available_profiles() {
  QList<QVariantMap> profiles;
  for (const core::Row& row : active_profile_rows(*this, "id, name", QStringLiteral("Profil listesi alınamadı: "))) {
    const QString id = row.value(QStringLiteral("id")).toString().trimmed();
    const QString name = row.value(QStringLiteral("name")).toString().trimmed();
    if (id.isEmpty() || name.isEmpty()) continue;
    profiles.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}});
  }
  return profiles;
}

void ZivazezEdovaRaz::_populate_profile_switch_list() {
  QListWidget* list = profile_switch_list.data();
  if (!list) return;
  const QString current_id = open_profile_id(*this);
  const QString current_name = profile_name.trimmed();
  // Keeps the list's own signals quiet while it is emptied and refilled, so handlers connected to
  // them do not take the rebuild for a user's choice.
  const QSignalBlocker blocker(list);
  list->clear();
  for (const QVariantMap& entry : _get_available_profiles()) {
    const QString id = entry.value(QStringLiteral("id")).toString();
    const QString name = entry.value(QStringLiteral("name")).toString();
    auto* item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, entry);
    // The id decides when it is known, so another profile with the same name is not marked; the
    // name is used only without an id.
    const bool is_open = current_id.isEmpty() ? name == current_name : id == current_id;
    if (is_open) {
      // The suffix goes into the shown text only. The map under UserRole keeps the plain name,
      // which is what a click hands on.
      item->setText(name + QStringLiteral(" (Aktif)"));
      item->setForeground(QColor(QStringLiteral("#2E7D32")));
      item->setData(Qt::UserRole + 1, true);
    }
    list->addItem(item);
  }
}

void ZivazezEdovaRaz::_on_profile_switch_item_clicked(QListWidgetItem* item) {
  if (!item) return;
  const QVariant data = item->data(Qt::UserRole);
  // An item that carries no profile map is ignored instead of starting a switch with empty values.
  if (data.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap entry = data.toMap();
  _switch_to_profile_direct(entry.value(QStringLiteral("id")).toString(), entry.value(QStringLiteral("name")).toString());
}

// Ends this window's event loop with the target stored in _pending_profile_switch, where the
// profile loop reads it through MainWindowAdapter. The switch itself does not happen here.
void ZivazezEdovaRaz::_switch_to_profile_direct(const QString& profile_id, const QString& target_name_in) {
  const QString target_id = profile_id.trimmed();
  const QString target_name = target_name_in.trimmed();
  const QString current_id = open_profile_id(*this);
  const QString current_name = profile_name.trimmed();
  if (target_id.isEmpty() || target_name.isEmpty()) return;
  // Either a matching id or a matching name counts as the open profile, so a click on the marked
  // entry does nothing.
  if ((!current_id.isEmpty() && current_id == target_id) || target_name == current_name) return;

  // Must be set before the loop ends, since it is all that names the profile to open next.
  _pending_profile_switch = QVariantMap{{QStringLiteral("id"), target_id}, {QStringLiteral("name"), target_name}};
  _is_switching_profile = true;
  _shutdown_runtime_services();
  auto* splash = new StartupSplash(QLatin1Char('\'') + target_name + QStringLiteral("' profili aciliyor..."));
  _profile_switch_splash = splash;
  // Shown before the window hides, so the screen is not left without either of them.
  splash->show_now();
  hide();
  QApplication::processEvents();
  // Ends with code 5, while _switch_profile and _on_profile_deleted end with 2. The timer hangs on
  // qApp, so it does not depend on the window.
  QTimer::singleShot(kSwitchExitDelayMs, qApp, [] { QApplication::exit(5); });
}

void ZivazezEdovaRaz::_close_profile_switch_splash() {
  const QPointer<QWidget> splash = _profile_switch_splash;
  // Cleared before events are processed, so a repeated call finds nothing to close. The local
  // QPointer turns null if the splash is already gone, and the function then returns.
  _profile_switch_splash = nullptr;
  if (!splash) return;
  try {
    splash->close();
    splash->deleteLater();
    QApplication::processEvents();
  } catch (...) {
  }
}

// Only the deletion of the open profile ends the window; for any other, a status message is
// enough. A payload without an id is ignored.
void ZivazezEdovaRaz::_on_profile_deleted(const QVariantMap& payload) {
  try {
    const QString deleted_id = payload.value(QStringLiteral("profile_id")).toString().trimmed();
    if (deleted_id.isEmpty()) return;
    const QString deleted_name = payload.value(QStringLiteral("profile_name")).toString().trimmed();
    if (deleted_id != open_profile_id(*this)) {
      _show_status_message(QStringLiteral("Profil senkronizasyondan silindi: ") +
                           (deleted_name.isEmpty() ? deleted_id : deleted_name));
      return;
    }
    // The name to show is taken from the payload, then from the window, and at last the id stands
    // in, so the message is never left without one.
    QString shown = deleted_name;
    if (shown.isEmpty()) shown = profile_name.trimmed();
    if (shown.isEmpty()) shown = deleted_id;
    prompts::warning(this, QStringLiteral("Profil Silindi"),
                     QLatin1Char('\'') + shown +
                         QStringLiteral("' profili uzak sistemden silindi. Profil seçim ekranına dönülecek."));
    _shutdown_runtime_services();
    try {
      hide();
    } catch (...) {
    }
    QApplication::exit(2);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Profile delete UI handler failed: ") + QString::fromUtf8(e.what());
  }
}

// After a yes, ends the loop with 2 and sets no _pending_profile_switch, unlike
// _switch_to_profile_direct, which names its target.
void ZivazezEdovaRaz::_switch_profile() {
  if (_show_confirm_dialog(lang[QStringLiteral("switch_profile")], lang[QStringLiteral("profile_switch_restart_confirm")]))
    QApplication::exit(2);
}
