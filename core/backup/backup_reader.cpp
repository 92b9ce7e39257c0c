// Reading a bundle back and verifying its checksum: nothing in the file is trusted until then.

#include "core/backup/backup_service.h"

#include "core/account/tenant_manager.h"
#include "core/backup/gzip_member.h"
#include "core/bounded_json.h"

#include <QFileInfo>

namespace core::backup_service {
namespace {

BackupError decode_failed(const QString& reason) {
  return BackupError(QStringLiteral("Backup file decode failed: ") + reason);
}

// The offset of the first byte that breaks UTF-8 (overlong forms, surrogates and values past
// U+10FFFF included), or npos.
std::size_t invalid_utf8_at(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + extra >= n) return i;
    if (s[i + 1] < low || s[i + 1] > high) return i;
    for (std::size_t k = 2; k <= extra; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
    i += extra + 1;
  }
  return std::string::npos;
}

}  // namespace

BackupBundle _read_backup_bundle(const QString& file_path) {
  const QFileInfo info(file_path);
  if (file_path.isEmpty() || !info.isFile()) throw BackupError(QStringLiteral("Backup file not found."));

  const BackupLimits limits = backup_limits();
  // Deflate never grows a text by more than a few bytes per block, so a bigger file cannot hold a
  // readable bundle; it is refused before it is read into memory.
  const std::size_t max_file_bytes = limits.max_payload_bytes + limits.max_payload_bytes / 1024 + 1024;
  if (static_cast<std::size_t>(info.size()) > max_file_bytes)
    throw decode_failed(QStringLiteral("compressed file larger than %1 bytes").arg(max_file_bytes));
  const auto bytes = bounded_json::read_file(file_path, max_file_bytes);
  if (!bytes) throw BackupError(QStringLiteral("Backup file not found."));

  Json document;
  try {
    const std::string text = gzip_decompress(*bytes, limits.max_payload_bytes);
    if (const std::size_t bad = invalid_utf8_at(text); bad != std::string::npos)
      throw decode_failed(QStringLiteral("invalid UTF-8 at byte %1").arg(bad));
    document = bounded_json::parse(text, limits.max_payload_bytes, limits.max_nesting);
  } catch (const GzipError& error) {
    throw decode_failed(error.qmessage());
  } catch (const bounded_json::InvalidInput& error) {
    throw decode_failed(error.qmessage());
  }

  if (!document.is_object()) throw BackupError(QStringLiteral("Backup manifest is invalid."));
  const auto manifest_it = document.find("manifest");
  const auto checksum_it = document.find("checksum_sha256");
  const QString checksum = checksum_it == document.end() || _json_is_empty(*checksum_it)
                               ? QString()
                               : _json_text(*checksum_it).trimmed();
  if (manifest_it == document.end() || !manifest_it->is_object())
    throw BackupError(QStringLiteral("Backup manifest is invalid."));
  if (checksum.isEmpty()) throw BackupError(QStringLiteral("Backup checksum is missing."));

  const std::string expected = _sha256_hex(canonical_json(*manifest_it));
  if (checksum.toStdString() != expected) throw BackupError(QStringLiteral("Backup checksum mismatch."));

  const auto version_it = manifest_it->find("schema_version");
  const QString version =
      version_it == manifest_it->end() || _json_is_empty(*version_it) ? QString() : _json_text(*version_it);
  if (version != QLatin1String(BACKUP_SCHEMA_VERSION))
    throw BackupError(QStringLiteral("Unsupported backup schema version."));

  return BackupBundle{std::move(*manifest_it), checksum};
}

}  // namespace core::backup_service
