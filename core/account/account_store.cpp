/*
 * Keeps one encrypted record and its key as two files in a folder. A write first obtains or
 * creates the key, seals the content with AES-256-GCM and swaps the result into place through a
 * temporary file; a read takes the same steps backwards. Failed writes and removals throw
 * RidodaError, while a failed read gives nullopt and at most a log line. The two files belong
 * together: once the key is replaced, a record sealed with the old one can't be opened.
 */
#include "core/account/account_store.h"

#include "core/error_number_text.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace core {
namespace {

// A sealed record is these 5 bytes, the 12-byte nonce, the ciphertext and the 16-byte tag, so 100
// bytes of content take 133. Changing any of these bytes makes _open refuse the records already
// stored.
constexpr char kMagic[] = {'R', 'D', 'A', 'C', 1};  // format tag and version, authenticated too
constexpr int kMagicSize = sizeof(kMagic);
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

const QString kRecordFile = QStringLiteral("cloud_account.dat");
const QString kKeyFile = QStringLiteral("cloud_account.key");

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// Reads errno, so call it before anything else that may change errno.
QString errno_text() { return QString::fromStdString(error_number_text(errno)); }

// write() may take only part of the data, so the loop goes on from the count reached: if 4096 of
// 10000 bytes went out, the next call offers the remaining 5904. The descriptor stays the caller's
// to close.
void write_all(int fd, const QByteArray& content, const QString& path) {
  qsizetype written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RidodaError(QStringLiteral("%1 yazılamadı: %2").arg(path, errno_text()));
    }
    written += n;
  }
}

// A new 0600 file with a name no one else uses, in the folder of `path`.
QString write_temporary(const QString& path, const QByteArray& content) {
  const QString temp = path + QStringLiteral(".tmp-") + new_uuid();
  const QByteArray native = QFile::encodeName(temp);
  // O_EXCL refuses an existing name, and the mode is given at creation, so the file is never open
  // to other users, even briefly.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw RidodaError(QStringLiteral("%1 oluşturulamadı: %2").arg(temp, errno_text()));
  try {
    write_all(fd, content, temp);
    // The data must reach the disk before the caller gives the file its final name; otherwise a
    // crash could leave that name on incomplete content.
    if (::fsync(fd) != 0) throw RidodaError(QStringLiteral("%1 yazılamadı: %2").arg(temp, errno_text()));
  } catch (...) {
    ::close(fd);
    ::unlink(native.constData());
    throw;
  }
  ::close(fd);
  // The caller now owns the file and has to rename or unlink it.
  return temp;
}

// One open and read of the whole file. The record is replaced by rename, so the descriptor sees
// the old content or the new one whole.
std::optional<QByteArray> read_private_file(const QString& path, bool* missing = nullptr) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Written only when open fails, so the caller must initialise it.
    if (missing) *missing = errno == ENOENT;
    return std::nullopt;
  }
  QByteArray content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close() may change errno, and callers build their message from it.
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, n);
  }
  ::close(fd);
  // An empty file gives an empty array, not nullopt.
  return content;
}

void ensure_folder(const QString& folder) {
  if (!QDir().mkpath(folder)) throw RidodaError(QStringLiteral("Klasör oluşturulamadı: ") + folder);
}

}  // namespace

void write_private_file_atomically(const QString& path, const QByteArray& content) {
  ensure_folder(QFileInfo(path).absolutePath());
  const QString temp = write_temporary(path, content);
  // The temporary file sits in the same folder because rename() can't cross file systems. If it
  // fails, the old file at path is untouched.
  if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
    const QString reason = errno_text();
    ::unlink(QFile::encodeName(temp).constData());
    throw RidodaError(QStringLiteral("%1 yazılamadı: %2").arg(path, reason));
  }
}

QByteArray create_private_file_once(const QString& path, const QByteArray& content) {
  ensure_folder(QFileInfo(path).absolutePath());
  const QString temp = write_temporary(path, content);
  // link() fails when the target exists, so the file appears whole or not at all, and a racing
  // creator reads the winner's content.
  const int rc = ::link(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData());
  // Saved because the unlink below may change errno. After a successful link the content lives on
  // under path, and only the temporary name goes.
  const int link_errno = errno;
  ::unlink(QFile::encodeName(temp).constData());
  if (rc != 0 && link_errno != EEXIST) {
    errno = link_errno;
    throw RidodaError(QStringLiteral("%1 oluşturulamadı: %2").arg(path, errno_text()));
  }
  // The result is what the file holds, which differs from content when another creator came first.
  const auto stored = read_private_file(path);
  if (!stored) throw RidodaError(QStringLiteral("%1 okunamadı: %2").arg(path, errno_text()));
  return *stored;
}

AccountStore::AccountStore(QString folder) : folder_(std::move(folder)) {}

QString AccountStore::record_path() const { return QDir(folder_).filePath(kRecordFile); }
QString AccountStore::key_path() const { return QDir(folder_).filePath(kKeyFile); }

std::optional<QByteArray> AccountStore::read_key() const {
  const auto key = read_private_file(key_path());
  // A key of the wrong length, say 31 bytes, counts as no key.
  if (!key || key->size() != kKeySize) return std::nullopt;
  return key;
}

