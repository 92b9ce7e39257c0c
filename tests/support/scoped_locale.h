#pragma once

// The shop's own locale for the C library, for a scope: a test that needs it fails where the
// machine lacks it (scripts/setup generates it), never skips.

#include <clocale>
#include <string>

namespace testsupport {

inline constexpr const char* kShopLocale = "tr_TR.UTF-8";

// Every category of the C library in `name` for a scope; the process's own settings come back after.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    taken_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool taken() const { return taken_; }

 private:
  std::string saved_;
  bool taken_ = false;
};

}  // namespace testsupport
