#include "ui/devices/device_management_dialog.h"

#include "core/account/tenant_manager.h"
#include "modules/devices/cloud_call.h"
#include "modules/devices/devices_api.h"
#include "modules/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DeviceManagementDialog::DeviceManagementDialog(core::TenantManager* tenant_manager, QWidget* parent)
    : QDialog(parent),
      tenant_manager(tenant_manager),
      api_token(tenant_manager ? devices::usable_api_token(*tenant_manager) : std::nullopt),
      base_url(devices::devices_base_url()) {
  setWindowTitle(QStringLiteral("Bağlı Web Cihazları"));
  setMinimumSize(520, 420);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  auto* intro = new QLabel(QStringLiteral("Bu kullanıcıya ait web cihazlarını buradan silebilirsiniz."), this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  list_widget = new QListWidget(this);
  layout->addWidget(list_widget);
  auto* buttons = new QHBoxLayout();
  refresh_btn = new QPushButton(QStringLiteral("Yenile"), this);
  delete_btn = new QPushButton(QStringLiteral("Seçili Cihazı Sil"), this);
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  delete_btn->setEnabled(false);
  buttons->addWidget(refresh_btn);
  buttons->addStretch();
  buttons->addWidget(delete_btn);
  layout->addLayout(buttons);

  connect(list_widget, &QListWidget::currentRowChanged, this, &DeviceManagementDialog::_on_row_changed);
  connect(refresh_btn, &QPushButton::clicked, this, &DeviceManagementDialog::load_devices);
  connect(delete_btn, &QPushButton::clicked, this, &DeviceManagementDialog::delete_selected_device);
  list_call = new devices::CloudCall(this);
  connect(list_call, &devices::CloudCall::finished, this, &DeviceManagementDialog::_show_devices);
  remove_call = new devices::CloudCall(this);
  connect(remove_call, &devices::CloudCall::finished, this, &DeviceManagementDialog::_show_removal);

  load_devices();
}

QMap<QString, QString> DeviceManagementDialog::_auth_headers() const {
  return devices::bearer_headers(api_token.value_or(QString()));
}

void DeviceManagementDialog::_on_row_changed(int row) { delete_btn->setEnabled(row >= 0); }

void DeviceManagementDialog::load_devices() {
  if (list_call->busy()) return;
  if (!api_token) {
    _show_devices(devices::CallOutcome::failed(devices::kMissingTokenText));
    return;
  }
  refresh_btn->setEnabled(false);
  list_call->start([context = devices::DeviceApiContext{base_url, _auth_headers()}](const devices::Abandoned& abandoned) {
    return devices::fetch_account_devices(context, abandoned);
  });
}

void DeviceManagementDialog::_show_devices(const devices::CallOutcome& outcome) {
  refresh_btn->setEnabled(true);
  list_widget->clear();
  devices = nlohmann::ordered_json::array();
  try {
    if (!outcome.ok) throw devices::DeviceApiError(outcome.failure);
    devices = outcome.reply;
    if (devices.empty()) {
      list_widget->addItem(QStringLiteral("Kayıtlı web cihazı bulunamadı."));
      list_widget->setEnabled(false);
      delete_btn->setEnabled(false);
      return;
    }
    list_widget->setEnabled(true);
    for (const nlohmann::ordered_json& device : devices) {
      if (!device.is_object()) throw devices::DeviceApiError(QStringLiteral("Cihaz kaydı okunamadı."));
      const qint64 id = devices::whole_member(device, "id");
      auto* item = new QListWidgetItem(devices::managed_device_row_text(device));
      item->setData(Qt::UserRole, id);
      list_widget->addItem(item);
    }
    if (list_widget->count() > 0) list_widget->setCurrentRow(0);
  } catch (const std::exception& error) {
    list_widget->setEnabled(false);
    delete_btn->setEnabled(false);
    prompts::critical(this, QStringLiteral("Hata"),
                      QStringLiteral("Cihaz listesi alınamadı:\n") + devices::failure_text(error));
  }
}

void DeviceManagementDialog::delete_selected_device() {
  const QListWidgetItem* item = list_widget->currentItem();
  if (!item || remove_call->busy()) return;
  const qint64 device_id = item->data(Qt::UserRole).toLongLong();
  if (device_id <= 0) return;
  if (!prompts::confirm(this, QStringLiteral("Cihazı Sil"),
                        QStringLiteral("Seçili cihaz engellenecek ve bu cihazdaki web oturumları sonlanacaktır.\n"
                                       "Devam etmek istiyor musunuz?"),
                        QStringLiteral("Evet"), QStringLiteral("Hayır")))
    return;
  if (!api_token) {
    _show_removal(devices::CallOutcome::failed(devices::kMissingTokenText));
    return;
  }
  // Not dropped half-way: the service may already have removed the device.
  remove_call->start([context = devices::DeviceApiContext{base_url, _auth_headers()}, device_id](const devices::Abandoned&) {
    devices::remove_linked_device(context, device_id);
    return devices::Json();
  });
}

void DeviceManagementDialog::_show_removal(const devices::CallOutcome& outcome) {
  if (!outcome.ok) {
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Cihaz silinemedi:\n") + outcome.failure);
    return;
  }
  prompts::information(this, QStringLiteral("Başarılı"), QStringLiteral("Cihaz silindi."));
  load_devices();
}
