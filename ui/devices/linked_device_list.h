#pragma once

// The settings page's list of linked web devices, filled and emptied through the service on the
// devices' worker pool. Lives as a child of the list widget, so a page that goes takes its
// requests' outcomes with it. A fill the user asked for reports a failure in a box; the page's own
// first fill shows it in the list and the log, never as a box over a window that just opened.

#include <QObject>

#include <optional>

class DevicesScreen;
class QListWidget;

namespace devices {
class CloudCall;
struct CallOutcome;
}  // namespace devices

class LinkedDeviceList : public QObject {
  Q_OBJECT

 public:
  // The one of `list`, made on first use.
  static LinkedDeviceList& of(DevicesScreen& screen, QListWidget& list);

  // A fill asked while one runs follows it, so the list ends showing the newest answer.
  void refresh(bool user_asked);
  // After the user's confirmation; ignored while an earlier removal runs.
  void remove(qint64 device_id);

 private:
  LinkedDeviceList(DevicesScreen& screen, QListWidget& list);
  void show_devices(const devices::CallOutcome& outcome, bool user_asked);
  void show_removal(const devices::CallOutcome& outcome);
  void set_refresh_enabled(bool enabled);

  devices::CloudCall* list_call = nullptr;
  devices::CloudCall* remove_call = nullptr;
  DevicesScreen& screen_;
  QListWidget& list_;
  bool running_asked_ = false;
  // Set when a fill was asked while one ran: whether the user asked any of them.
  std::optional<bool> follow_asked_;
};
