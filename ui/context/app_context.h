#pragma once

// The window's two faces in one object: the services it hands every screen and the requests a
// screen may make of it. Only the window and code that truly needs both in one object include
// this; a screen takes an AppServices& and, when it asks the window something, a WindowRequests&.

#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

class AppContext : public AppServices, public WindowRequests {
 public:
  AppContext() = default;
  ~AppContext() override = default;
};
