#pragma once

// The phone side of a remote scan, played against the cloud stand-in: a linked phone, and the
// answer to the next scanner dialog that opens.

#include "cloud_standin/standin_server.h"
#include "core/account/tenant_manager.h"
#include "support/standin_session.h"
#include "support/window_fixture.h"
#include "ui/devices/remote_barcode_scanner_dialog.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace devicetest {

// Signs the demo account in and links one phone to it.
inline void link_phone(cloud_standin::CloudStandin& cloud) {
  testsupport::sign_in_to_standin(cloud, core::TenantManager());
  cloud.add_device(nlohmann::ordered_json{{"device_type", "web"}, {"device_name", "Tezgah Telefonu"}});
}

// When the scanner dialog opens: with a code, asks the phone and lets it answer with the code
// (the dialog takes it at its next poll); without one, presses "İptal".
inline void answer_next_scan(cloud_standin::CloudStandin& cloud, const QString& code) {
  testsupport::on_next_modal([&cloud, code](QWidget* modal) {
    auto* scanner = qobject_cast<RemoteBarcodeScannerDialog*>(modal);
    if (!scanner) {
      ADD_FAILURE() << "expected the scanner, got " << modal->windowTitle().toStdString();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      return;
    }
    if (code.isEmpty()) {
      scanner->cancel_btn->click();
      return;
    }
    // The device list and the request's answer each arrive on the dialog's own time.
    if (!QTest::qWaitFor([scanner] { return scanner->send_btn->isEnabled(); }, 60000)) {
      ADD_FAILURE() << "the scanner listed no phone";
      scanner->reject();
      return;
    }
    scanner->send_btn->click();
    if (!QTest::qWaitFor([scanner] { return scanner->poll_timer->isActive(); }, 60000)) {
      ADD_FAILURE() << "the scan request was not accepted";
      scanner->reject();
      return;
    }
    EXPECT_TRUE(cloud.complete_scan(cloud.pending_scan_request(), code.toStdString()));
  });
}

}  // namespace devicetest
