/*
 * Turns a jewellery tag into printer commands and hands them to one printer. print_jewelry_tag
 * cuts the name, refuses values that would break out of their field, builds the ZPL or TSPL bytes
 * and picks the route: an IP address wins over a printer name. The named route goes to the spooler
 * on Windows and to lpr elsewhere. A failed route logs its reason and returns false; nothing is
 * retried and the other route is not tried.
 */
#include "modules/hardware/thermal_printer.h"

#include "core/database/process_runner.h"
#include "core/database/runtime_platform.h"
#include "modules/hardware/network_addresses.h"
#include "modules/hardware/print_spooler.h"
#include "modules/hardware/tcp_connection.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lc_thermal_printer, "modules.hardware.thermal_printer")

namespace hardware {
namespace {

constexpr qsizetype PRINTED_NAME_LENGTH = 15;
constexpr int SEND_TIMEOUT_MS = 5000;

// The values as they will be printed, with the name already cut. Both job builders insert them
// without escaping, so field_ending_early must have passed them first.
struct TagFields {
  QString name;
  QString karat;
  QString weight;
  QString price;
  QString barcode;
};

// Cut by characters: a Turkish letter is two bytes and must neither count twice nor be split.
QString printed_name(const QString& product_name) {
  // UCS-4 holds one entry per code point, so a surrogate pair is not split either. A name of 18
  // code points keeps its first 15; one of exactly 15 is returned unchanged.
  const QList<uint> code_points = product_name.toUcs4();
  if (code_points.size() <= PRINTED_NAME_LENGTH) return product_name;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), PRINTED_NAME_LENGTH);
}

// Positions are in dots: 320 by 200 for a 40 x 25 mm label is 8 dots per mm. Each value sits
// between ^FD and ^FS, which is why a caret inside it would be read as a command.
QByteArray zpl_job(const TagFields& f) {
  const QStringList lines{
      QStringLiteral("^XA"),
      QStringLiteral("^PW320"),
      QStringLiteral("^LL200"),
      QStringLiteral("^FO20,20^A0N,25,25^FD") + f.name + QStringLiteral("^FS"),
      QStringLiteral("^FO20,50^A0N,20,20^FD") + f.karat + QStringLiteral("^FS"),
      QStringLiteral("^FO180,50^A0N,20,20^FD") + f.weight + QStringLiteral("^FS"),
      QStringLiteral("^FO20,80^A0N,20,20^FD") + f.price + QStringLiteral("^FS"),
      QStringLiteral("^FO50,110^BCN,50,Y,N,N^FD") + f.barcode + QStringLiteral("^FS"),
      QStringLiteral("^XZ"),
  };
  return lines.join(QLatin1Char('\n')).toUtf8();
}

// CLS empties the image buffer, so it has to come before the TEXT and BARCODE lines that draw into
// it, and PRINT has to come last. SIZE and GAP are in millimetres while the drawing positions are
// in dots.
QByteArray tspl_job(const TagFields& f) {
  const QStringList lines{
      QStringLiteral("SIZE 40 mm, 25 mm"),
      QStringLiteral("GAP 2 mm, 0 mm"),
      QStringLiteral("DIRECTION 1"),
      QStringLiteral("CLS"),
      QStringLiteral("TEXT 20,20,\"TSS24.BF2\",0,1,1,\"") + f.name + QLatin1Char('"'),
      QStringLiteral("TEXT 20,50,\"3\",0,1,1,\"") + f.karat + QLatin1Char('"'),
      QStringLiteral("TEXT 180,50,\"3\",0,1,1,\"") + f.weight + QLatin1Char('"'),
      QStringLiteral("TEXT 20,80,\"3\",0,1,1,\"") + f.price + QLatin1Char('"'),
      QStringLiteral("BARCODE 50,110,\"128\",40,1,0,2,2,\"") + f.barcode + QLatin1Char('"'),
      QStringLiteral("PRINT 1,1"),
  };
  // Every command needs its line break, the final PRINT included; a plain join would leave that
  // one unterminated.
  QString job;
  for (const QString& line : lines) job += line + QLatin1Char('\n');
  return job.toUtf8();
}

// A value holding a character that ends its field would let the rest of the value run as
// commands on the printer; such a tag is not printed. Gives the field's name.
std::optional<QString> field_ending_early(const TagFields& f, const QString& field_enders) {
  // The order decides which field is reported: when both karat and price hold a forbidden
  // character, the log names "ayar". These names serve the log message only.
  const std::pair<const QString*, const char*> named[] = {
      {&f.name, "urun adi"}, {&f.karat, "ayar"}, {&f.weight, "gram"}, {&f.price, "fiyat"}, {&f.barcode, "barkod"}};
  for (const auto& [value, name] : named)
    for (const QChar c : field_enders)
      if (value->contains(c)) return QString::fromUtf8(name);
  return std::nullopt;
}

// The result is always false, so a caller can log and give up in one return expression.
bool usb_failure(const QString& printer_name, const QString& error) {
  qCCritical(lc_thermal_printer).noquote()
      << QStringLiteral("USB yaziciya gonderilemedi (") + printer_name + QStringLiteral("): ") + error;
  return false;
}

}  // namespace

// Trimming makes a name or address of blanks only count as not given when the route is chosen.
ThermalPrinterManager::ThermalPrinterManager(const QString& printer_name, const QString& printer_ip,
                                             ThermalPrinterSeams seams)
    : printer_name(printer_name.trimmed()), printer_ip(printer_ip.trimmed()), seams_(std::move(seams)) {}

