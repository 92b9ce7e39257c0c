#include "ui/devices/linked_device_list.h"

#include "modules/devices/cloud_call.h"
#include "modules/devices/devices_api.h"
#include "modules/prompts.h"
#include "ui/devices/devices_screen.h"
#include "ui/devices/devices_widgets.h"
#include "ui/context/app_services.h"

#include <QListWidget>
#include <QPushButton>

#include <exception>
#include <optional>
#include <utility>

namespace {

const QString kManagementTitle = QStringLiteral("Cihaz Yönetimi");
const QString kListFailed = QStringLiteral("Cihazlar alınamadı:");

}  // namespace

LinkedDeviceList& LinkedDeviceList::of(DevicesScreen& screen, QListWidget& list) {
  if (auto* existing = list.findChild<LinkedDeviceList*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
  return *new LinkedDeviceList(screen, list);
}

LinkedDeviceList::LinkedDeviceList(DevicesScreen& screen, QListWidget& list)
    : QObject(&list),
      list_call(new devices::CloudCall(this)),
      remove_call(new devices::CloudCall(this)),
      screen_(screen),
      list_(list) {
  connect(list_call, &devices::CloudCall::finished, this, [this](const devices::CallOutcome& outcome) {
    const std::optional<bool> follow = std::exchange(follow_asked_, std::nullopt);
    show_devices(outcome, running_asked_);
    if (follow) refresh(*follow);
  });
  connect(remove_call, &devices::CloudCall::finished, this, &LinkedDeviceList::show_removal);
}

void LinkedDeviceList::refresh(bool user_asked) {
  if (list_call->busy()) {
    follow_asked_ = follow_asked_.value_or(false) || user_asked;
    return;
  }
  devices::DeviceApiContext context;
  try {
    context = screen_._device_api_context();
  } catch (const std::exception& error) {
    show_devices(devices::CallOutcome::failed(devices::failure_text(error)), user_asked);
    return;
  }
  running_asked_ = user_asked;
  set_refresh_enabled(false);
  list_call->start([context](const devices::Abandoned& abandoned) {
    devices::Json found = devices::Json::array();
    for (devices::Json& device : devices::fetch_linked_web_devices(context, abandoned)) found.push_back(std::move(device));
    return found;
  });
}

void LinkedDeviceList::show_devices(const devices::CallOutcome& outcome, bool user_asked) {
  set_refresh_enabled(true);
  QPushButton* delete_btn = screen_.devices_widgets.device_delete_btn;
  const auto disable = [&] {
    list_.setEnabled(false);
    if (delete_btn) delete_btn->setEnabled(false);
  };
  const auto fail = [&](const QString& text) {
    disable();
    if (user_asked) {
      prompts::warning(screen_.app.dialog_parent(), kManagementTitle, kListFailed + QLatin1Char('\n') + text);
      return;
    }
    qCWarning(lc_devices).noquote() << "Linked devices not listed: " + text;
    list_.addItem(kListFailed + QLatin1Char(' ') + text);
  };
  list_.clear();
  if (!outcome.ok) {
    fail(outcome.failure);
    return;
  }
  try {
    if (outcome.reply.empty()) {
      list_.addItem(QStringLiteral("Aktif bağlı cihaz bulunamadı."));
      disable();
      return;
    }
    list_.setEnabled(true);
    for (const devices::Json& device : outcome.reply) {
      const qint64 id = devices::whole_member(device, "id");
      auto* item = new QListWidgetItem(devices::linked_device_row_text(device));
      item->setData(Qt::UserRole, id);
      list_.addItem(item);
    }
    if (list_.count() > 0) list_.setCurrentRow(0);
  } catch (const std::exception& error) {
    fail(devices::failure_text(error));
  }
}

void LinkedDeviceList::remove(qint64 device_id) {
  if (remove_call->busy()) return;
  devices::DeviceApiContext context;
  try {
    context = screen_._device_api_context();
  } catch (const std::exception& error) {
    show_removal(devices::CallOutcome::failed(devices::failure_text(error)));
    return;
  }
  // Not abandoned half-way: the service may already have removed the device.
  remove_call->start([context, device_id](const devices::Abandoned&) {
    devices::remove_linked_device(context, device_id);
    return devices::Json();
  });
}

void LinkedDeviceList::show_removal(const devices::CallOutcome& outcome) {
  if (!outcome.ok) {
    prompts::warning(screen_.app.dialog_parent(), kManagementTitle,
                     QStringLiteral("Cihaz silinemedi:\n") + outcome.failure);
    return;
  }
  prompts::information(screen_.app.dialog_parent(), QStringLiteral("Başarılı"), QStringLiteral("Cihaz silindi."));
  refresh(true);
}

void LinkedDeviceList::set_refresh_enabled(bool enabled) {
  if (screen_.devices_widgets.device_refresh_btn) screen_.devices_widgets.device_refresh_btn->setEnabled(enabled);
}
