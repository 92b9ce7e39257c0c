#pragma once

// A signed-in window with the cloud stand-in on loopback, scripted prompts, and readers of what
// reached the devices and scanner endpoints.

#include "cloud_standin/standin_server.h"
#include "core/account/tenant_manager.h"
#include "modules/devices/cloud_call.h"
#include "support/scripted_prompts.h"
#include "support/standin_session.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace devicetest {

class DeviceTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    standin.start();
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(standin.base_url()));
    // A staff window: no settings tab, so no device list of its own fills itself meanwhile.
    window = open_window(employee_user(QStringLiteral("Kasa"), {}));
    testsupport::sign_in_to_standin(standin, tenant);
  }
  void TearDown() override {
    // Later windows of this process must not find a signed-in account.
    tenant.clear_account_record();
    window.reset();
    standin.stop();
    WindowTest::TearDown();
  }

  // Requests that reached one endpoint ("/api/devices/list.php"), or every device and scanner one.
  int requests(const std::string& path = {}) const {
    int count = 0;
    for (const auto& seen : standin.received(path))
      if (!path.empty() || seen.path.rfind("/api/devices/", 0) == 0 || seen.path.rfind("/api/scanner/", 0) == 0)
        ++count;
    return count;
  }
  // Waits until no devices request of `owner` (default: the window and its dialogs) is running,
  // so every answer has been handled.
  bool settle(const QObject* owner = nullptr) const {
    const QObject* root = owner ? owner : &testsupport::part<QMainWindow>(*window);
    return QTest::qWaitFor(
        [root] {
          for (const devices::CloudCall* call : root->findChildren<devices::CloudCall*>())
            if (call->busy()) return false;
          return true;
        },
        60000);
  }
  QStringList message_texts() const {
    QStringList out;
    for (const auto& call : prompts.calls()) out << call.title + QStringLiteral(" / ") + call.text;
    return out;
  }
  static cloud_standin::CannedReply canned(int status, const std::string& body) {
    return cloud_standin::CannedReply{status, {{"Content-Type", "application/json"}}, body, {}};
  }

  cloud_standin::CloudStandin standin{cloud_standin::StandinSettings{}};
  core::TenantManager tenant;
  testsupport::ScriptedPrompts prompts;
  testsupport::OwnedWindow window;
};

}  // namespace devicetest
