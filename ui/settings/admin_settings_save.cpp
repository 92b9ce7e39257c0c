// The settings tab's save: every field of the tab into the profile's settings, the profile
// password, then what can change without a restart applied to the running window.

#include "core/auth/auth_repository.h"
#include "core/config.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "core/value_truth.h"
#include "modules/prompts.h"
#include "ui/admin/admin_manager.h"
#include "ui/widgets/error_text.h"
#include "ui/admin/admin_widgets.h"
#include "ui/devices/devices_widgets.h"
#include "ui/settings/settings_widgets.h"
#include "ui/themes/themes_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

namespace {

const QString kPasswordMask = QStringLiteral("******");

// A field the settings tab always makes; its absence ends the save like any failed step.
template <class W>
W& required(const QPointer<W>& widget, const char* name) {
  if (!widget) throw core::RidodaError(QStringLiteral("Ayar alanı bulunamadı: ") + QString::fromLatin1(name));
  return *widget;
}

}  // namespace

void AdminManager::_save_and_apply_settings() {
  AppServices& w = main_app;
  SettingsWidgets& fields = settings_widgets;
  core::db::SettingsManager& sm = settings_manager;
  const auto store = [&sm](const char* key, const QVariant& value) { sm.set_setting(QString::fromLatin1(key), value); };
  const auto trimmed = [](const QPointer<QLineEdit>& edit, const char* name) {
    return required(edit, name).text().trimmed();
  };

  store("shop_name", trimmed(fields.shop_name_edit, "shop_name_edit"));
  store("shop_phone", trimmed(fields.shop_phone_edit, "shop_phone_edit"));

  store("company_name", trimmed(fields.company_name_edit, "company_name_edit"));
  store("company_address", required(fields.company_address_edit, "company_address_edit").toPlainText().trimmed());
  store("tax_office", trimmed(fields.tax_office_edit, "tax_office_edit"));
  store("tax_number", trimmed(fields.tax_number_edit, "tax_number_edit"));
  store("company_phone", trimmed(fields.company_phone_edit, "company_phone_edit"));
  store("company_email", trimmed(fields.company_email_edit, "company_email_edit"));
  const QString prefix = trimmed(fields.document_prefix_edit, "document_prefix_edit");
  store("document_prefix", prefix.isEmpty() ? QStringLiteral("DOC") : prefix);

  const QString theme = required(themes_widgets.theme_combo, "theme_combo").currentText();
  const QString language = required(fields.language_combo, "language_combo").currentText();
  const QString currency = required(fields.display_currency_combo, "display_currency_combo").currentText();

  const bool old_has_calc = !core::is_empty_value(sm.get_setting(QStringLiteral("use_has_calculation"), false));
  const QVariant current_view = sm.get_setting(QStringLiteral("customer_account_view"), QStringLiteral("Tip 1 (Klasik)"));
  const QVariant selected_view =
      fields.customer_account_view_combo ? QVariant(fields.customer_account_view_combo->currentText()) : current_view;
  const bool view_changed = current_view != selected_view;
  const bool language_changed = w.current_lang_code != language;

  store("theme_name", theme);
  store("language", language);
  core::set_global_setting(QStringLiteral("language"), language);
  store("display_currency", currency);
  store("customer_account_view", selected_view);

  const QComboBox& tab_position = required(fields.tab_position_combo, "tab_position_combo");
  const QVariant position_data = tab_position.currentData();
  const bool no_data = !position_data.isValid() || position_data.isNull() ||
                       (position_data.typeId() == QMetaType::QString && position_data.toString().isEmpty());
  store("tab_position", no_data ? QVariant(tab_position.currentText()) : position_data);
  emit tab_position_stored();

  if (fields.use_barcode_checkbox) store("use_barcode_system", fields.use_barcode_checkbox->isChecked());
  bool new_has_calc = old_has_calc;
  if (admin_widgets.use_has_calc_checkbox) {
    new_has_calc = admin_widgets.use_has_calc_checkbox->isChecked();
    store("use_has_calculation", new_has_calc);
  }
  const bool has_calc_changed = old_has_calc != new_has_calc;
  if (devices_widgets.printer_type_combo) store("printer_type", devices_widgets.printer_type_combo->currentText());
  if (devices_widgets.printer_name_entry) store("printer_name", devices_widgets.printer_name_entry->text().trimmed());

  const QString password = required(admin_widgets.password_edit, "password_edit").text().trimmed();
  if (password.isEmpty()) {
    auth_repo->clear_profile_password(profile_id);
    sm.settings.insert(QStringLiteral("password_enabled"), false);
    sm.settings.insert(QStringLiteral("password_hash"), QString());
  } else if (password != kPasswordMask) {
    auth_repo->set_profile_password(password, profile_id);
    const QString hash = auth_repo->get_profile_password_state(profile_id).second;
    sm.settings.insert(QStringLiteral("password_enabled"), true);
    sm.settings.insert(QStringLiteral("password_hash"), hash);
  }

  QString message = w.lang[QStringLiteral("settings_saved")];
  if (language_changed) message += QStringLiteral("\n\n") + w.lang[QStringLiteral("lang_restart_needed")];
  prompts::information(window(), w.lang[QStringLiteral("success")], message);

  // A new language shows only in the next window: the rest waits for it too.
  if (!language_changed) {
    w.display_currency = currency;
    if (has_calc_changed) emit counter_pages_outdated();
    if (view_changed) emit customer_pages_outdated();
    emit theme_stored();
    if (has_calc_changed) {
      requests.refresh_current_account_table();
      requests.refresh_cash_table();
    }
    emit displays_outdated();
  }
  emit settings_saved();
}

void AdminManager::_on_save_settings_clicked() {
  try {
    _save_and_apply_settings();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Ayarlar kaydedilemedi: ") + QString::fromUtf8(e.what());
    prompts::critical(window(), QStringLiteral("Hata"), QStringLiteral("Ayarlar kaydedilemedi: ") + shown_error(e));
  }
}
