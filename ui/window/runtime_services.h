#pragma once

// Widget tests switch the window's runtime services off (sync worker, automatic backup, network
// probes, pop-ups on start); the program leaves them on.
void set_window_runtime_services_enabled(bool enabled);
bool window_runtime_services_enabled();
