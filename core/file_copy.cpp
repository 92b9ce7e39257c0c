/*
 * Checks both paths, streams the content through a QSaveFile, then reopens the committed target to
 * give it the source's permissions and times. The times go last because writing the content would
 * set new ones. A failure in that last step throws with the new content already in place.
 */
#include "core/file_copy.h"

#include "core/errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace core {

void copy_file_with_times(const QString& source, const QString& target) {
  const QFileInfo source_info(source);
  const QFileInfo target_info(target);
  if (!source_info.isFile()) throw RidodaError(QStringLiteral("Kaynak dosya bulunamadı: ") + source);
  // Canonical paths resolve symbolic links, so a link to the source counts as the source itself.
  if (target_info.exists() && source_info.canonicalFilePath() == target_info.canonicalFilePath())
    throw RidodaError(QStringLiteral("Kaynak ve hedef aynı dosya: ") + target);
  // Taken before the read, which may move the access time.
  const QDateTime accessed = source_info.lastRead();
  const QDateTime modified = source_info.lastModified();

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw RidodaError(QStringLiteral("Kaynak dosya okunamadı: ") + source);
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) throw RidodaError(QStringLiteral("Hedef dosya yazılamadı: ") + target);
  // 1 << 20 is 1,048,576 bytes, so memory use does not grow with the file.
  constexpr qint64 kChunk = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
      throw RidodaError(QStringLiteral("Kaynak dosya okunamadı: ") + source);
    if (out.write(chunk) != chunk.size()) throw RidodaError(QStringLiteral("Hedef dosya yazılamadı: ") + target);
  }
  // A throw before this point leaves the old target alone: an uncommitted QSaveFile discards its
  // temporary file.
  if (!out.commit()) throw RidodaError(QStringLiteral("Hedef dosya yazılamadı: ") + target);

  QFile written(target);
  if (!written.setPermissions(in.permissions()) || !written.open(QIODevice::ReadWrite | QIODevice::Append) ||
      !written.setFileTime(accessed, QFileDevice::FileAccessTime) ||
      !written.setFileTime(modified, QFileDevice::FileModificationTime))
    throw RidodaError(QStringLiteral("Dosya bilgileri kopyalanamadı: ") + target);
}

}  // namespace core
