#pragma once

// The C library's text of an errno value as it reads under C ("Connection refused"), whatever
// LC_MESSAGES the desktop gave the process: logs and messages read the same on every machine.

#include <string>

namespace core {

std::string error_number_text(int error_number);

}  // namespace core