bool ThermalPrinterManager::print_jewelry_tag(const QString& product_name, const QString& barcode_val,
                                              const QString& karat, const QString& weight, const QString& price,
                                              const QString& language) const {
  // The name is cut before the check, so a forbidden character beyond its 15th place does not stop
  // the tag.
  const TagFields fields{printed_name(product_name), karat, weight, price, barcode_val};
  // The match is exact; any other text, "zpl" in small letters included, selects TSPL.
  const bool zpl = language == QLatin1String("ZPL");
  // A TSPL command also ends at a line break.
  if (const auto field = field_ending_early(fields, zpl ? QStringLiteral("^~") : QStringLiteral("\"\r\n"))) {
    qCCritical(lc_thermal_printer).noquote()
        << QStringLiteral("Etiket gonderilmedi: ") + *field + QStringLiteral(" alaninda ") +
               (zpl ? QStringLiteral("ZPL") : QStringLiteral("TSPL")) + QStringLiteral(" komut karakteri var.");
    return false;
  }
  const QByteArray job = zpl ? zpl_job(fields) : tspl_job(fields);
  if (!printer_ip.isEmpty()) return _print_network(job);
  if (!printer_name.isEmpty()) return _print_usb(job);
  qCCritical(lc_thermal_printer).noquote() << QStringLiteral("Ne yazici adi ne de IP adresi belirtilmis.");
  return false;
}

bool ThermalPrinterManager::_print_network(const QByteArray& raw_bytes) const {
  // Connecting and sending each have their own limit, so an unresponsive printer can hold the
  // caller for about 10 seconds. Success means the system accepted all the bytes, not that a label
  // came out.
  TcpConnection connection(printer_ip, seams_.printer_port, SEND_TIMEOUT_MS);
  if (connection.is_open() && connection.send_all(raw_bytes, SEND_TIMEOUT_MS)) return true;
  qCCritical(lc_thermal_printer).noquote()
      << QStringLiteral("Ag yazicisina gonderilemedi (") + printer_ip + QStringLiteral("): ") + connection.error();
  return false;
}

bool ThermalPrinterManager::_print_usb(const QByteArray& raw_bytes) const {
  try {
    // Platform detection is inside the try as well, so an exception from it or from either route
    // ends as a logged failure.
    const QString platform = seams_.platform.isEmpty() ? core::detect_runtime_platform() : seams_.platform;
    return platform == QLatin1String("windows") ? print_through_spooler(raw_bytes) : print_through_lpr(raw_bytes);
  } catch (const std::exception& e) {
    return usb_failure(printer_name, QString::fromUtf8(e.what()));
  }
}

bool ThermalPrinterManager::print_through_spooler(const QByteArray& raw_bytes) const {
  const std::shared_ptr<PrintSpooler> spooler = seams_.spooler ? seams_.spooler : default_print_spooler();
  if (!spooler) {
    qCCritical(lc_thermal_printer).noquote()
        << QStringLiteral("Windows USB yazicisina yazdirmak icin Windows yazdirma kutuphanesi gerekli.");
    return false;
  }
  PrinterHandle handle = 0;
  SpoolerStatus status = spooler->OpenPrinter(printer_name, &handle);
  if (status.ok) {
    // Level 1 matches the fields of SpoolerDocInfo. The RAW type makes the spooler pass the bytes
    // on as they are, so the printer receives the commands instead of a rendered page of text.
    status = spooler->StartDocPrinter(
        handle, 1, {QStringLiteral("Ridoda Barcode"), QString(), QStringLiteral("RAW")});
    // Each step runs only while the earlier ones succeeded, so `status` keeps the first error.
    if (status.ok) status = spooler->StartPagePrinter(handle);
    if (status.ok) status = spooler->WritePrinter(handle, raw_bytes);
    if (status.ok) status = spooler->EndPagePrinter(handle);
    if (status.ok) status = spooler->EndDocPrinter(handle);
    // After a failed step only the handle is released; the page and the document stay open in
    // the spooler, which drops them with the handle.
    const SpoolerStatus closed = spooler->ClosePrinter(handle);
    // A failed close counts only when all else went well; otherwise it would hide the error that
    // stopped the job.
    if (status.ok) status = closed;
  }
  return status.ok || usb_failure(printer_name, status.error);
}

bool ThermalPrinterManager::print_through_lpr(const QByteArray& raw_bytes) const {
  const std::shared_ptr<core::ProcessRunner> runner = seams_.runner ? seams_.runner : core::default_process_runner();
  // The -l option hands the job over unfiltered, which printer commands need; otherwise they could
  // be formatted as ordinary text.
  const core::ProcessResult result =
      runner->run_with_input(QStringLiteral("lpr"), {QStringLiteral("-P"), printer_name, QStringLiteral("-l")},
                             raw_bytes, -1);
  // A queue that CUPS does not know makes lpr end with a non-zero status: not printed.
  if (result.started && result.exit_code == 0) return true;
  // A positive exit status is reported by its number, for example "lpr cikis durumu 1"; when lpr
  // did not start, or the code is not positive, the runner's own text is used.
  return usb_failure(printer_name, result.started && result.exit_code > 0
                                      ? QStringLiteral("lpr cikis durumu ") + QString::number(result.exit_code)
                                      : result.error_text);
}

// The reference outlives the temporary pointer: seams_ holds a supplied object, and the default
// one is held by a static for the life of the program.
NetworkAddresses& ThermalPrinterManager::network() const {
  return seams_.network ? *seams_.network : *default_network_addresses();
}

}  // namespace hardware
