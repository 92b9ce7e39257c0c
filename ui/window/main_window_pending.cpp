// Members whose screens are not part of this version: the runtime services and a few screens'
// refreshers. Each does the least that keeps the window's contract and nothing else.

#include "ui/window/main_window.h"

void ZivazezEdovaRaz::_check_conflict_logs() {}

void ZivazezEdovaRaz::_start_sync_worker() {
  if (!window_runtime_services_enabled()) return;
}

void ZivazezEdovaRaz::_schedule_auto_backup() {
  if (!window_runtime_services_enabled()) return;
}

void ZivazezEdovaRaz::_populate_transfer_tab_combos() {}
