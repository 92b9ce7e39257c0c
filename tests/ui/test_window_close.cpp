// The main window's close as the user gives it (Alt+F4, the title bar's close button), handed to Qt
// the way the window system does, while the window is busy: building its pages, running its
// start-up load under the busy overlay, exporting a report whose box is up. One press is one exit
// question, asked once the work has ended; "Evet" ends the program with 0, at once even while a
// rates fetch waits on the network.

#include "ui/window/main_window.h"

#include "core/config.h"
#include "modules/cash/currency_manager.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_settled.h"
#include "support/window_system_events.h"
#include "ui/reports/report_manager.h"
#include "ui/startup/app_startup.h"
#include "ui/startup/termination_signals.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/qt_prompts.h"
#include "ui/window/close_requests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::PromptCall;
using testsupport::ScriptedPrompts;

constexpr int kWaitMs = 60000;
const QString kExitTitle = QStringLiteral("Çıkışı Onayla");
const QString kExitText = QStringLiteral("Programdan çıkmak istediğinize emin misiniz?");

// Runs a real event loop until `done` holds: a kept close is asked only when the loop waits for
// events, which QTest::qWaitFor never lets it do.
bool loop_until(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(10);
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

int exit_questions(const ScriptedPrompts& prompts) {
  int n = 0;
  for (const PromptCall& call : prompts.calls()) n += call.title == kExitTitle ? 1 : 0;
  return n;
}

LoadingDialog* shown_overlay(ZivazezEdovaRaz& win) {
  for (LoadingDialog* dialog : win.findChildren<LoadingDialog*>())
    if (dialog->isVisible()) return dialog;
  return nullptr;
}

class WindowClose : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A termination signal taken by an earlier test of this process would close without asking.
    ui::startup::set_termination_requested(false);
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
  }
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }

  // A window as the program opens one: constructed, shown, its pages and its load left to the loop.
  void open_as_the_program_does() {
    win = testsupport::make_window(QStringLiteral("Merkez"), QStringLiteral("Merkez"));
    win->show();
  }
  bool close_kept() const {
    const auto* requests = win->findChild<CloseRequests*>();
    return requests && requests->pending();
  }
  // The program's start-up over this test's database: its profile chosen once (the choice asked
  // again after the window ends closes the loop), the administrator signed in.
  ui::startup::StartupSteps one_profile_steps(int& profile_dialogs) {
    using namespace ui::startup;
    StartupSteps steps;
    steps.database = [this] { return db_shared(); };
    steps.cloud_sign_in = [](core::TenantManager&, const core::SafeLangDict&) { return true; };
    steps.profile_bootstrap = [](core::BaseDBAdapter&, core::TenantManager&) {};
    steps.choose_profile = [this, &profile_dialogs](const core::SafeLangDict&,
                                                    core::BaseDBAdapter&) -> std::optional<ProfileChoice> {
      if (profile_dialogs++ > 0) return std::nullopt;
      return ProfileChoice{profile_id, QStringLiteral("Merkez")};
    };
    steps.user_sign_in = [](core::db::SettingsManager&, const core::SafeLangDict&) -> std::optional<QVariantMap> {
      return admin_user();
    };
    return steps;
  }

  testsupport::OwnedWindow win;
};

