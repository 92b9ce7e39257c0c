#pragma once

// The label printer driver: one raw ZPL or TSPL job per 40 x 25 mm jewellery tag, sent to a
// network printer on port 9100 or to a named printer through the operating system; and the scan
// that finds such printers on the local /24 networks. A manager is made for one task and dropped.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace core {
class ProcessRunner;
}

namespace hardware {

class NetworkAddresses;
class PrintSpooler;

// A host that accepted a connection on the printer port.
struct FoundPrinter {
  QString ip;
  QString hostname;  // the reverse name, trimmed; empty when there is none
  QString display_name;
};

// What the driver reaches outside the program; an empty member means the real one.
struct ThermalPrinterSeams {
  std::shared_ptr<core::ProcessRunner> runner;
  std::shared_ptr<PrintSpooler> spooler;
  std::shared_ptr<NetworkAddresses> network;
  QString platform;  // "windows", "macos" or "linux"; empty: the running system
  // Tests only: a loopback listener's port in place of the printers' 9100.
  quint16 printer_port = 9100;
};

class ThermalPrinterManager {
 public:
  explicit ThermalPrinterManager(const QString& printer_name = QString(), const QString& printer_ip = QString(),
                                 ThermalPrinterSeams seams = {});

  // True when the job was handed over; every failure is logged and gives false.
  bool print_jewelry_tag(const QString& product_name, const QString& barcode_val, const QString& karat,
                         const QString& weight, const QString& price,
                         const QString& language = QStringLiteral("ZPL")) const;

  // The scan's operations read neither field and share nothing, so they may run on many threads.
  QStringList get_local_ipv4_addresses() const;
  static bool _is_scannable_local_ip(const QString& ip_addr);
  QStringList _build_candidate_ip_pool() const;
  std::optional<FoundPrinter> _probe_network_printer(const QString& ip_addr, double timeout) const;
  static std::vector<qint64> _sort_ip_key(const QString& ip_addr);

  const QString printer_name;  // spooler or CUPS queue; "" for none
  const QString printer_ip;    // dotted IPv4 address; "" for none

 private:
  bool _print_network(const QByteArray& raw_bytes) const;
  bool _print_usb(const QByteArray& raw_bytes) const;
  bool print_through_spooler(const QByteArray& raw_bytes) const;
  bool print_through_lpr(const QByteArray& raw_bytes) const;
  NetworkAddresses& network() const;

  ThermalPrinterSeams seams_;
};

}  // namespace hardware
