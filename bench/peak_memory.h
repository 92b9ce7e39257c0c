#pragma once

// The peak resident memory of this process (or of another, such as the database server), which a
// benchmark resets before the work it measures.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

// Peak resident size (VmHWM) in MB; `pid` 0: this process.
inline double peak_mb(qint64 pid = 0) {
  QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Sets the peak back to the current size.
inline void reset_peak(qint64 pid = 0) {
  QFile clear(pid > 0 ? QStringLiteral("/proc/%1/clear_refs").arg(pid) : QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}
