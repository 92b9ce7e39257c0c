// The window's side of the services screen: it is made with the window and refreshes the services
// category page the interface builder sets.

#include "ui/window/main_window.h"

#include "ui/services/services_screen.h"

void ZivazezEdovaRaz::_create_services_screen() { services_screen = new ServicesScreen(*this, services_tab_widget, this); }
