#include "test_thermal_printer_support.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using hardware::FoundPrinter;
using hardware::ThermalPrinterManager;
using printertest::LoopbackListener;
using printertest::ScriptedNetwork;

using Key = std::vector<qint64>;

ThermalPrinterManager scanner(const std::shared_ptr<ScriptedNetwork>& network, quint16 port = 9100) {
  hardware::ThermalPrinterSeams seams;
  seams.network = network;
  seams.printer_port = port;
  return ThermalPrinterManager(QString(), QString(), seams);
}

TEST(PrinterDiscovery, SpecialPurposeBlocksInsideAtTheEdgesAndOutside) {
  const std::pair<const char*, bool> cases[] = {
      // This network: all but the all-zero address
      {"0.0.0.0", false}, {"0.0.0.1", true}, {"0.255.255.255", true}, {"1.0.0.0", false},
      // Private-Use 10/8
      {"9.255.255.255", false}, {"10.0.0.0", true}, {"10.20.30.40", true}, {"10.255.255.255", true}, {"11.0.0.0", false},
      // Loopback is never scanned
      {"126.255.255.255", false}, {"127.0.0.0", false}, {"127.0.0.1", false}, {"127.255.255.255", false},
      {"128.0.0.0", false},
      // Link Local
      {"169.253.255.255", false}, {"169.254.0.0", true}, {"169.254.10.20", true}, {"169.254.255.255", true},
      {"169.255.0.0", false},
      // Private-Use 172.16/12
      {"172.15.255.255", false}, {"172.16.0.0", true}, {"172.20.1.1", true}, {"172.31.255.255", true},
      {"172.32.0.0", false},
      // IETF Protocol Assignments, with its two reachable anycast addresses and NAT64 discovery
      {"191.255.255.255", false}, {"192.0.0.0", true}, {"192.0.0.8", true}, {"192.0.0.9", false},
      {"192.0.0.10", false}, {"192.0.0.11", true}, {"192.0.0.169", true}, {"192.0.0.170", true},
      {"192.0.0.171", true}, {"192.0.0.255", true}, {"192.0.1.0", false},
      // TEST-NET-1
      {"192.0.1.255", false}, {"192.0.2.0", true}, {"192.0.2.128", true}, {"192.0.2.255", true}, {"192.0.3.0", false},
      // Private-Use 192.168/16
      {"192.167.255.255", false}, {"192.168.0.0", true}, {"192.168.1.37", true}, {"192.168.255.255", true},
      {"192.169.0.0", false},
      // Benchmarking
      {"198.17.255.255", false}, {"198.18.0.0", true}, {"198.18.200.1", true}, {"198.19.255.255", true},
      {"198.20.0.0", false},
      // TEST-NET-2 and TEST-NET-3
      {"198.51.99.255", false}, {"198.51.100.0", true}, {"198.51.100.7", true}, {"198.51.100.255", true},
      {"198.51.101.0", false}, {"203.0.112.255", false}, {"203.0.113.0", true}, {"203.0.113.99", true},
      {"203.0.113.255", true}, {"203.0.114.0", false},
      // Multicast is never scanned; Reserved and Limited Broadcast are private
      {"224.0.0.1", false}, {"239.255.255.255", false}, {"240.0.0.0", true}, {"250.1.2.3", true},
      {"255.255.255.254", true}, {"255.255.255.255", true},
      // Shared Address Space counts as public
      {"100.63.255.255", false}, {"100.64.0.0", false}, {"100.100.1.1", false}, {"100.127.255.255", false},
      {"100.128.0.0", false},
      // public
      {"8.8.8.8", false}, {"151.101.1.1", false},
  };
  for (const auto& [address, expected] : cases)
    EXPECT_EQ(ThermalPrinterManager::_is_scannable_local_ip(QString::fromLatin1(address)), expected) << address;
}

