#include "modules/labels/keyboard_automation.h"

#include "core/database/process_runner.h"
#include "core/joined_threads.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <mutex>

namespace labels {
namespace {

constexpr int kXdotoolTimeoutMs = 5000;
constexpr std::chrono::milliseconds kDefaultDelay{3000};

class XdotoolAutomation : public KeyboardAutomation {
 public:
  // The runner is fixed here: several keystroke threads may share one automation.
  explicit XdotoolAutomation(std::shared_ptr<core::ProcessRunner> runner)
      : runner_(runner ? std::move(runner) : core::default_process_runner()) {}

  bool available() override {
#ifdef Q_OS_LINUX
    return !qEnvironmentVariableIsEmpty("DISPLAY") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
#else
    return false;
#endif
  }

  void press_ctrl_p() override {
    try {
      runner_->run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+p")}, QString(),
                   kXdotoolTimeoutMs);
    } catch (...) {
    }
  }

 private:
  const std::shared_ptr<core::ProcessRunner> runner_;
};

struct Registry {
  std::mutex mutex;
  std::shared_ptr<KeyboardAutomation> automation;
  std::chrono::milliseconds delay = kDefaultDelay;
  core::JoinedThreads threads;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::shared_ptr<KeyboardAutomation> platform_keyboard_automation(std::shared_ptr<core::ProcessRunner> runner) {
  return std::make_shared<XdotoolAutomation>(std::move(runner));
}

std::shared_ptr<KeyboardAutomation> keyboard_automation() {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  if (!r.automation) r.automation = platform_keyboard_automation();
  return r.automation;
}

std::shared_ptr<KeyboardAutomation> install_keyboard_automation(std::shared_ptr<KeyboardAutomation> automation) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  std::swap(r.automation, automation);
  return automation;
}

std::chrono::milliseconds keystroke_delay() {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  return r.delay;
}

void set_keystroke_delay(std::chrono::milliseconds delay) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  r.delay = delay;
}

void start_keystroke_thread(std::function<void()> body) {
  registry().threads.start(std::move(body));
}

void join_keystroke_threads() { registry().threads.join_all(); }

}  // namespace labels
