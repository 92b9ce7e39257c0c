/*
 * Computes a SHA-256 piece by piece over one OpenSSL digest context: construction starts a digest,
 * each update extends it, and hex ends it and starts the next on the same context. OpenSSL
 * failures surface as RidodaError.
 */
#include "core/backup/sha256_stream.h"

#include "core/errors.h"

#include <openssl/evp.h>

namespace core::backup_service {

struct Sha256Stream::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
  void start() {
    // The allocation above reports nothing by itself, so its failure shows here.
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
      throw RidodaError(std::string("SHA-256 could not be computed"));
  }
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) { state_->start(); }

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::update(std::string_view bytes) {
  if (!bytes.empty() && EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1)
    throw RidodaError(std::string("SHA-256 could not be computed"));
}

std::string Sha256Stream::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1)
    throw RidodaError(std::string("SHA-256 could not be computed"));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3a gives '3', then 'a'.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0f];
  }
  // A finalised context takes no more updates until it is initialised again.
  state_->start();
  return out;
}

}  // namespace core::backup_service
