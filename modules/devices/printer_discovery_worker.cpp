/*
 * Scans a list of addresses for label printers on this thread, spreading the probes over a local
 * pool. Each pool task pushes one result, empty or not, into a shared queue, and run takes exactly
 * one per candidate, so the counts must match or the wait would not end. A scan that runs to its
 * end emits finished_scan, a failure emits failed_scan, and an interrupted scan emits neither.
 */
#include "modules/devices/printer_discovery_worker.h"

#include "core/errors.h"
#include "modules/devices/devices_api.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace devices {
namespace {

using Probe = std::function<std::optional<hardware::FoundPrinter>(const QString&, double)>;

// Probe results in the order the probes complete; a probe that raised leaves an empty one.
struct CompletedProbes {
  // Guards `results`, which the pool threads fill and the scan thread empties.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::optional<hardware::FoundPrinter>> results;

  void push(std::optional<hardware::FoundPrinter> result) {
    {
      // The inner scope frees the mutex before the notification, so the woken thread need not wait
      // for it.
      const std::lock_guard lock(mutex);
      results.push_back(std::move(result));
    }
    arrived.notify_one();
  }
  std::optional<hardware::FoundPrinter> take() {
    std::unique_lock lock(mutex);
    // The condition covers results pushed before the wait began as well as spurious wake-ups.
    arrived.wait(lock, [this] { return !results.empty(); });
    std::optional<hardware::FoundPrinter> result = std::move(results.front());
    results.pop_front();
    return result;
  }
};

}  // namespace

ThermalPrinterDiscoveryWorker::ThermalPrinterDiscoveryWorker(DiscoveryNetwork network, QObject* parent)
    : QThread(parent), network_(std::move(network)) {}

QVariantMap ThermalPrinterDiscoveryWorker::printer_map(const hardware::FoundPrinter& printer) {
  return QVariantMap{{QStringLiteral("ip"), printer.ip},
                     {QStringLiteral("hostname"), printer.hostname},
                     {QStringLiteral("display_name"), printer.display_name}};
}

void ThermalPrinterDiscoveryWorker::run() {
  try {
    const auto manager = std::make_shared<const hardware::ThermalPrinterManager>();
    const QStringList local_ips =
        network_.local_addresses ? network_.local_addresses() : manager->get_local_ipv4_addresses();
    const QStringList candidates =
        network_.candidate_pool ? network_.candidate_pool() : manager->_build_candidate_ip_pool();
    const Probe probe = network_.probe ? network_.probe : Probe([manager](const QString& ip, double timeout) {
      return manager->_probe_network_printer(ip, timeout);
    });

    std::vector<hardware::FoundPrinter> found;
    if (!candidates.isEmpty()) {
      QThreadPool pool;
      // 254 candidates get 64 threads, 3 candidates get 3.
      pool.setMaxThreadCount(std::max(1, std::min(kMaxProbeThreads, static_cast<int>(candidates.size()))));
      const auto completed = std::make_shared<CompletedProbes>();
      for (const QString& ip : candidates) {
        // Copies are captured, so the queue, the probe and the address live as long as the task.
        pool.start([completed, probe, ip] {
          std::optional<hardware::FoundPrinter> result;
          // An exception must not skip the push below: take would then wait for a result that
          // never comes.
          try {
            result = probe(ip, kProbeSeconds);
          } catch (const std::exception&) {
            // one host's failure is not the scan's
          }
          completed->push(std::move(result));
        });
      }
      for (qsizetype taken = 0; taken < candidates.size(); ++taken) {
        std::optional<hardware::FoundPrinter> result = completed->take();
        if (isInterruptionRequested()) {
          // Tasks not yet started are discarded and will push nothing, so the loop must end here.
          // Those already running are waited for.
          pool.clear();
          pool.waitForDone();
          return;
        }
        if (result) found.push_back(std::move(*result));
      }
      pool.waitForDone();
    }

    // Probes complete in any order; sorting makes the list the same from scan to scan.
    std::stable_sort(found.begin(), found.end(), [](const hardware::FoundPrinter& a, const hardware::FoundPrinter& b) {
      return hardware::ThermalPrinterManager::_sort_ip_key(a.ip) < hardware::ThermalPrinterManager::_sort_ip_key(b.ip);
    });
    QVariantList devices;
    for (const hardware::FoundPrinter& printer : found) devices.append(printer_map(printer));
    emit finished_scan(local_ips, devices);
  } catch (const core::RidodaError& error) {
    emit failed_scan(error.qmessage());
  } catch (const std::exception& error) {
    qCWarning(lc_devices).noquote() << "Printer scan failed: " + QString::fromUtf8(error.what());
    emit failed_scan(QStringLiteral("Beklenmeyen bir hata oluştu."));
  }
}

}  // namespace devices
