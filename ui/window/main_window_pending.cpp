// Members whose screens are not part of this version: a few screens'
// refreshers. Each does the least that keeps the window's contract and nothing else.

#include "ui/window/main_window.h"

void ZivazezEdovaRaz::_update_dashboard_datetime() {}
void ZivazezEdovaRaz::_refresh_dashboard_widgets() {}
