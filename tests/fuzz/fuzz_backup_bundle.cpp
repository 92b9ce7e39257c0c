// A backup file's bytes, or (first byte even) a payload text that is packed into one gzip member
// first, so the search also reaches the JSON behind the compression. Every pass a restore makes
// runs over it: verification, the rows of the first snapshots, and the listing's head. A clear
// refusal is fine; a crash, a hang or another kind of error is a fault.
#include "core/backup/bundle_stream.h"
#include "core/backup/gzip_member.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

namespace bs = core::backup_service;

class CountingSink : public bs::SnapshotRowSink {
 public:
  void profile_row(const bs::Json& row) override { check(row); }
  bool begin_table(const QString&, bool) override { return true; }
  void row(const bs::Json& row) override { check(row); }

 private:
  static void check(const bs::Json& row) {
    if (!row.is_object()) std::abort();
  }
};

void stream_rows(const QByteArray& bytes, std::size_t index) {
  CountingSink sink;
  try {
    bs::stream_snapshot_rows(bytes, index, sink);
  } catch (const bs::BackupError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const QByteArray bytes = data[0] % 2 == 0 ? bs::gzip_compress(rest)
                                            : QByteArray(rest.data(), static_cast<qsizetype>(rest.size()));
  try {
    const bs::VerifiedBundle bundle = bs::verify_bundle(bytes);
    if (!bundle.manifest)
      for (std::size_t i = 0; i < bundle.facts.profiles.size() && i < 4; ++i) stream_rows(bytes, bundle.facts.profiles[i].index);
  } catch (const bs::BackupError&) {
  }
  // The rows pass alone, as if the checksum had held.
  stream_rows(bytes, 0);
  (void)bs::scan_bundle_head(bytes, 64 * 1024);
  return 0;
}
