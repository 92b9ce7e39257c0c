#pragma once

// The main window as the start-up's profile loop makes it: the loop drives it only as a
// ui::startup::ProfileWindow, so the start-up needs no more of the window than this.

#include <memory>

namespace ui::startup {
class ProfileWindow;
struct WindowArguments;
}  // namespace ui::startup

// A new main window built with `arguments`, not shown yet; nothing is caught.
std::unique_ptr<ui::startup::ProfileWindow> make_main_window(const ui::startup::WindowArguments& arguments);