QByteArray AccountStore::key_for_writing() const {
  if (auto key = read_key()) return *key;
  QByteArray fresh(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeySize) != 1)
    throw RidodaError(QStringLiteral("Güvenli rastgele anahtar üretilemedi."));
  if (QFileInfo::exists(key_path())) {
    // A damaged key opens nothing any more; replace it rather than keep failing.
    write_private_file_atomically(key_path(), fresh);
    return fresh;
  }
  // Use the returned key, not fresh. If two processes both find no key, the second to link gets
  // the first one's key; sealing with its own would leave a record that the stored key can't open.
  const QByteArray key = create_private_file_once(key_path(), fresh);
  if (key.size() != kKeySize) throw RidodaError(QStringLiteral("Hesap anahtarı okunamadı."));
  return key;
}

std::optional<QByteArray> AccountStore::read() const {
  bool missing = false;
  const auto sealed = read_private_file(record_path(), &missing);
  // Every cloud pass reads the record; a lasting fault is logged once, not every few seconds.
  static std::atomic<bool> warned{false};
  // A missing record is the normal signed-out state and isn't logged. Both warnings share the one
  // flag, so after either has appeared the other stays silent until the process ends.
  if (!sealed) {
    if (!missing && !warned.exchange(true))
      qCWarning(lc_config) << "Cloud account record could not be read:" << errno_text();
    return std::nullopt;
  }
  const auto key = read_key();
  std::optional<QByteArray> plain = key ? _open(*key, *sealed) : std::nullopt;
  if (!plain && !warned.exchange(true))
    qCWarning(lc_config) << "Cloud account record could not be decrypted; treated as signed out.";
  return plain;
}

void AccountStore::write(const QByteArray& content) const {
  // The key is on disk before the record that needs it; if this throws, the old record remains.
  const QByteArray key = key_for_writing();
  write_private_file_atomically(record_path(), _seal(key, content));
}

void AccountStore::remove() const {
  const QByteArray native = QFile::encodeName(record_path());
  // An absent record counts as removed, so a second call succeeds. The key file stays for the next
  // write.
  if (::unlink(native.constData()) != 0 && errno != ENOENT)
    throw RidodaError(QStringLiteral("%1 silinemedi: %2").arg(record_path(), errno_text()));
}

QByteArray AccountStore::_seal(const QByteArray& key, const QByteArray& plain) {
  if (key.size() != kKeySize) throw RidodaError(QStringLiteral("Geçersiz hesap anahtarı."));
  // Each record needs a new nonce: reusing one with the same key breaks both the secrecy and the
  // authentication of GCM.
  QByteArray nonce(kNonceSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1)
    throw RidodaError(QStringLiteral("Güvenli rastgele sayı üretilemedi."));

  Cipher ctx(EVP_CIPHER_CTX_new());
  QByteArray cipher(plain.size(), '\0');
  QByteArray tag(kTagSize, '\0');
  int len = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
  // The cipher is chosen first, without key or nonce, because the nonce length has to be set
  // before the nonce is. The update with a null output feeds in kMagic as data that is
  // authenticated but not encrypted.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, iv) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic), kMagicSize) == 1;
  if (ok && !plain.isEmpty())
    ok = EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                           reinterpret_cast<const unsigned char*>(plain.constData()),
                           static_cast<int>(plain.size())) == 1;
  int tail = 0;
  // The tag exists only after the final step. GCM adds no padding, so the ciphertext is as long as
  // the content.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + len, &tail) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
  if (!ok) throw RidodaError(QStringLiteral("Hesap kaydı şifrelenemedi."));
  return QByteArray(kMagic, kMagicSize) + nonce + cipher + tag;
}

std::optional<QByteArray> AccountStore::_open(const QByteArray& key, const QByteArray& sealed) {
  // Anything under 33 bytes can't hold the fixed parts and would make the ciphertext length below
  // negative. Exactly 33 bytes is a record with empty content.
  if (key.size() != kKeySize || sealed.size() < kMagicSize + kNonceSize + kTagSize) return std::nullopt;
  if (!sealed.startsWith(QByteArray(kMagic, kMagicSize))) return std::nullopt;
  const QByteArray nonce = sealed.mid(kMagicSize, kNonceSize);
  const QByteArray cipher = sealed.mid(kMagicSize + kNonceSize, sealed.size() - kMagicSize - kNonceSize - kTagSize);
  QByteArray tag = sealed.right(kTagSize);

  Cipher ctx(EVP_CIPHER_CTX_new());
  QByteArray plain(cipher.size(), '\0');
  int len = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, iv) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMagic), kMagicSize) == 1;
  if (ok && !cipher.isEmpty())
    ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                           reinterpret_cast<const unsigned char*>(cipher.constData()),
                           static_cast<int>(cipher.size())) == 1;
  int tail = 0;
  // The final step compares the tag, so the tag must be set before it. Until it succeeds, plain
  // holds unverified bytes; a wrong key or a changed byte ends in nullopt, and they are not handed
  // out.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
       EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) == 1;
  if (!ok) return std::nullopt;
  return plain;
}

}  // namespace core