// Three presses at one moment of the start-up, on the window or on the overlay that covers it: the
// overlay stays up, the start-up runs to its end, then one question comes. "Hayır" keeps the window;
// a later press asks again, and "Evet" closes it.
TEST_F(WindowClose, PressesDuringTheStartUpGiveOneQuestionOnceItHasEnded) {
  struct Case {
    const char* name;
    std::function<bool(ZivazezEdovaRaz&)> moment;
    bool on_overlay;
  };
  const Case cases[] = {
      {"the window while its pages are built", [](ZivazezEdovaRaz& w) { return !w.pages_built(); }, false},
      {"the window under the start-up overlay", [](ZivazezEdovaRaz& w) { return shown_overlay(w) != nullptr; }, false},
      {"the start-up overlay itself", [](ZivazezEdovaRaz& w) { return shown_overlay(w) != nullptr; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompts prompts;
    open_as_the_program_does();
    bool pressed = false, overlay_stayed = true;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
      if (pressed || !c.moment(*win)) return;
      pressed = true;
      LoadingDialog* overlay = shown_overlay(*win);
      QWidget& target = c.on_overlay ? static_cast<QWidget&>(*overlay) : static_cast<QWidget&>(*win);
      for (int i = 0; i < 3; ++i) testsupport::press_window_close(target);
      if (overlay) overlay_stayed = overlay->isVisible();
    });
    presser.start(0);
    bool asked_after_the_work = false;
    prompts.on_call = [&](const PromptCall& call) {
      if (call.title != kExitTitle) return;
      asked_after_the_work = !win->_startup_phase && win->_loading_depth == 0 && !shown_overlay(*win);
      EXPECT_EQ(call.text, kExitText);
      EXPECT_EQ(call.options, (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    };
    prompts.answer(QStringLiteral("Hayır"));

    ASSERT_TRUE(loop_until([&] { return exit_questions(prompts) > 0; }));
    presser.stop();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(overlay_stayed);
    EXPECT_TRUE(asked_after_the_work);
    EXPECT_EQ(exit_questions(prompts), 1);
    EXPECT_FALSE(close_kept()) << "a second question would follow";
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(win->conflict_check_timer->isActive());

    prompts.answer(QStringLiteral("Evet"));
    testsupport::press_window_close(*win);
    EXPECT_EQ(exit_questions(prompts), 2);
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(win->datetime_timer->isActive());
    win.reset();
  }
}

// The save dialog from the script, every box a real modal window as the user meets it.
class RealBoxes : public ScriptedPrompts {
 public:
  int message(const prompts::Message& message) override {
    titles << message.title;
    if (on_box) on_box(message);
    return real_.message(message);
  }
  QStringList titles;
  std::function<void(const prompts::Message&)> on_box;

 private:
  QtPrompts real_;
};

// Presses the first button of the next box once Qt has handled what the window system queued
// while the box was up.
std::shared_ptr<QString> press_after_queued_input(const QString& button_text = QString()) {
  return testsupport::on_next_modal([button_text](QWidget* modal) {
    testsupport::handle_window_system_events();
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_TRUE(box);
    for (QAbstractButton* button : box->buttons())
      if (button_text.isEmpty() || button->text() == button_text) return button->click();
    FAIL() << "no button " << button_text.toStdString();
  });
}

// Alt+F4 pressed while a report is written lands, as Qt handles it, while the export's box is up:
// the window is covered by it. The close is kept and asked once the export has ended.
TEST_F(WindowClose, APressDuringAReportExportIsAskedOnceTheExportHasEnded) {
  win = open_window();
  win->show();
  ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
  ASSERT_TRUE(loop_until([&] { return !win->_startup_phase; }));
  ASSERT_TRUE(win->report_manager);
  // A report rather than the heading the list opens on, which is not exported.
  win->report_type_combo->setCurrentIndex(2);
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("rapor.xlsx"));

  RealBoxes prompts;
  prompts.answer(file);
  prompts.on_call = [&](const PromptCall& call) {
    if (call.kind == PromptCall::Kind::SaveFile) testsupport::queue_window_close(*win);
  };
  bool export_ended = false, asked_after_the_export = false;
  prompts.on_box = [&](const prompts::Message& message) {
    if (message.title == kExitTitle) asked_after_the_export = export_ended;
  };
  const auto export_box = press_after_queued_input();
  win->report_manager->_export_report(QStringLiteral("excel"));
  export_ended = true;
  ASSERT_TRUE(QFile::exists(file));
  ASSERT_EQ(prompts.titles.size(), 1) << prompts.titles.join('|').toStdString();
  EXPECT_FALSE(export_box->isEmpty());

  const auto question = press_after_queued_input(QStringLiteral("Hayır"));
  ASSERT_TRUE(loop_until([&] { return prompts.titles.size() > 1; }));
  ASSERT_TRUE(loop_until([&] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(prompts.titles.last(), kExitTitle);
  EXPECT_EQ(*question, kExitText);
  EXPECT_TRUE(asked_after_the_export);
  EXPECT_EQ(prompts.titles.size(), 2);
  EXPECT_FALSE(close_kept());
  EXPECT_TRUE(win->isVisible());
}

// The program's own profile loop and window: presses on the window and on the start-up splash while
// the window opens give one question after its start-up; "Evet" ends the program with 0.
TEST_F(WindowClose, EvetToAPressDuringTheStartUpEndsTheProgramWithZero) {
  using namespace ui::startup;
  int profile_dialogs = 0;
  StartupSteps steps = one_profile_steps(profile_dialogs);

  ScriptedPrompts prompts;
  QPointer<ZivazezEdovaRaz> seen;
  bool splash_pressed = false, splash_stayed = false, asked_after_the_start_up = false;
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    if (seen) return;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<ZivazezEdovaRaz*>(top); window && window->isVisible()) seen = window;
    if (!seen) return;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* splash = qobject_cast<StartupSplash*>(top); splash && splash->isVisible()) {
        testsupport::press_window_close(*splash);
        splash_pressed = true;
        splash_stayed = splash->isVisible();
      }
    for (int i = 0; i < 3; ++i) testsupport::press_window_close(*seen);
  });
  presser.start(0);
  prompts.on_call = [&](const PromptCall& call) {
    if (call.title != kExitTitle) return;
    asked_after_the_start_up = seen && !seen->_startup_phase;
    prompts.answer(QStringLiteral("Evet"));
  };
  testsupport::LogLines log;

  const int status = run_startup(*static_cast<QApplication*>(QCoreApplication::instance()), steps);
  presser.stop();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(profile_dialogs, 1);
  EXPECT_EQ(exit_questions(prompts), 1);
  EXPECT_TRUE(asked_after_the_start_up);
  EXPECT_TRUE(splash_pressed);
  EXPECT_TRUE(splash_stayed);
  EXPECT_EQ(log.count_containing("INFO - Application closing gracefully."), 1) << log.lines().join('\n').toStdString();
}

