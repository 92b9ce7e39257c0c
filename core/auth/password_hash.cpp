#include "core/auth/password_hash.h"

#include "core/errors.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace core::auth {

QByteArray pbkdf2_sha256(const QByteArray& password, const QByteArray& salt, int iterations, int key_bytes) {
  QByteArray key(key_bytes, '\0');
  // An empty salt is a valid input; OpenSSL still wants a readable pointer.
  static const unsigned char empty = 0;
  const unsigned char* salt_ptr =
      salt.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(salt.constData());
  const int ok = PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), salt_ptr,
                                   static_cast<int>(salt.size()), iterations, EVP_sha256(), key_bytes,
                                   reinterpret_cast<unsigned char*>(key.data()));
  if (ok != 1) throw RidodaError(std::string("PBKDF2 hesaplanamadi"));
  return key;
}

QByteArray random_bytes(int count) {
  QByteArray out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
    throw RidodaError(std::string("Guvenli rastgele kaynak okunamadi"));
  return out;
}

std::optional<QByteArray> decode_hex_strict(const QString& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto nibble = [](QChar c) -> int {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
  };
  QByteArray out;
  out.reserve(text.size() / 2);
  for (qsizetype i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text.at(i));
    const int lo = nibble(text.at(i + 1));
    if (hi < 0 || lo < 0) return std::nullopt;
    out.append(static_cast<char>((hi << 4) | lo));
  }
  return out;
}

QString md5_hex(const QString& text) {
  const QByteArray data = text.toUtf8();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), digest, &len, EVP_md5(), nullptr) != 1)
    throw RidodaError(std::string("MD5 hesaplanamadi"));
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(len)).toHex());
}

bool constant_time_equals(const QByteArray& a, const QByteArray& b) {
  // Lengths are not secret (a key is always 32 bytes); only the bytes are compared in constant time.
  if (a.size() != b.size()) return false;
  if (a.isEmpty()) return true;
  return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

bool is_legacy_hash(const QString& stored) {
  return stored.size() == 32 && !stored.contains(QLatin1Char('$'));
}

QString make_password_hash(const QString& password, const QByteArray& salt) {
  const QByteArray used_salt = salt.isEmpty() ? random_bytes(SALT_BYTES) : salt;
  const QByteArray key = pbkdf2_sha256(password.toUtf8(), used_salt);
  return QString::fromLatin1(used_salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(key.toHex());
}

bool verify_pbkdf2_hash(const QString& password, const QString& stored_hash) {
  if (stored_hash.isEmpty()) return false;
  const qsizetype sep = stored_hash.indexOf(QLatin1Char('$'));
  if (sep < 0) return false;
  // A second "$" lands in the key part and fails its hex decoding.
  const std::optional<QByteArray> salt = decode_hex_strict(stored_hash.left(sep));
  const std::optional<QByteArray> key = decode_hex_strict(stored_hash.mid(sep + 1));
  if (!salt || !key) return false;
  try {
    return constant_time_equals(pbkdf2_sha256(password.toUtf8(), *salt), *key);
  } catch (const std::exception&) {
    return false;
  }
}

bool verify_legacy_hash(const QString& password, const QString& stored_hash) {
  if (!is_legacy_hash(stored_hash)) return false;
  try {
    return constant_time_equals(md5_hex(password).toLatin1(), stored_hash.toUtf8());
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace core::auth
