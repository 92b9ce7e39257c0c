/*
 * Renders the clock line, in Turkish or without a locale, and keeps the one shared format function
 * that install_dashboard_clock_format swaps.
 */
#include "ui/dashboard/dashboard_clock.h"

#include "core/errors.h"

#include <QLocale>

namespace {

// Made on the first call, so no other static object can read it too early.
DashboardClockFormat& format_in_use() {
  static DashboardClockFormat format = dashboard_clock_text;
  return format;
}

}  // namespace

QString dashboard_clock_text(const QDateTime& now) {
  if (!now.isValid()) throw core::RidodaError(QStringLiteral("Saat okunamadı"));
  const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  const QString date_part = turkish.toString(now, QStringLiteral("dd MMMM yyyy dddd"));
  const QString time_part = turkish.toString(now, QStringLiteral("HH:mm:ss"));
  if (date_part.isEmpty() || time_part.isEmpty()) throw core::RidodaError(QStringLiteral("Tarih biçimlenemedi"));
  return date_part + QStringLiteral(" - ") + time_part;
}

QString dashboard_clock_fallback_text(const QDateTime& now) {
  return QLocale::c().toString(now, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

DashboardClockFormat install_dashboard_clock_format(DashboardClockFormat format) {
  DashboardClockFormat previous = format_in_use();
  format_in_use() = format ? std::move(format) : DashboardClockFormat(dashboard_clock_text);
  // A copy taken before the change; installing it again restores the earlier format.
  return previous;
}

// The reference stays valid across installs and then shows the new format.
const DashboardClockFormat& dashboard_clock_format() { return format_in_use(); }
