#pragma once

// The stored password hash: "<salt hex>$<key hex>", the key being PBKDF2-HMAC-SHA256 of the
// password's UTF-8 bytes (100000 iterations, 32 bytes). Older values are the bare MD5 hex digest.
// Nothing here logs: passwords and hashes never reach a log line.

#include <QByteArray>
#include <QString>

#include <optional>

namespace core::auth {

inline constexpr int PBKDF2_ITERATIONS = 100000;
inline constexpr int PBKDF2_KEY_BYTES = 32;
inline constexpr int SALT_BYTES = 16;

// PBKDF2-HMAC-SHA256 of raw bytes; throws RidodaError when the library refuses.
QByteArray pbkdf2_sha256(const QByteArray& password, const QByteArray& salt, int iterations = PBKDF2_ITERATIONS,
                         int key_bytes = PBKDF2_KEY_BYTES);

// `count` bytes of the system's cryptographic random source; throws RidodaError when it fails.
QByteArray random_bytes(int count);

// Strict hex decoding: an odd length or any character outside 0-9, a-f, A-F gives nothing.
std::optional<QByteArray> decode_hex_strict(const QString& text);

// Lower-case hex MD5 digest of the text's UTF-8 bytes (only for reading older stored values).
QString md5_hex(const QString& text);

// Equal length and equal bytes, compared in constant time over the bytes.
bool constant_time_equals(const QByteArray& a, const QByteArray& b);

// A stored value of the older form: exactly 32 characters and no "$".
bool is_legacy_hash(const QString& stored);

// Salt hex, "$", key hex; a fresh 16-byte salt when `salt` is empty.
QString make_password_hash(const QString& password, const QByteArray& salt = QByteArray());

// True when the password matches a "salt$key" value. Exactly one "$" is read; any malformed
// part, or a key of another length, gives false.
bool verify_pbkdf2_hash(const QString& password, const QString& stored_hash);

// True when the password's MD5 hex digest is exactly the stored text (case counts).
bool verify_legacy_hash(const QString& password, const QString& stored_hash);

}  // namespace core::auth
