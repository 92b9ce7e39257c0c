#pragma once

// The printer scan on loopback only: candidates in 127.0.0.0/8, fake printers listening on one
// free port at chosen loopback addresses, and the driver's probe pointed at that port. Nothing
// here looks at the machine's real addresses.

#include "modules/devices/printer_discovery_worker.h"
#include "test_thermal_printer_support.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace devicetest {

// Printers at each of `addresses`, all on one port that was free on the first of them.
class LoopbackPrinters {
 public:
  explicit LoopbackPrinters(const QStringList& addresses) {
    for (const QString& address : addresses) {
      const QByteArray ip = address.toLatin1();
      listeners_.push_back(std::make_unique<printertest::LoopbackListener>(ip.constData(), port_));
      if (port_ == 0) port_ = listeners_.back()->port();
    }
  }
  quint16 port() const { return port_; }
  bool listening() const {
    for (const auto& listener : listeners_)
      if (!listener->listening()) return false;
    return !listeners_.empty();
  }

 private:
  quint16 port_ = 0;
  std::vector<std::unique_ptr<printertest::LoopbackListener>> listeners_;
};

// The scan over `candidates` with the driver's probe on `port`; `names` answer the reverse look-up.
inline devices::DiscoveryNetwork loopback_network(const QStringList& local, const QStringList& candidates,
                                                  quint16 port, const QMap<QString, QString>& names = {}) {
  auto network = std::make_shared<printertest::ScriptedNetwork>();
  network->reverse_names = names;
  hardware::ThermalPrinterSeams seams;
  seams.network = network;
  seams.printer_port = port;
  const auto driver = std::make_shared<const hardware::ThermalPrinterManager>(QString(), QString(), seams);
  devices::DiscoveryNetwork scan;
  scan.local_addresses = [local] { return local; };
  scan.candidate_pool = [candidates] { return candidates; };
  scan.probe = [driver](const QString& ip, double timeout) { return driver->_probe_network_printer(ip, timeout); };
  return scan;
}

// Loopback addresses 127.0.1.1 onwards, `count` of them.
inline QStringList loopback_candidates(int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250);
  return out;
}

// A probe that takes `delay` and finds nothing; counts the probes started.
inline devices::DiscoveryNetwork slow_network(int candidates, std::chrono::milliseconds delay,
                                              std::shared_ptr<std::atomic<int>> started) {
  devices::DiscoveryNetwork scan;
  scan.local_addresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
  scan.candidate_pool = [candidates] { return loopback_candidates(candidates); };
  scan.probe = [delay, started](const QString&, double) -> std::optional<hardware::FoundPrinter> {
    ++*started;
    std::this_thread::sleep_for(delay);
    return std::nullopt;
  };
  return scan;
}

}  // namespace devicetest
