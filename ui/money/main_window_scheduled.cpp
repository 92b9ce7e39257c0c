// The scheduled transactions page's buttons. The page is laid out and wired; adding, completing,
// editing and deleting scheduled items come with that screen's own logic.

#include "ui/window/main_window.h"

void ZivazezEdovaRaz::_add_scheduled_transaction() {}

void ZivazezEdovaRaz::_complete_selected_scheduled_transaction() {}

void ZivazezEdovaRaz::_edit_scheduled_transaction() {}

void ZivazezEdovaRaz::_delete_scheduled_transaction() {}
