#pragma once

// The process's peak resident memory, which a benchmark resets before the work it measures.

#include <QByteArray>
#include <QFile>
#include <QIODevice>

// Peak resident size (VmHWM) in MB.
inline double peak_mb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Sets the peak back to the current size.
inline void reset_peak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}
