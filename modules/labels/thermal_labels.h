#pragma once

// Tags of newly created barcodes on the shop's label printer: the printer setting names either a
// queue or a network address, and each code goes out as one "RIDODA" tag through the label printer
// driver.

#include <QString>
#include <QStringList>

namespace labels {

// The setting's value split into the driver's two fields: four dot-separated groups of one to three
// digits is an address (name empty); anything else is a queue name (address empty). The value is
// taken as given (the caller trims it).
struct PrinterTarget {
  QString printer_name;
  QString printer_ip;
};
PrinterTarget classify_printer_value(const QString& value);

// Sends one tag per code, in order, through one driver; every code is tried once. Gives the codes
// that were not handed over.
QStringList send_thermal_tags(const QStringList& codes, const QString& printer_type, const PrinterTarget& target);

}  // namespace labels
