// The label printer scan's worker over loopback candidates: found printers in numeric order, a
// failing probe skipped, the pool capped at 64, a failure reported, a stop honoured.

#include "core/errors.h"
#include "devices_discovery_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using devices::ThermalPrinterDiscoveryWorker;

struct Outcome {
  QStringList local;
  QVariantList found;
  QStringList failures;
};

Outcome run(devices::DiscoveryNetwork network) {
  ThermalPrinterDiscoveryWorker worker(std::move(network));
  Outcome outcome;
  QObject::connect(&worker, &ThermalPrinterDiscoveryWorker::finished_scan,
                   [&](const QStringList& local, const QVariantList& found) {
                     outcome.local = local;
                     outcome.found = found;
                   });
  QObject::connect(&worker, &ThermalPrinterDiscoveryWorker::failed_scan,
                   [&](const QString& message) { outcome.failures << message; });
  worker.start();
  EXPECT_TRUE(worker.wait(QDeadlineTimer(60000)));
  QCoreApplication::processEvents();
  return outcome;
}

QStringList texts(const QVariantList& found, const char* key) {
  QStringList out;
  for (const QVariant& printer : found) out << printer.toMap().value(QString::fromLatin1(key)).toString();
  return out;
}

TEST(PrinterDiscoveryWorker, FindsListeningHostsInNumericOrderWithTheirNames) {
  const devicetest::LoopbackPrinters printers({QStringLiteral("127.0.0.20"), QStringLiteral("127.0.0.3")});
  ASSERT_TRUE(printers.listening());
  const QStringList candidates{QStringLiteral("127.0.0.20"), QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.3"),
                               QStringLiteral("127.0.0.100")};
  const Outcome outcome = run(devicetest::loopback_network(
      {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}, candidates, printers.port(),
      {{QStringLiteral("127.0.0.3"), QStringLiteral("  etiket-yazici  ")}}));
  EXPECT_TRUE(outcome.failures.isEmpty());
  EXPECT_EQ(outcome.local, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
  EXPECT_EQ(texts(outcome.found, "ip"), (QStringList{QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.20")}));
  EXPECT_EQ(texts(outcome.found, "hostname"), (QStringList{QStringLiteral("etiket-yazici"), QString()}));
  EXPECT_EQ(texts(outcome.found, "display_name"),
            (QStringList{QStringLiteral("etiket-yazici (127.0.0.3)"), QStringLiteral("127.0.0.20 - Port 9100 acik")}));
}

TEST(PrinterDiscoveryWorker, NoCandidatesRunsNoProbe) {
  auto probes = std::make_shared<std::atomic<int>>(0);
  devices::DiscoveryNetwork network = devicetest::slow_network(0, std::chrono::milliseconds(0), probes);
  network.local_addresses = [] { return QStringList(); };
  const Outcome outcome = run(network);
  EXPECT_TRUE(outcome.local.isEmpty());
  EXPECT_TRUE(outcome.found.isEmpty());
  EXPECT_TRUE(outcome.failures.isEmpty());
  EXPECT_EQ(probes->load(), 0);
}

TEST(PrinterDiscoveryWorker, ProbeThatRaisesIsSkippedAndThePoolStaysWithin64) {
  std::mutex mutex;
  int running = 0;
  int most = 0;
  bool first_waited = false;
  std::condition_variable side_by_side;
  devices::DiscoveryNetwork network;
  network.local_addresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
  network.candidate_pool = [] { return devicetest::loopback_candidates(200); };
  network.probe = [&](const QString& ip, double timeout) -> std::optional<hardware::FoundPrinter> {
    EXPECT_DOUBLE_EQ(timeout, 0.25);
    {
      std::unique_lock lock(mutex);
      most = std::max(most, ++running);
      side_by_side.notify_all();
      // The first probe stays until a second one runs beside it: scans one at a time never get one.
      if (!first_waited) {
        first_waited = true;
        side_by_side.wait_for(lock, std::chrono::seconds(60), [&] { return most > 1; });
      }
      --running;
    }
    if (ip == QStringLiteral("127.0.1.7")) throw core::RidodaError(QStringLiteral("soket açılamadı"));
    if (ip == QStringLiteral("127.0.1.5")) return hardware::FoundPrinter{ip, {}, ip + QStringLiteral(" - Port 9100 acik")};
    return std::nullopt;
  };
  const Outcome outcome = run(network);
  EXPECT_TRUE(outcome.failures.isEmpty());
  EXPECT_EQ(texts(outcome.found, "ip"), QStringList{QStringLiteral("127.0.1.5")});
  EXPECT_LE(most, 64);
  EXPECT_GT(most, 1) << "the probes run side by side";
}

TEST(PrinterDiscoveryWorker, FailureOutsideTheProbesIsReported) {
  devices::DiscoveryNetwork network;
  network.local_addresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
  network.candidate_pool = []() -> QStringList { throw core::RidodaError(QStringLiteral("Aday adresler çıkarılamadı.")); };
  const Outcome outcome = run(network);
  EXPECT_EQ(outcome.failures, QStringList{QStringLiteral("Aday adresler çıkarılamadı.")});
  EXPECT_TRUE(outcome.found.isEmpty());
}

TEST(PrinterDiscoveryWorker, InterruptionEndsTheScanWithoutASignal) {
  auto probes = std::make_shared<std::atomic<int>>(0);
  ThermalPrinterDiscoveryWorker worker(devicetest::slow_network(2000, std::chrono::milliseconds(300), probes));
  QSignalSpy finished(&worker, &ThermalPrinterDiscoveryWorker::finished_scan);
  QSignalSpy failed(&worker, &ThermalPrinterDiscoveryWorker::failed_scan);
  worker.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return probes->load() > 0; }, 60000));
  worker.requestInterruption();
  // Generous: a scan that ran on would start every probe, which the count below catches.
  EXPECT_TRUE(worker.wait(QDeadlineTimer(120000)));
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(failed.count(), 0);
  EXPECT_LT(probes->load(), 2000) << "probes not yet started are dropped";
}

}  // namespace
