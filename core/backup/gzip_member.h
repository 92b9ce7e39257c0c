#pragma once

// gzip through zlib for backup bundles: one member at level 9 without name or comment, written
// and read in pieces, and a reader that stops at a size cap so a small file cannot unpack into all
// of memory.

#include "core/errors.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core::backup_service {

// A gzip stream that cannot be unpacked, or one whose content passes the cap.
class GzipError : public RidodaError {
 public:
  using RidodaError::RidodaError;
};

// Deflates text handed over in pieces into one gzip member. The bytes depend only on the text and
// the level, not on how it was cut into pieces, so a bundle written in pages is the same file as
// one compressed in one call.
class GzipSink {
 public:
  using Output = std::function<void(const char* data, std::size_t size)>;
  GzipSink(int level, Output output);
  ~GzipSink();
  GzipSink(const GzipSink&) = delete;
  GzipSink& operator=(const GzipSink&) = delete;
  void write(std::string_view data);
  // Ends the member; nothing may be written after it.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Inflates a gzip stream held in memory piece by piece. Every member is read, one after the
// other (zero padding after a member is allowed, as gzip tools write it); the content may not
// pass `max_bytes`.
class GzipSource {
 public:
  GzipSource(const QByteArray& compressed, std::size_t max_bytes);
  ~GzipSource();
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;
  // Up to `capacity` bytes of content; 0 only at the end. Raises GzipError.
  std::size_t read(char* out, std::size_t capacity);
  std::size_t produced() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

QByteArray gzip_compress(std::string_view data);
// The whole content; raises GzipError past `max_bytes` of output or on a damaged stream.
std::string gzip_decompress(const QByteArray& data, std::size_t max_bytes);

}  // namespace core::backup_service
