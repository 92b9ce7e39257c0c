// Reading a bundle back and verifying its checksum: nothing in the file is trusted until then.
// The verification streams (see bundle_stream.h); only a bundle whose members are out of canonical
// order is read as a whole document, and only when it is small.

#include "core/backup/backup_service.h"

#include "core/account/tenant_manager.h"
#include "core/backup/bundle_stream.h"
#include "core/backup/gzip_member.h"
#include "core/bounded_json.h"

namespace core::backup_service {
namespace {

BackupError decode_failed(const QString& reason) {
  return BackupError(QStringLiteral("Backup file decode failed: ") + reason);
}

// The checks on a whole document, for a bundle whose members are not in canonical order.
Json verified_document_manifest(const QByteArray& compressed) {
  const BackupLimits limits = backup_limits();
  const std::size_t cap =
      std::min(content_cap(static_cast<std::size_t>(compressed.size()), limits), kReorderedBundleLimit);
  Json document;
  try {
    const std::string text = gzip_decompress(compressed, cap);
    document = bounded_json::parse(text, cap, limits.max_nesting, bounded_json::BigIntegers::AsDigits);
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
  if (checksum.toStdString() != _sha256_hex(canonical_json(*manifest_it)))
    throw BackupError(QStringLiteral("Backup checksum mismatch."));
  const auto version_it = manifest_it->find("schema_version");
  const QString version =
      version_it == manifest_it->end() || _json_is_empty(*version_it) ? QString() : _json_text(*version_it);
  if (version != QLatin1String(BACKUP_SCHEMA_VERSION))
    throw BackupError(QStringLiteral("Unsupported backup schema version."));
  return std::move(*manifest_it);
}

}  // namespace

VerifiedBundle verify_bundle(const QByteArray& compressed) {
  VerifiedBundle bundle;
  bundle.facts = scan_bundle(compressed);
  const BundleFacts& facts = bundle.facts;
  if (!facts.canonical) {
    bundle.manifest = verified_document_manifest(compressed);
    return bundle;
  }
  if (!facts.top_is_object || !facts.manifest_is_object) throw BackupError(QStringLiteral("Backup manifest is invalid."));
  if (facts.checksum.isEmpty()) throw BackupError(QStringLiteral("Backup checksum is missing."));
  if (facts.checksum.toStdString() != facts.computed) throw BackupError(QStringLiteral("Backup checksum mismatch."));
  if (facts.schema_version != QLatin1String(BACKUP_SCHEMA_VERSION))
    throw BackupError(QStringLiteral("Unsupported backup schema version."));
  return bundle;
}

BackupBundle _read_backup_bundle(const QString& file_path) {
  const QByteArray compressed = read_bundle_bytes(file_path);
  VerifiedBundle verified = verify_bundle(compressed);
  if (verified.manifest) return BackupBundle{std::move(*verified.manifest), verified.facts.checksum};
  // Verified: the document is built only now, from the same bytes.
  const BackupLimits limits = backup_limits();
  const std::size_t cap = content_cap(static_cast<std::size_t>(compressed.size()), limits);
  Json document =
      bounded_json::parse(gzip_decompress(compressed, cap), cap, limits.max_nesting, bounded_json::BigIntegers::AsDigits);
  return BackupBundle{std::move(document["manifest"]), verified.facts.checksum};
}

}  // namespace core::backup_service
