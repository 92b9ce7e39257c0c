#pragma once

// gzip through zlib for backup bundles: one member at level 9 without name or comment, and a
// reader that stops at a size cap so a small file cannot unpack into all of memory.

#include "core/errors.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>

namespace core::backup_service {

// A gzip stream that cannot be unpacked, or one whose content passes the cap.
class GzipError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

QByteArray gzip_compress(std::string_view data);
// Every member of the stream, one after the other (zero padding after a member is allowed, as
// gzip tools write it). Raises GzipError past `max_bytes` of output or on a damaged stream.
std::string gzip_decompress(const QByteArray& data, std::size_t max_bytes);

}  // namespace core::backup_service
