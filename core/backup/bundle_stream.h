#pragma once

// Reading a bundle as a stream of JSON events straight out of the gzip member, so that neither
// the text nor a document of the whole bundle is ever held. One pass verifies: it refuses past the
// caps while unpacking, hashes the manifest's canonical text as it goes and learns what a restore
// must know before its first row (the ids of every snapshot). Later passes over the same bytes
// hand the rows of one snapshot to a restore, one row at a time.

#include "core/backup/backup_service.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core::backup_service {

// The most text a bundle of `compressed_size` bytes is believed to hold: deflate packs a shop's
// rows about ten to one, so a ratio far above that plus a fixed allowance for small bundles
// bounds what a crafted file can make us unpack.
inline constexpr std::size_t kContentRatio = 64;
inline constexpr std::size_t kContentAllowance = 16 * 1024 * 1024;
std::size_t content_cap(std::size_t compressed_size, const BackupLimits& limits);
// The longest text value (the server's default packet cap keeps stored documents below it) and the
// longest number or literal.
inline constexpr std::size_t kMaxTextValue = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxBareToken = 4096;
// A bundle whose members are not in canonical order (edited or written by another tool) is
// verified the slow way, as a whole document, and only up to this size.
inline constexpr std::size_t kReorderedBundleLimit = 16 * 1024 * 1024;

// Old id -> new random id for one snapshot. Ids in the usual lower-case UUID form take 32 bytes
// each, so the map of a ten-year profile stays small; other ids are kept as text.
class CompactIdMap {
 public:
  void add(std::string_view trimmed_id);
  // Draws the new ids; `first` (the profile id) maps to `first_value` whether added or not.
  void seal(std::string_view first, const std::string& first_value);
  std::optional<std::string> find(std::string_view trimmed_id) const;
  std::size_t size() const { return uuids_.size() + others_.size(); }

 private:
  using Key = std::array<unsigned char, 16>;
  std::vector<std::pair<Key, Key>> uuids_;
  std::unordered_map<std::string, std::string> others_;
  std::string first_;
  std::string first_value_;
};

// What the verifying pass learns of one item of the manifest's profiles that is an object (the
// others are skipped by every reader, so only counted).
struct SnapshotFacts {
  enum class Kind { Missing, Object, Other };
  std::size_t index = 0;  // its place among all items
  Kind snapshot = Kind::Missing;
  QString entry_id;    // the item's profile_id
  QString entry_name;  // the item's profile_name
  QString source_id;   // the snapshot profile row's id, trimmed
  QString source_name;
  bool wrong_kind = false;  // profile, tables or related present but not an object
  CompactIdMap ids;         // every row id of tables and related, unsealed
  QSet<QString> user_ids;   // ids of the rows of "users"
  qint64 rows = 0;          // rows of tables and related
};

struct BundleFacts {
  bool top_is_object = false;
  bool manifest_is_object = false;
  bool canonical = true;  // every member in canonical order, no key repeated
  QString checksum;       // trimmed; empty when missing
  std::string computed;   // SHA-256 of the manifest's canonical text
  QString schema_version;
  QString backup_type;
  qint64 profile_count = 0;
  bool profiles_are_list = true;  // false when present and not a list
  std::size_t item_count = 0;     // items of profiles, objects or not
  std::vector<SnapshotFacts> profiles;
  qint64 rows = 0;
  std::size_t text_bytes = 0;  // of the whole payload, as unpacked
};

// The whole bundle in one pass; raises BackupError ("Backup file decode failed: ...") for what
// cannot be unpacked or parsed or passes the caps. `canonical` false leaves the checksum unknown.
BundleFacts scan_bundle(const QByteArray& compressed);
// Only the head of a bundle (`compressed` may be the file's first bytes only), for the listing:
// stops once the names of all profiles are known or after `budget` bytes of text, and keeps what
// it read before any fault; never raises.
BundleFacts scan_bundle_head(const QByteArray& compressed, std::size_t budget);

// A bundle read and verified. `manifest` is set only when its members were not in canonical
// order, which is verified on the whole document.
struct VerifiedBundle {
  BundleFacts facts;
  std::optional<Json> manifest;
};
// Raises BackupError with the reader's messages, in the order of its checks.
VerifiedBundle verify_bundle(const QByteArray& compressed);

// Receives the rows of one snapshot in file order.
class SnapshotRowSink {
 public:
  virtual ~SnapshotRowSink() = default;
  virtual void profile_row(const Json& row) = 0;
  // Whether the rows of this table are wanted.
  virtual bool begin_table(const QString& name, bool related) = 0;
  virtual void row(const Json& row) = 0;
};
// Passes the rows of the profile item at `index` (SnapshotFacts::index) to `sink`, stopping after it.
void stream_snapshot_rows(const QByteArray& compressed, std::size_t index, SnapshotRowSink& sink);

// The compressed bytes of a bundle file, read once so every pass sees the same bytes. Raises
// BackupError "Backup file not found." or a decode failure for a file too big to be a bundle.
QByteArray read_bundle_bytes(const QString& file_path);

}  // namespace core::backup_service
