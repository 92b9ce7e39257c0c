#include "modules/hardware/network_addresses.h"
#include "modules/hardware/tcp_connection.h"
#include "modules/hardware/thermal_printer.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

namespace hardware {
namespace {

constexpr int SCANNED_PREFIX_LENGTH = 24;
constexpr qint64 UNREADABLE_KEY_PART = 999;

constexpr quint32 ipv4(quint32 a, quint32 b, quint32 c, quint32 d) { return a << 24 | b << 16 | c << 8 | d; }

struct AddressBlock {
  quint32 base;
  int prefix_length;
  bool is_private;
};

// The special-purpose address registry's blocks that are not globally reachable. Inside
// 192.0.0.0/24 two anycast addresses are reachable, and the Shared Address Space does not count as
// private; the most specific block that holds an address decides.
constexpr AddressBlock SPECIAL_PURPOSE_BLOCKS[] = {
    {ipv4(0, 0, 0, 0), 8, true},         // This network
    {ipv4(10, 0, 0, 0), 8, true},        // Private-Use
    {ipv4(127, 0, 0, 0), 8, true},       // Loopback
    {ipv4(169, 254, 0, 0), 16, true},    // Link Local
    {ipv4(172, 16, 0, 0), 12, true},     // Private-Use
    {ipv4(192, 0, 0, 0), 24, true},      // IETF Protocol Assignments
    {ipv4(192, 0, 0, 9), 32, false},     // Port Control Protocol Anycast
    {ipv4(192, 0, 0, 10), 32, false},    // Traversal Using Relays around NAT Anycast
    {ipv4(192, 0, 0, 170), 31, true},    // NAT64/DNS64 Discovery
    {ipv4(192, 0, 2, 0), 24, true},      // Documentation (TEST-NET-1)
    {ipv4(192, 168, 0, 0), 16, true},    // Private-Use
    {ipv4(198, 18, 0, 0), 15, true},     // Benchmarking
    {ipv4(198, 51, 100, 0), 24, true},   // Documentation (TEST-NET-2)
    {ipv4(203, 0, 113, 0), 24, true},    // Documentation (TEST-NET-3)
    {ipv4(240, 0, 0, 0), 4, true},       // Reserved
    {ipv4(255, 255, 255, 255), 32, true},  // Limited Broadcast
    {ipv4(100, 64, 0, 0), 10, false},    // Shared Address Space
};

constexpr AddressBlock LOOPBACK{ipv4(127, 0, 0, 0), 8, true};
constexpr AddressBlock MULTICAST{ipv4(224, 0, 0, 0), 4, false};
constexpr AddressBlock LINK_LOCAL{ipv4(169, 254, 0, 0), 16, true};

bool in_block(quint32 address, const AddressBlock& block) {
  const quint32 mask = block.prefix_length == 0 ? 0 : ~quint32(0) << (32 - block.prefix_length);
  return (address & mask) == block.base;
}

bool is_private(quint32 address) {
  const AddressBlock* decides = nullptr;
  for (const AddressBlock& block : SPECIAL_PURPOSE_BLOCKS)
    if (in_block(address, block) && (!decides || block.prefix_length > decides->prefix_length)) decides = &block;
  return decides && decides->is_private;
}

// Four parts of one to three ASCII digits, no leading zero, none above 255.
std::optional<quint32> parse_strict_ipv4(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  quint32 address = 0;
  for (const QString& part : parts) {
    if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.front() == QLatin1Char('0')))
      return std::nullopt;
    quint32 value = 0;
    for (const QChar c : part) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
      value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 255) return std::nullopt;
    address = address << 8 | value;
  }
  return address;
}

QString ipv4_text(quint32 address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address >> 24)
      .arg(address >> 16 & 0xFF)
      .arg(address >> 8 & 0xFF)
      .arg(address & 0xFF);
}

