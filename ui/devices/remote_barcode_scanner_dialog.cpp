#include "ui/devices/remote_barcode_scanner_dialog.h"

#include "core/account/tenant_manager.h"
#include "modules/devices/cloud_call.h"
#include "modules/devices/devices_api.h"
#include "modules/prompts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kListSeconds = 5;
constexpr int kRequestSeconds = 5;
constexpr int kScannerPollSeconds = 3;

}  // namespace

RemoteBarcodeScannerDialog::RemoteBarcodeScannerDialog(QWidget* parent)
    : stock::RemoteScanDialog(parent), tenant(std::make_unique<core::TenantManager>()) {
  setWindowTitle(QStringLiteral("📱 Telefondan Barkod Okut"));
  setFixedSize(350, 400);
  api_token = devices::usable_api_token(*tenant);

  layout = new QVBoxLayout(this);
  info_label = new QLabel(QStringLiteral("Lütfen okuma yapacağınız cihazı seçin:"), this);
  info_label->setWordWrap(true);
  layout->addWidget(info_label);
  device_list = new QListWidget(this);
  layout->addWidget(device_list);
  auto* buttons = new QHBoxLayout();
  cancel_btn = new QPushButton(QStringLiteral("İptal"), this);
  send_btn = new QPushButton(QStringLiteral("Bu Cihaza İstek Gönder"), this);
  send_btn->setObjectName(QStringLiteral("primaryButton"));
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  connect(send_btn, &QPushButton::clicked, this, &RemoteBarcodeScannerDialog::send_scan_request);
  buttons->addWidget(cancel_btn);
  buttons->addWidget(send_btn);
  layout->addLayout(buttons);

  poll_timer = new QTimer(this);
  connect(poll_timer, &QTimer::timeout, this, &RemoteBarcodeScannerDialog::poll_result);
  list_call = new devices::CloudCall(this);
  connect(list_call, &devices::CloudCall::finished, this, &RemoteBarcodeScannerDialog::_show_devices);
  request_call = new devices::CloudCall(this);
  connect(request_call, &devices::CloudCall::finished, this, &RemoteBarcodeScannerDialog::_read_request);
  poll_call = new devices::CloudCall(this);
  connect(poll_call, &devices::CloudCall::finished, this, &RemoteBarcodeScannerDialog::_read_poll);

  fetch_devices();
}

RemoteBarcodeScannerDialog::~RemoteBarcodeScannerDialog() = default;

void RemoteBarcodeScannerDialog::done(int result) {
  poll_timer->stop();
  for (devices::CloudCall* call : {list_call, request_call, poll_call}) call->abandon();
  stock::RemoteScanDialog::done(result);
}

void RemoteBarcodeScannerDialog::closeEvent(QCloseEvent* event) {
  poll_timer->stop();
  stock::RemoteScanDialog::closeEvent(event);
}

void RemoteBarcodeScannerDialog::fetch_devices() {
  // Nothing to send to until the list is there.
  send_btn->setEnabled(false);
  if (!api_token) {
    info_label->setText(devices::kMissingTokenText);
    return;
  }
  list_call->start([url = devices::devices_base_url() + QStringLiteral("/list.php"),
                    options = devices::http::request_options(devices::bearer_headers(*api_token), kListSeconds)](
                       const devices::Abandoned& abandoned) {
    return devices::reply_object(devices::send_get(url, options, abandoned));
  });
}

