// Members whose screens are not part of this version: the refresh contract, the start-up load and
// the runtime services. Each does the least that keeps the window's contract (the start-up phase
// ends, signals reach their receivers) and nothing else.

#include "ui/main_window.h"

void ZivazezEdovaRaz::_emit_data_changed(const QString& key, const QVariantMap& payload) {
  emit data_changed(key, payload);
}

void ZivazezEdovaRaz::_on_data_changed(const QString& key, const QVariantMap& payload) {
  Q_UNUSED(key);
  Q_UNUSED(payload);
}

void ZivazezEdovaRaz::dispatch_transaction_complete(const QString& source, const QVariantMap& payload) {
  emit transaction_complete(source, payload);
}

void ZivazezEdovaRaz::_on_transaction_complete(const QString& source, const QVariantMap& payload) {
  Q_UNUSED(source);
  Q_UNUSED(payload);
}

void ZivazezEdovaRaz::_set_startup_splash_message(const QString& message) { Q_UNUSED(message); }

void ZivazezEdovaRaz::_close_startup_splash() { _startup_splash = nullptr; }

void ZivazezEdovaRaz::_load_initial_data() {
  _startup_phase = false;
  _close_startup_splash();
}

void ZivazezEdovaRaz::update_all_displays(bool show_loading) { Q_UNUSED(show_loading); }
void ZivazezEdovaRaz::refresh_dashboard_cards() {}
void ZivazezEdovaRaz::refresh_account_balances() {}
void ZivazezEdovaRaz::_refresh_dashboard_if_visible() {}
void ZivazezEdovaRaz::_load_profile_custom_themes() {}
void ZivazezEdovaRaz::_update_dashboard_datetime() {}
void ZivazezEdovaRaz::_refresh_dashboard_widgets() {}
void ZivazezEdovaRaz::_check_conflict_logs() {}

void ZivazezEdovaRaz::_start_sync_worker() {
  if (!window_runtime_services_enabled()) return;
}

void ZivazezEdovaRaz::_schedule_auto_backup() {
  if (!window_runtime_services_enabled()) return;
}

void ZivazezEdovaRaz::_populate_transfer_tab_combos() {}

bool ZivazezEdovaRaz::_apply_staff_creation_guard(bool show_dialog) {
  Q_UNUSED(show_dialog);
  return true;
}

void ZivazezEdovaRaz::_press_calculator_button(const QString& button_text) { Q_UNUSED(button_text); }
