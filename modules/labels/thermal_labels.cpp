/*
 * Decides whether a printer setting is a network address or a queue name, and sends tags to that
 * printer one code at a time.
 */
#include "modules/labels/thermal_labels.h"

#include "modules/hardware/thermal_printer.h"

#include <QRegularExpression>

namespace labels {

PrinterTarget classify_printer_value(const QString& value) {
  // \A and \z tie the pattern to the whole value, so even a trailing blank or line feed makes it a
  // queue name.
  static const QRegularExpression address(QStringLiteral("\\A[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\z"));
  if (address.match(value).hasMatch()) return {QString(), value};
  return {value, QString()};
}

QStringList send_thermal_tags(const QStringList& codes, const QString& printer_type, const PrinterTarget& target) {
  const hardware::ThermalPrinterManager printer(target.printer_name, target.printer_ip);
  QStringList failed;
  // A failure does not stop the loop; a code listed twice is sent twice and can be reported twice.
  for (const QString& code : codes)
    if (!printer.print_jewelry_tag(QStringLiteral("RIDODA"), code, QString(), QString(), QString(), printer_type))
      failed << code;
  return failed;
}

}  // namespace labels
