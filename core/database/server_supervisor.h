#pragma once

// Watches the program's own database server while the program runs: a server child that exits
// unexpectedly is started again through its adapter, and the outcome is signalled so the window
// can tell the user.

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace core {

class MariaDBAdapter;

class ServerSupervisor : public QObject {
  Q_OBJECT

 public:
  // Looks at the adapter's server every `interval_ms` on a thread of its own (the restart blocks
  // for as long as the server needs to come up, which the GUI thread must not).
  explicit ServerSupervisor(std::shared_ptr<MariaDBAdapter> adapter, int interval_ms = 500,
                            QObject* parent = nullptr);
  ~ServerSupervisor() override;  // stops watching; never throws
  ServerSupervisor(const ServerSupervisor&) = delete;
  ServerSupervisor& operator=(const ServerSupervisor&) = delete;

 signals:
  // Emitted from the watching thread; receivers in the GUI thread get them queued.
  void server_restarted();
  void server_lost();

 private:
  void watch();

  std::shared_ptr<MariaDBAdapter> adapter_;
  int interval_ms_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace core
