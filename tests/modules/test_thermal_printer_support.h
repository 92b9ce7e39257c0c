#pragma once

// What the label printer tests put in place of printers, the resolver, the spooler and child
// processes: a loopback TCP listener that keeps what each connection sent, and scripted seams.

#include "core/database/process_runner.h"
#include "modules/hardware/network_addresses.h"
#include "modules/hardware/print_spooler.h"
#include "modules/hardware/thermal_printer.h"

#include <QMap>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace printertest {

// Listens on one loopback address; every accepted connection is read to its end.
class LoopbackListener {
 public:
  explicit LoopbackListener(const char* ip = "127.0.0.1", quint16 port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &address.sin_addr);
    socklen_t length = sizeof address;
    listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 64) == 0 &&
                 ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    address_ = address;
    port_ = ntohs(address.sin_port);
    if (listening_) thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool listening() const { return listening_; }
  quint16 port() const { return port_; }

  // The bytes of each ended connection, once `count` have ended (or, should that hang, what there
  // is after a minute).
  std::vector<QByteArray> received(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return received_.size() >= count; });
    return received_;
  }
  // Connections made so far. The listener takes them in the order they came, so once a connection
  // of its own made now is in, every earlier one is too.
  size_t connections_settled() {
    static const QByteArray kMark("-- mark --");
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) == 0 &&
                      ::send(fd, kMark.constData(), static_cast<size_t>(kMark.size()), MSG_NOSIGNAL) == kMark.size();
    if (fd >= 0) ::close(fd);
    std::unique_lock lock(mutex_);
    if (sent)
      changed_.wait_for(lock, std::chrono::seconds(60),
                        [&] { return !received_.empty() && received_.back() == kMark; });
    std::erase(received_, kMark);
    return received_.size();
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 50) <= 0) continue;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      QByteArray bytes;
      char buffer[4096];
      ssize_t n;
      while ((n = ::recv(client, buffer, sizeof buffer, 0)) > 0) bytes.append(buffer, n);
      ::close(client);
      {
        const std::lock_guard lock(mutex_);
        received_.push_back(bytes);
      }
      changed_.notify_all();
    }
  }

  int fd_ = -1;
  sockaddr_in address_{};
  bool listening_ = false;
  quint16 port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<QByteArray> received_;
};

// A loopback port on which nothing listens.
inline quint16 closed_port() {
  const LoopbackListener taken;
  return taken.port();
}

// The resolver's answers, fixed by the test; read-only once built, so safe on many threads.
class ScriptedNetwork : public hardware::NetworkAddresses {
 public:
  std::optional<QString> outgoing_route_address() override { return route; }
  QStringList host_name_addresses() override { return host_answers; }
  std::optional<QString> reverse_lookup(const QString& ip_addr) override {
    ++reverse_lookups;
    const auto found = reverse_names.constFind(ip_addr);
    return found == reverse_names.cend() ? std::nullopt : std::optional<QString>(*found);
  }

  std::optional<QString> route;
  QStringList host_answers;
  QMap<QString, QString> reverse_names;
  std::atomic<int> reverse_lookups{0};
};

// Records each program it is asked to run and answers with `exit_code`.
class RecordingRunner : public core::ProcessRunner {
 public:
  core::ProcessResult run(const QString& program, const QStringList& arguments, const QString&, int) override {
    return run_with_input(program, arguments, QByteArray(), -1);
  }
  core::ProcessResult run_with_input(const QString& program, const QStringList& arguments,
                                     const QByteArray& standard_input, int) override {
    calls.push_back({program, arguments, standard_input});
    core::ProcessResult result;
    result.started = true;
    result.exit_code = exit_code;
    return result;
  }
  std::unique_ptr<core::ChildProcess> spawn(const QString&, const QStringList&, const core::SpawnOptions&) override {
    return nullptr;
  }

  struct Call {
    QString program;
    QStringList arguments;
    QByteArray standard_input;
  };
  std::vector<Call> calls;
  int exit_code = 0;
};

// Records the spooler calls in order; the call named `fail_at` fails with "Erisim engellendi".
class RecordingSpooler : public hardware::PrintSpooler {
 public:
  hardware::SpoolerStatus OpenPrinter(const QString& printer_name, hardware::PrinterHandle* handle) override {
    *handle = 77;
    return record(QStringLiteral("OpenPrinter ") + printer_name);
  }
  hardware::SpoolerStatus StartDocPrinter(hardware::PrinterHandle handle, int level,
                                          const hardware::SpoolerDocInfo& info) override {
    return record(QStringLiteral("StartDocPrinter %1 %2 '%3' '%4' '%5'")
                      .arg(handle)
                      .arg(level)
                      .arg(info.document_name, info.output_file, info.data_type));
  }
  hardware::SpoolerStatus StartPagePrinter(hardware::PrinterHandle handle) override {
    return record(QStringLiteral("StartPagePrinter %1").arg(handle));
  }
  hardware::SpoolerStatus WritePrinter(hardware::PrinterHandle handle, const QByteArray& data) override {
    written = data;
    return record(QStringLiteral("WritePrinter %1").arg(handle));
  }
  hardware::SpoolerStatus EndPagePrinter(hardware::PrinterHandle handle) override {
    return record(QStringLiteral("EndPagePrinter %1").arg(handle));
  }
  hardware::SpoolerStatus EndDocPrinter(hardware::PrinterHandle handle) override {
    return record(QStringLiteral("EndDocPrinter %1").arg(handle));
  }
  hardware::SpoolerStatus ClosePrinter(hardware::PrinterHandle handle) override {
    return record(QStringLiteral("ClosePrinter %1").arg(handle));
  }

  QString fail_at;
  QStringList calls;
  QByteArray written;

 private:
  hardware::SpoolerStatus record(const QString& call) {
    calls << call;
    if (call.section(QLatin1Char(' '), 0, 0) == fail_at) return {false, QStringLiteral("Erisim engellendi")};
    return {true, {}};
  }
};

}  // namespace printertest
