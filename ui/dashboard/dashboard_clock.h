#pragma once

// The dashboard's clock line: "17 Aralık 2026 Perşembe - 14:05:09" in Turkish, or the plain
// "17.12.2026 14:05:09" when the locale rendering fails.

#include <QDateTime>
#include <QString>

#include <functional>

using DashboardClockFormat = std::function<QString(const QDateTime&)>;

// The Turkish line; raises core::RidodaError when it cannot be made.
QString dashboard_clock_text(const QDateTime& now);
// The line without any locale: "%d.%m.%Y %H:%M:%S".
QString dashboard_clock_fallback_text(const QDateTime& now);
// The clock's format in use, dashboard_clock_text unless a test put another in its place (an empty
// one brings it back); gives back the previous one.
DashboardClockFormat install_dashboard_clock_format(DashboardClockFormat format);
const DashboardClockFormat& dashboard_clock_format();
