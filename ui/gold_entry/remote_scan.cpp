/*
 * Creates the phone scanner dialog and tests whether the cloud service answers, turning a failed
 * request into false.
 */
#include "ui/gold_entry/remote_scan.h"

#include "core/account/tenant_manager.h"
#include "core/http_client.h"
#include "ui/devices/remote_barcode_scanner_dialog.h"
#include "ui/gold_entry/gold_entry_logging.h"

#include <QUrl>

namespace stock {

std::unique_ptr<RemoteScanDialog> make_remote_barcode_scanner(QWidget* parent) {
  return std::make_unique<RemoteBarcodeScannerDialog>(parent);
}

bool cloud_service_reachable() {
  try {
    namespace http = core::http_client;
    http::RequestOptions options = http::request_options({}, 2);
    // Caps the reply at 1 << 20, that is 1,048,576, as its content is not used.
    options.max_body = 1 << 20;
    // The result is dropped: returning without an exception is the whole answer.
    http::get(QUrl(core::cloud_base_url()), options);
    return true;
  } catch (const std::exception& error) {
    qCInfo(lc_gold_entry).noquote() << "Bulut hizmetine ulaşılamadı: " + QString::fromUtf8(error.what());
    return false;
  }
}

}  // namespace stock
