#pragma once

// The Windows print spooler's raw-job calls, one member each. The real form exists only in
// Windows builds; elsewhere there is none, and tests hand the driver a recording one.

#include <QByteArray>
#include <QString>

#include <memory>

namespace hardware {

using PrinterHandle = quintptr;

// Level 1 document information; an empty output file means "no file".
struct SpoolerDocInfo {
  QString document_name;
  QString output_file;
  QString data_type;
};

// The outcome of one call; `error` holds the system's text when `ok` is false.
struct SpoolerStatus {
  bool ok = false;
  QString error;
};

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // No default settings are passed; on success `handle` is set.
  virtual SpoolerStatus OpenPrinter(const QString& printer_name, PrinterHandle* handle) = 0;
  virtual SpoolerStatus StartDocPrinter(PrinterHandle handle, int level, const SpoolerDocInfo& info) = 0;
  virtual SpoolerStatus StartPagePrinter(PrinterHandle handle) = 0;
  virtual SpoolerStatus WritePrinter(PrinterHandle handle, const QByteArray& data) = 0;
  virtual SpoolerStatus EndPagePrinter(PrinterHandle handle) = 0;
  virtual SpoolerStatus EndDocPrinter(PrinterHandle handle) = 0;
  virtual SpoolerStatus ClosePrinter(PrinterHandle handle) = 0;
};

// The system's spooler; empty where the system has none.
std::shared_ptr<PrintSpooler> default_print_spooler();

}  // namespace hardware
