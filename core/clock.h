#pragma once

// The local clock that dated work reads (document numbers, file names). Tests put a fixed clock in
// its place; everything else gets the system time.

#include <QDateTime>

#include <functional>

namespace core {

using Clock = std::function<QDateTime()>;

// The local date and time of the clock in use.
QDateTime now();
// Makes `clock` the one in use (an empty one brings back the system time) and gives back the
// previous one.
Clock install_clock(Clock clock);

}  // namespace core
