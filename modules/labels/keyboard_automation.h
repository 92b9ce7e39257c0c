#pragma once

// Keyboard automation: a key combination sent to whichever window has the keyboard focus. On Linux
// with an X display and `xdotool` installed it runs `xdotool key ctrl+p` (an argument list, no
// shell); elsewhere it is not available. Tests install a recording one.
//
// The delayed keystroke of automatic label printing runs on threads of its own that may outlive the
// dialog that started them; each is kept here until `join_keystroke_threads` (called at shutdown,
// and again when the program's statics go) waits for it.

#include <chrono>
#include <functional>
#include <memory>

namespace core {
class ProcessRunner;
}

namespace labels {

class KeyboardAutomation {
 public:
  virtual ~KeyboardAutomation() = default;
  virtual bool available() = 0;
  // Ctrl held while P is pressed. Any failure is swallowed.
  virtual void press_ctrl_p() = 0;
};

// The platform's automation; an empty runner means the real process runner.
std::shared_ptr<KeyboardAutomation> platform_keyboard_automation(std::shared_ptr<core::ProcessRunner> runner = nullptr);

// The automation in use (the platform's unless one is installed) and the wait before the keystroke.
std::shared_ptr<KeyboardAutomation> keyboard_automation();
std::shared_ptr<KeyboardAutomation> install_keyboard_automation(std::shared_ptr<KeyboardAutomation> automation);
std::chrono::milliseconds keystroke_delay();
void set_keystroke_delay(std::chrono::milliseconds delay);

// Runs `body` on a new thread that is joined at shutdown.
void start_keystroke_thread(std::function<void()> body);
// Waits for every keystroke thread started so far.
void join_keystroke_threads();

}  // namespace labels
