/*
 * Creates the server's password and reads it back from disk, and narrows folders and files to
 * their owner. Checks look at the entry itself rather than a link's target, and require the
 * effective user to own it. Failures come back as an empty optional or false, except in
 * make_tree_private, which skips what it cannot change.
 */
#include "core/database/server_files.h"

#include "core/auth/password_hash.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;
constexpr qint64 kMaxPasswordFile = 256;

}  // namespace

QString generate_server_password() { return QString::fromLatin1(auth::random_bytes(24).toHex()); }

std::optional<QString> read_server_password(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // O_NOFOLLOW makes the open fail when the last path component is a link. The checks below use
  // this descriptor, so they concern the very file that is read.
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  QByteArray content;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            info.st_size > 0 && info.st_size <= kMaxPasswordFile;
  // Mode 0644 leaves 044 here and is cut to 0600; if that fails, the password is not returned.
  if (ok && (info.st_mode & 077) != 0) ok = ::fchmod(fd, kPrivateFile) == 0;
  if (ok) {
    content.resize(static_cast<qsizetype>(info.st_size));
    const ssize_t got = ::read(fd, content.data(), static_cast<size_t>(content.size()));
    ok = got == static_cast<ssize_t>(content.size());
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  content = content.trimmed();
  if (content.isEmpty()) return std::nullopt;
  // Inner spaces are refused too, as are bytes from 0x80 up, whether char is signed (negative) or
  // not.
  for (const char c : content)
    if (c < 0x21 || c > 0x7e) return std::nullopt;
  return QString::fromLatin1(content);
}

bool make_private_folder(const QString& path) {
  if (!QDir().mkpath(path)) return false;
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  return (info.st_mode & 0777) == kPrivateFolder || ::chmod(name.constData(), kPrivateFolder) == 0;
}

bool is_private_folder(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

void make_tree_private(const QString& root) {
  auto tighten = [](const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::geteuid()) return;
    const mode_t wanted = S_ISDIR(info.st_mode) ? kPrivateFolder : kPrivateFile;
    if ((info.st_mode & 0777) != wanted) ::chmod(name.constData(), wanted);
  };
  // The root goes first: the iterator opens it on construction and could not list a folder lacking
  // its owner's read permission.
  tighten(root);
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) tighten(it.next());
}

}  // namespace core
