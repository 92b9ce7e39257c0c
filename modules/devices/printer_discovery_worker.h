#pragma once

// The label printer scan on a thread of its own: the local addresses, their /24 candidates, and one
// probe per candidate on a pool of min(64, candidates) threads. A stop request is looked at each
// time a probe completes.

#include "modules/hardware/thermal_printer.h"

#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <functional>
#include <optional>

namespace devices {

// What the scan asks of the network; an empty member means the label printer driver's own.
struct DiscoveryNetwork {
  std::function<QStringList()> local_addresses;
  std::function<QStringList()> candidate_pool;
  std::function<std::optional<hardware::FoundPrinter>(const QString& ip, double timeout)> probe;
};

class ThermalPrinterDiscoveryWorker : public QThread {
  Q_OBJECT

 public:
  static constexpr int kMaxProbeThreads = 64;
  static constexpr double kProbeSeconds = 0.25;

  explicit ThermalPrinterDiscoveryWorker(DiscoveryNetwork network = {}, QObject* parent = nullptr);

  // A found printer as the dialog lists it: `ip`, `hostname`, `display_name`.
  static QVariantMap printer_map(const hardware::FoundPrinter& printer);

 signals:
  // The local addresses (driver's order) and the printers found, in numeric address order.
  void finished_scan(const QStringList& local_ips, const QVariantList& devices);
  void failed_scan(const QString& message);

 protected:
  void run() override;

 private:
  DiscoveryNetwork network_;
};

}  // namespace devices