// A decimal whole number with an optional sign and surrounding white space; far too large values
// keep their order by stopping at the limit.
std::optional<qint64> read_whole_number(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  const bool negative = t.startsWith(QLatin1Char('-'));
  if (negative || t.startsWith(QLatin1Char('+'))) i = 1;
  if (i == t.size()) return std::nullopt;
  qint64 value = 0;
  for (; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int digit = c.unicode() - u'0';
    value = value > (std::numeric_limits<qint64>::max() - digit) / 10 ? std::numeric_limits<qint64>::max()
                                                                          : value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace

QStringList ThermalPrinterManager::get_local_ipv4_addresses() const {
  QStringList found;
  const auto add = [&found](const QString& text) {
    if (!found.contains(text)) found << text;
  };
  try {
    if (const auto route = network().outgoing_route_address()) add(*route);
  } catch (const std::exception&) {
    // no route: the host name may still give the addresses
  }
  try {
    for (const QString& answer : network().host_name_addresses()) {
      const QString text = answer.trimmed();
      if (_is_scannable_local_ip(text)) add(text);
    }
  } catch (const std::exception&) {
    // what was added before the failure stays
  }
  QStringList scannable;
  for (const QString& text : found)
    if (_is_scannable_local_ip(text)) scannable << text;
  scannable.sort();
  return scannable;
}

bool ThermalPrinterManager::_is_scannable_local_ip(const QString& ip_addr) {
  const std::optional<quint32> address = parse_strict_ipv4(ip_addr.trimmed());
  if (!address || in_block(*address, LOOPBACK) || in_block(*address, MULTICAST) || *address == 0) return false;
  return is_private(*address) || in_block(*address, LINK_LOCAL);
}

QStringList ThermalPrinterManager::_build_candidate_ip_pool() const {
  QSet<QString> seen;
  QStringList pool;
  for (const QString& local : get_local_ipv4_addresses()) {
    const std::optional<quint32> address = parse_strict_ipv4(local);
    if (!address) continue;
    const quint32 network_address = *address & (~quint32(0) << (32 - SCANNED_PREFIX_LENGTH));
    for (quint32 host = 1; host <= 254; ++host) {
      const QString text = ipv4_text(network_address | host);
      if (text != local && !seen.contains(text)) {
        seen.insert(text);
        pool << text;
      }
    }
  }
  std::vector<std::pair<std::vector<qint64>, QString>> keyed;
  keyed.reserve(static_cast<size_t>(pool.size()));
  for (const QString& text : pool) keyed.emplace_back(_sort_ip_key(text), text);
  std::sort(keyed.begin(), keyed.end());
  QStringList sorted;
  for (const auto& entry : keyed) sorted << entry.second;
  return sorted;
}

std::optional<FoundPrinter> ThermalPrinterManager::_probe_network_printer(const QString& ip_addr,
                                                                           double timeout) const {
  if (!std::isfinite(timeout) || timeout < 0) return std::nullopt;
  const int timeout_ms = static_cast<int>(std::min(std::ceil(timeout * 1000.0), double(INT_MAX)));
  if (!TcpConnection(ip_addr, seams_.printer_port, timeout_ms).is_open()) return std::nullopt;
  QString hostname;
  try {
    if (const auto name = network().reverse_lookup(ip_addr)) hostname = name->trimmed();
  } catch (const std::exception&) {
    // a failed look-up still lists the printer, by its address
  }
  const QString display_name =
      hostname.isEmpty() ? ip_addr + QStringLiteral(" - Port 9100 acik") : hostname + QStringLiteral(" (") + ip_addr + QLatin1Char(')');
  return FoundPrinter{ip_addr, hostname, display_name};
}

std::vector<qint64> ThermalPrinterManager::_sort_ip_key(const QString& ip_addr) {
  std::vector<qint64> key;
  for (const QString& part : ip_addr.split(QLatin1Char('.'))) {
    const std::optional<qint64> number = read_whole_number(part);
    if (!number) return std::vector<qint64>(4, UNREADABLE_KEY_PART);
    key.push_back(*number);
  }
  return key;
}

}  // namespace hardware