// A rates source on loopback that takes every connection and its request and then sends nothing,
// noting when the client hangs up.
class SilentSource {
 public:
  SilentSource() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no loopback listener");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentSource() {
    stopping_.store(true);
    thread_.join();
    ::close(listener_);
  }
  QByteArray url(const char* path) const { return "http://127.0.0.1:" + QByteArray::number(port_) + path; }

  std::atomic<int> requests{0};
  std::atomic<int> hung_up{0};

 private:
  void serve() {
    std::vector<pollfd> watched{{listener_, POLLIN, 0}};
    while (!stopping_.load()) {
      if (::poll(watched.data(), watched.size(), 20) <= 0) continue;
      if (watched[0].revents & POLLIN) {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) watched.push_back({client, POLLIN, 0});
      }
      for (std::size_t i = 1; i < watched.size(); ++i) {
        if (watched[i].fd < 0 || !(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        if (::recv(watched[i].fd, buffer, sizeof(buffer), 0) > 0) {
          ++requests;
          continue;
        }
        ::close(watched[i].fd);
        watched[i].fd = -1;
        ++hung_up;
      }
    }
    for (std::size_t i = 1; i < watched.size(); ++i)
      if (watched[i].fd >= 0) ::close(watched[i].fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The program's own way out while its rates fetch waits on a source that never answers: the
// process is done within moments of "Evet", the request abandoned rather than left running, and
// the rates the program had on disk stay byte for byte.
TEST_F(WindowClose, ARatesFetchInFlightDoesNotHoldUpTheExit) {
  using namespace ui::startup;
  SilentSource source;
  qputenv("RIDODA_RATES_URL", source.url("/kurlar.json"));
  qputenv("RIDODA_RATES_FALLBACK_URL", source.url("/today.json"));
  const QString cache_file = core::get_app_data_directory() + QStringLiteral("/rates_cache.json");
  const QByteArray cached = QByteArrayLiteral("{\n    \"USD\": {\n        \"Alış\": \"32,10\",\n        \"Satış\": \"32,40\"\n    }\n}");
  {
    QFile file(cache_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(cached), cached.size());
  }

  int profile_dialogs = 0;
  StartupSteps steps = one_profile_steps(profile_dialogs);

  ScriptedPrompts prompts;
  prompts.answer(QStringLiteral("Evet"));
  QPointer<ZivazezEdovaRaz> seen;
  std::chrono::steady_clock::time_point pressed_at;
  QTimer presser;
  QObject::connect(&presser, &QTimer::timeout, [&] {
    if (!seen)
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ZivazezEdovaRaz*>(top); window && window->isVisible()) seen = window;
    // Pressed once the window's first rates fetch has its request out and waits for an answer.
    if (!seen || seen->_startup_phase || source.requests.load() == 0) return;
    presser.stop();
    pressed_at = std::chrono::steady_clock::now();
    testsupport::press_window_close(*seen);
  });
  presser.start(10);

  testsupport::LogLines log;
  const int status = run_startup(*static_cast<QApplication*>(QCoreApplication::instance()), steps);
  const auto took = std::chrono::steady_clock::now() - pressed_at;
  ASSERT_EQ(exit_questions(prompts), 1);
  EXPECT_EQ(status, 0);
  RecordProperty("exit_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  // The way out did not wait for the source's time-out: the request was given up (the whole
  // fetch's limit comes after the source's, so only the exit can have given it up), and the
  // fallback, which would have failed with a line of its own, was never asked.
  const QString source_error = QStringLiteral("Kur kaynagi hatasi (") + source.url("/kurlar.json") + QStringLiteral("): ");
  EXPECT_EQ(log.count_containing(source_error + QStringLiteral("İstek yarıda bırakıldı.")), 1) << log.lines().join('\n').toStdString();
  EXPECT_EQ(log.count_containing(QStringLiteral("Kur kaynagi hatasi (")), 1);
  // Nothing is left asking: every request the source took was hung up before the way out ended.
  EXPECT_EQ(source.hung_up.load(), source.requests.load());
  QFile file(cache_file);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), cached);
}

// What the busy windows do with a close they did not ask for, and with their owner's own close.
TEST(BusyWindowCloses, TheWindowSystemsCloseAndEscapeArePassedOnTheOwnersCloseCloses) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<PassiveDialog>()> make;
  };
  const Case cases[] = {
      {"busy dialog", [] { return std::make_unique<LoadingDialog>(); }},
      {"start-up splash", [] { return std::make_unique<StartupSplash>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<PassiveDialog> dialog = c.make();
    QSignalSpy passed_on(dialog.get(), &PassiveDialog::close_requested);
    dialog->show();
    testsupport::press_window_close(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(passed_on.count(), 1);
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(passed_on.count(), 1);
  }
}

}  // namespace
