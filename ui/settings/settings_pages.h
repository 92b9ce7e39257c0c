#pragma once

// The pages of the settings tab, built one a step by SettingsScreen::build_page. Each builder makes
// its page, publishes the fields other code reads on the window and wires the page's buttons;
// nothing here stores a setting (the has-rate switch stores itself when it changes).

#include "core/backup/backup_service.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class AppServices;
class QTableWidget;
class QVBoxLayout;
class QWidget;
class SettingsScreen;

namespace settings_tab {

// The language text of `key`, else `default_text`.
QString page_text(const AppServices& w, const char* key, const char* default_text);
// A setting shown in a field: missing, null and "" count as having no value.
bool has_value(const QVariant& value);
// The text a field shows for a stored value; null shows as "".
QString value_text(const QVariant& value);
// A stored switch: true, a non-zero number, a non-empty text (or list or map) turn it on.
bool is_on(const QVariant& value);
// A text shown on a button, check box or group title as written: "&" is no shortcut mark there.
QString as_label(const QString& text);
// "Günlük limit doldu (3/gün). Gece yarısı sıfırlanır." for the daily limit.
QString daily_limit_tooltip(int limit);

// General page, upper half: the page, its layout, the logo group and the document prefix.
struct GeneralPage {
  QWidget* page = nullptr;
  QVBoxLayout* layout = nullptr;
};
GeneralPage build_general_top(SettingsScreen& screen);
// General page, lower half: appearance and language, profile switching, the closing stretch.
void build_general_bottom(SettingsScreen& screen, QVBoxLayout* general_layout);
QWidget* build_shop_info_page(SettingsScreen& screen);
QWidget* build_security_page(SettingsScreen& screen);
QWidget* build_staff_page(SettingsScreen& screen);
QWidget* build_user_page(SettingsScreen& screen);
QWidget* build_device_page(SettingsScreen& screen);
// Its Download and Restore buttons act through the screen.
QWidget* build_backup_page(SettingsScreen& screen);
QWidget* build_about_page(SettingsScreen& screen);

// One backup of the listing as the history table reads it: key-value, so a key may be missing.
QVariantMap backup_record(const core::backup_service::BackupListEntry& entry);
// A cell's text: texts as they are, whole numbers in digits, fractions in their shortest form
// that reads back the same, always with a digit after the point ("12.0", "153.27").
QString cell_text(const QVariant& value);
// The history table: one row per record in the given order, each with its Download and Restore
// buttons; one spanned "no backups" row when there are none.
QTableWidget* build_backup_history_table(SettingsScreen& screen, const QList<QVariantMap>& records, qint64 restore_used,
                                         int restore_limit);

}  // namespace settings_tab