TEST(PrinterDiscovery, OnlyStrictDottedIpv4Parses) {
  const std::pair<QString, bool> cases[] = {
      {QStringLiteral(" 192.168.1.5\t"), true},  {QStringLiteral("192.168.1.5"), true},
      {QStringLiteral("192.168.01.5"), false},   {QStringLiteral("192.168.1.05"), false},
      {QStringLiteral("192.168.0.0"), true},     {QStringLiteral("1.2.3.4.5"), false},
      {QStringLiteral("192.168.1"), false},      {QStringLiteral("192.168.1.256"), false},
      {QStringLiteral("192.168.1.1000"), false}, {QStringLiteral("192.168..1"), false},
      {QStringLiteral(""), false},               {QStringLiteral("   "), false},
      {QStringLiteral("192.168.1.5a"), false},   {QStringLiteral("192.168.+1.5"), false},
      {QStringLiteral("192.168.1.-1"), false},   {QStringLiteral("192.168. 1.5"), false},
      {QStringLiteral("１９２.168.1.5"), false}, {QStringLiteral("192.168.1.5/24"), false},
      {QStringLiteral("::1"), false},            {QStringLiteral("fe80::1"), false},
      {QStringLiteral("::ffff:192.168.1.5"), false}, {QStringLiteral("yazici.local"), false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ThermalPrinterManager::_is_scannable_local_ip(text), expected) << text.toStdString();
}

TEST(PrinterDiscovery, LocalAddressesAreDistinctScannableAndInTextOrder) {
  struct Case {
    std::optional<QString> route;
    QStringList host_answers;
    QStringList expected;
  };
  const Case cases[] = {
      {QStringLiteral("192.168.1.9"),
       {QStringLiteral("192.168.1.10"), QStringLiteral(" 192.168.1.9 "), QStringLiteral("127.0.1.1"), QString(),
        QStringLiteral("100.64.0.1"), QStringLiteral("10.0.0.2")},
       {QStringLiteral("10.0.0.2"), QStringLiteral("192.168.1.10"), QStringLiteral("192.168.1.9")}},
      {QStringLiteral("203.0.114.5"), {QStringLiteral("172.16.4.4")}, {QStringLiteral("172.16.4.4")}},
      {QStringLiteral("10.1.1.1"), {}, {QStringLiteral("10.1.1.1")}},
      {std::nullopt, {QStringLiteral("169.254.3.3")}, {QStringLiteral("169.254.3.3")}},
      {std::nullopt, {}, {}},
      {QStringLiteral("127.0.0.1"), {QStringLiteral("127.0.1.1"), QStringLiteral("8.8.4.4")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.join(QLatin1Char(',')).toStdString());
    auto network = std::make_shared<ScriptedNetwork>();
    network->route = c.route;
    network->host_answers = c.host_answers;
    EXPECT_EQ(scanner(network).get_local_ipv4_addresses(), c.expected);
  }
}

QStringList hosts(const QString& prefix, const QList<int>& skipped = {}) {
  QStringList list;
  for (int i = 1; i <= 254; ++i)
    if (!skipped.contains(i)) list << prefix + QString::number(i);
  return list;
}

TEST(PrinterDiscovery, CandidatePoolLeavesOutOnlyEachPassOwnAddress) {
  struct Case {
    std::optional<QString> route;
    QStringList host_answers;
    QStringList expected;
  };
  const Case cases[] = {
      {QStringLiteral("192.168.5.37"), {}, hosts(QStringLiteral("192.168.5."), {37})},
      {QStringLiteral("192.168.5.37"), {QStringLiteral("192.168.5.38")}, hosts(QStringLiteral("192.168.5."))},
      {QStringLiteral("192.168.5.37"), {QStringLiteral("10.1.2.3")},
       hosts(QStringLiteral("10.1.2."), {3}) + hosts(QStringLiteral("192.168.5."), {37})},
      {std::nullopt, {}, {}},
      {QStringLiteral("100.64.1.1"), {QStringLiteral("127.0.1.1")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route.value_or(QStringLiteral("-")).toStdString());
    auto network = std::make_shared<ScriptedNetwork>();
    network->route = c.route;
    network->host_answers = c.host_answers;
    const QStringList pool = scanner(network)._build_candidate_ip_pool();
    EXPECT_EQ(pool.size(), c.expected.size());
    EXPECT_EQ(pool, c.expected);
  }
}

TEST(PrinterDiscovery, SortKeyReadsNumbersAndFallsBackForText) {
  const Key fallback{999, 999, 999, 999};
  const std::pair<QString, Key> cases[] = {
      {QStringLiteral("192.168.1.10"), {192, 168, 1, 10}},
      {QStringLiteral("1.2.3"), {1, 2, 3}},
      {QStringLiteral("1.2.3.4.5"), {1, 2, 3, 4, 5}},
      {QStringLiteral(" 1 .+2.-3. 4\t"), {1, 2, -3, 4}},
      {QStringLiteral("007.1.1.1"), {7, 1, 1, 1}},
      {QStringLiteral("yazici"), fallback},
      {QStringLiteral(""), fallback},
      {QStringLiteral("1..2.3"), fallback},
      {QStringLiteral("1.2.3.x"), fallback},
      {QStringLiteral("1.2.3.+"), fallback},
      {QStringLiteral("1.2 3.4.5"), fallback},
  };
  for (const auto& [text, key] : cases)
    EXPECT_EQ(ThermalPrinterManager::_sort_ip_key(text), key) << text.toStdString();
  EXPECT_LT(ThermalPrinterManager::_sort_ip_key(QStringLiteral("1.2.3")),
            ThermalPrinterManager::_sort_ip_key(QStringLiteral("1.2.3.0")));
  EXPECT_LT(ThermalPrinterManager::_sort_ip_key(QStringLiteral("10.0.0.9")),
            ThermalPrinterManager::_sort_ip_key(QStringLiteral("10.0.0.10")));
  EXPECT_LT(ThermalPrinterManager::_sort_ip_key(QStringLiteral("255.255.255.255")),
            ThermalPrinterManager::_sort_ip_key(QStringLiteral("yazici")));
}

TEST(PrinterDiscovery, ProbeOfAListeningHostNamesItByTheReverseLookUp) {
  struct Case {
    std::optional<QString> reverse_name;
    QString hostname;
    QString display_name;
  };
  const Case cases[] = {
      {QStringLiteral("  etiket-yazici.lan \t"), QStringLiteral("etiket-yazici.lan"),
       QStringLiteral("etiket-yazici.lan (127.0.0.1)")},
      {std::nullopt, QString(), QStringLiteral("127.0.0.1 - Port 9100 acik")},
      {QStringLiteral("   "), QString(), QStringLiteral("127.0.0.1 - Port 9100 acik")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display_name.toStdString());
    LoopbackListener printer;
    auto network = std::make_shared<ScriptedNetwork>();
    if (c.reverse_name) network->reverse_names.insert(QStringLiteral("127.0.0.1"), *c.reverse_name);
    const std::optional<FoundPrinter> found =
        scanner(network, printer.port())._probe_network_printer(QStringLiteral("127.0.0.1"), 0.25);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(found->hostname, c.hostname);
    EXPECT_EQ(found->display_name, c.display_name);
    // connected and closed at once: nothing was sent
    const auto sessions = printer.received(1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].isEmpty());
  }
}

TEST(PrinterDiscovery, ProbeOfAClosedPortOrANameGivesNoRecord) {
  auto network = std::make_shared<ScriptedNetwork>();
  network->reverse_names.insert(QStringLiteral("127.0.0.1"), QStringLiteral("yazici"));
  const ThermalPrinterManager manager = scanner(network, printertest::closed_port());
  EXPECT_FALSE(manager._probe_network_printer(QStringLiteral("127.0.0.1"), 0.25).has_value());
  EXPECT_FALSE(manager._probe_network_printer(QStringLiteral("localhost"), 0.25).has_value());
  EXPECT_FALSE(manager._probe_network_printer(QString(), 0.25).has_value());
  EXPECT_EQ(network->reverse_lookups.load(), 0);
}

// One scan as the discovery worker runs it: a probe per candidate on a pool of at most 64
// threads, 0.25 s each, the records ordered by their address.
std::vector<FoundPrinter> scan(const ThermalPrinterManager& manager, const QStringList& candidates) {
  QThreadPool pool;
  pool.setMaxThreadCount(std::min<int>(64, std::max<int>(1, static_cast<int>(candidates.size()))));
  QList<QFuture<std::optional<FoundPrinter>>> probes;
  for (const QString& ip : candidates)
    probes << QtConcurrent::run(&pool, [&manager, ip] { return manager._probe_network_printer(ip, 0.25); });
  std::vector<FoundPrinter> found;
  for (auto& probe : probes)
    if (const std::optional<FoundPrinter> record = probe.result()) found.push_back(*record);
  std::sort(found.begin(), found.end(), [](const FoundPrinter& a, const FoundPrinter& b) {
    return ThermalPrinterManager::_sort_ip_key(a.ip) < ThermalPrinterManager::_sort_ip_key(b.ip);
  });
  return found;
}

TEST(PrinterDiscovery, ComposedScanFindsTheOneListeningHost) {
  LoopbackListener printer("127.0.0.77");
  ASSERT_TRUE(printer.listening());
  auto network = std::make_shared<ScriptedNetwork>();
  network->reverse_names.insert(QStringLiteral("127.0.0.77"), QStringLiteral("etiket-77"));
  const ThermalPrinterManager manager = scanner(network, printer.port());
  const std::vector<FoundPrinter> found = scan(manager, hosts(QStringLiteral("127.0.0.")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].ip, QStringLiteral("127.0.0.77"));
  EXPECT_EQ(found[0].hostname, QStringLiteral("etiket-77"));
  EXPECT_EQ(found[0].display_name, QStringLiteral("etiket-77 (127.0.0.77)"));
  EXPECT_EQ(network->reverse_lookups.load(), 1);
}

}  // namespace
