#include "ui/devices/device_pairing_dialog.h"

#include "core/account/tenant_manager.h"
#include "modules/devices/cloud_call.h"
#include "modules/devices/devices_api.h"
#include "modules/devices/qr_code.h"
#include "modules/prompts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kCreateSeconds = 10;
constexpr int kCreateMacSeconds = 20;
constexpr int kPollSeconds = 5;
constexpr int kPollMacSeconds = 15;

const QString kConnectionFailed = QStringLiteral("Sunucuya ulaşılamadı:\n");

}  // namespace

DevicePairingDialog::DevicePairingDialog(core::TenantManager* tenant_manager, QWidget* parent)
    : QDialog(parent),
      tenant_manager(tenant_manager),
      api_token(tenant_manager ? devices::usable_api_token(*tenant_manager) : std::nullopt),
      base_url(devices::devices_base_url()) {
  setWindowTitle(QStringLiteral("Yeni Web Cihazı Bağla"));
  setFixedSize(420, 620);
  setStyleSheet(QStringLiteral("background-color: #f5f5f5; color: #333;"));

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  layout->setContentsMargins(14, 14, 14, 14);

  info_label = new QLabel(
      QStringLiteral("<b>Telefon kamerasından QR Kodu okutun</b><br>veya aşağıdaki PIN kodunu girin."), this);
  info_label->setAlignment(Qt::AlignCenter);
  info_label->setWordWrap(true);
  info_label->setStyleSheet(QStringLiteral("font-size: 14px;"));
  layout->addWidget(info_label);

  qr_label = new QLabel(QStringLiteral("Yükleniyor..."), this);
  qr_label->setAlignment(Qt::AlignCenter);
  qr_label->setFixedSize(360, 360);
  qr_label->setStyleSheet(QStringLiteral("background-color: white; border-radius: 10px; padding: 8px;"));
  layout->addWidget(qr_label);

  pin_label = new QLabel(QStringLiteral("PIN: ..."), this);
  // The PIN comes from the service: shown as text, never as markup.
  pin_label->setTextFormat(Qt::PlainText);
  pin_label->setAlignment(Qt::AlignCenter);
  pin_label->setStyleSheet(
      QStringLiteral("font-size: 28px; font-weight: bold; letter-spacing: 5px; color: #285430;"));
  layout->addWidget(pin_label);

  cancel_btn = new QPushButton(QStringLiteral("İptal Et"), this);
  cancel_btn->setStyleSheet(QStringLiteral(
      "background-color: #D32F2F; color: white; padding: 10px; font-weight: bold; border-radius: 5px;"));
  connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(cancel_btn);

  poll_timer = new QTimer(this);
  connect(poll_timer, &QTimer::timeout, this, &DevicePairingDialog::check_status);
  create_call = new devices::CloudCall(this);
  connect(create_call, &devices::CloudCall::finished, this, &DevicePairingDialog::_show_code);
  poll_call = new devices::CloudCall(this);
  connect(poll_call, &devices::CloudCall::finished, this, &DevicePairingDialog::_read_status);

  generate_qr();
}

int DevicePairingDialog::exec() {
  if (ended_while_building_) {
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return QDialog::exec();
}

void DevicePairingDialog::done(int result) {
  poll_timer->stop();
  create_call->abandon();
  poll_call->abandon();
  QDialog::done(result);
}

void DevicePairingDialog::closeEvent(QCloseEvent* event) {
  poll_timer->stop();
  QDialog::closeEvent(event);
}

void DevicePairingDialog::_end_while_building() {
  ended_while_building_ = true;
  done(QDialog::Rejected);
}

void DevicePairingDialog::generate_qr() {
  // The QR encoder is linked in, so it is always there; without a token nothing is asked.
  if (!api_token) {
    prompts::critical(this, QStringLiteral("Bağlantı Hatası"), kConnectionFailed + devices::kMissingTokenText);
    _end_while_building();
    return;
  }
  create_call->start([url = base_url + QStringLiteral("/generate_qr.php"),
                      options = devices::pairing_request_options(*api_token, kCreateSeconds, kCreateMacSeconds)](
                         const devices::Abandoned& abandoned) {
    const devices::http::HttpResponse resp = devices::send_post(url, nullptr, options, abandoned);
    devices::Json data = devices::reply_object(resp);
    if (resp.status >= 400)
      throw devices::DeviceApiError(
          devices::_extract_api_error_message(resp, QStringLiteral("Web cihaz ekleme kodu alınamadı.")));
    return data;
  });
}

void DevicePairingDialog::_show_code(const devices::CallOutcome& outcome) {
  try {
    if (!outcome.ok) throw devices::DeviceApiError(outcome.failure);
    const devices::Json& data = outcome.reply;
    if (!devices::member_is(data, "status", "ok")) {
      prompts::critical(this, QStringLiteral("Hata"), devices::message_or(data, QStringLiteral("Sunucu hatası.")));
      _end_while_building();
      return;
    }
    for (const char* key : {"pairing_token", "pin_code"})
      if (!data.contains(key) || data[key].is_null())
        throw devices::DeviceApiError(QStringLiteral("Sunucunun yanıtında eşleştirme kodu yok."));
    pairing_token = devices::text_member(data, "pairing_token");
    pin_label->setText(devices::format_pin(devices::text_member(data, "pin_code")));
    _qr_pixmap = QPixmap::fromImage(devices::encode_qr_code(pairing_token));
    qr_label->setPixmap(_qr_pixmap->scaled(qr_label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    poll_timer->start(kPollMs);
  } catch (const std::exception& error) {
    prompts::critical(this, QStringLiteral("Bağlantı Hatası"), kConnectionFailed + devices::failure_text(error));
    _end_while_building();
  }
}

void DevicePairingDialog::check_status() {
  if (!api_token || pairing_token.isEmpty()) return;
  poll_call->start([url = base_url + QStringLiteral("/check_qr_status.php"),
                    body = devices::Json{{"pairing_token", pairing_token.toStdString()}},
                    options = devices::pairing_request_options(*api_token, kPollSeconds, kPollMacSeconds)](
                       const devices::Abandoned& abandoned) {
    const devices::http::HttpResponse resp = devices::send_post(url, body, options, abandoned);
    return resp.status == 200 ? devices::reply_value(resp) : devices::Json();
  });
}

void DevicePairingDialog::_read_status(const devices::CallOutcome& outcome) {
  // A failed poll is followed by the next tick.
  if (!outcome.ok) return;
  if (devices::member_is(outcome.reply, "pairing_status", "paired")) {
    poll_timer->stop();
    accept();
  } else if (devices::member_is(outcome.reply, "pairing_status", "expired")) {
    poll_timer->stop();
    prompts::warning(this, QStringLiteral("Süre Doldu"),
                     QStringLiteral("Güvenlik nedeniyle kodun süresi doldu. Lütfen tekrar deneyin."));
    reject();
  }
}
