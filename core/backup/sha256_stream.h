#pragma once

// SHA-256 over text handed over in pieces, for checksums of bundles that are never held whole.

#include <memory>
#include <string>
#include <string_view>

namespace core::backup_service {

class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;
  void update(std::string_view bytes);
  // 64 lower-case hexadecimal digits; the stream starts afresh after it.
  std::string hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace core::backup_service
