#pragma once

#include "core/errors.h"

#include <functional>
#include <string>

// The text of the validation error `action` raises, or "<no error>".
inline std::string validation_error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const core::ValidationError& e) {
    return e.what();
  }
  return "<no error>";
}