void RemoteBarcodeScannerDialog::_show_devices(const devices::CallOutcome& outcome) {
  try {
    if (!outcome.ok) throw devices::DeviceApiError(outcome.failure);
    const devices::Json& data = outcome.reply;
    if (devices::member_is(data, "status", "ok") && !devices::member_empty(data, "devices")) {
      const devices::Json& list = data["devices"];
      if (!list.is_array()) throw devices::DeviceApiError(QStringLiteral("Cihaz listesi okunamadı."));
      for (const devices::Json& device : list) {
        if (!devices::is_scanner_device(device)) continue;
        auto* item = new QListWidgetItem(devices::scanner_device_row_text(device));
        item->setData(Qt::UserRole, devices::id_as_item_data(device));
        device_list->addItem(item);
      }
    }
    if (device_list->count() == 0) {
      info_label->setText(QStringLiteral("Aktif bağlı bir telefon/web cihazı bulunamadı. Lütfen Ayarlar > Cihaz "
                                         "Yönetimi'nden cihaz bağlayın."));
    } else {
      device_list->setCurrentRow(0);
      send_btn->setEnabled(true);
    }
  } catch (const std::exception& error) {
    qCWarning(lc_devices).noquote() << "Scanner devices not listed: " + devices::failure_text(error);
    info_label->setText(QStringLiteral("Cihazlar alınırken ağ hatası oluştu."));
  }
}

void RemoteBarcodeScannerDialog::send_scan_request() {
  const QListWidgetItem* item = device_list->currentItem();
  if (!item || !api_token) return;
  if (!request_call->start([url = devices::scanner_base_url() + QStringLiteral("/request.php"),
                            body = devices::Json{{"device_id", devices::id_from_item_data(item->data(Qt::UserRole))}},
                            options = devices::http::request_options(devices::bearer_headers(*api_token),
                                                                     kRequestSeconds)](const devices::Abandoned&) {
        // Not dropped half-way: the phone may already have been asked.
        return devices::reply_object(devices::send_post(url, body, options));
      }))
    return;
  send_btn->setEnabled(false);
}

void RemoteBarcodeScannerDialog::_read_request(const devices::CallOutcome& outcome) {
  send_btn->setEnabled(true);
  if (!outcome.ok) {
    prompts::critical(this, QStringLiteral("Ağ Hatası"), QStringLiteral("Sunucuya ulaşılamadı: ") + outcome.failure);
    return;
  }
  const devices::Json& data = outcome.reply;
  if (!devices::member_is(data, "status", "ok")) {
    prompts::warning(this, QStringLiteral("Hata"), devices::message_or(data, QStringLiteral("İstek gönderilemedi.")));
    return;
  }
  request_id = data.contains("request_id") ? data["request_id"] : devices::Json();
  device_list->hide();
  send_btn->hide();
  info_label->setText(QStringLiteral("⏳ <b>Telefondan barkod okutulması bekleniyor...</b>\n\n(Telefonda kamera "
                                     "otomatik açılacaktır. Lütfen barkodu okutun.)"));
  info_label->setAlignment(Qt::AlignCenter);
  poll_timer->start(kPollMs);
}

void RemoteBarcodeScannerDialog::poll_result() {
  if (request_id.is_null() || (request_id.is_string() && request_id.get_ref<const std::string&>().empty())) return;
  poll_call->start([url = devices::scanner_base_url() + QStringLiteral("/poll.php"),
                    body = devices::Json{{"request_id", request_id}},
                    options = devices::http::request_options(devices::bearer_headers(*api_token), kScannerPollSeconds)](
                       const devices::Abandoned& abandoned) {
    return devices::reply_object(devices::send_post(url, body, options, abandoned));
  });
}

void RemoteBarcodeScannerDialog::_read_poll(const devices::CallOutcome& outcome) {
  // A failed poll is followed by the next tick.
  if (!outcome.ok) return;
  const devices::Json& data = outcome.reply;
  if (devices::member_is(data, "scan_status", "completed")) {
    poll_timer->stop();
    scanned_barcode = data.contains("barcode") && !data["barcode"].is_null() ? devices::text_member(data, "barcode")
                                                                             : QString();
    accept();
  } else if (devices::member_is(data, "scan_status", "cancelled")) {
    poll_timer->stop();
    prompts::warning(this, QStringLiteral("İptal Edildi"),
                     QStringLiteral("Telefondan okuma işlemi iptal edildi veya zaman aşımına uğradı."));
    reject();
  }
}
