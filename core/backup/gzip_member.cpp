#include "core/backup/gzip_member.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace core::backup_service {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
// zlib counts in 32 bits; larger buffers are fed in slices.
constexpr std::size_t kMaxSlice = std::numeric_limits<uInt>::max() / 2;
// windowBits 15 plus 16: a gzip wrapper instead of zlib's own.
constexpr int kGzipWindow = 15 + 16;

std::string zlib_reason(const z_stream& stream, int code) {
  if (stream.msg != nullptr) return stream.msg;
  return "zlib error " + std::to_string(code);
}

}  // namespace

QByteArray gzip_compress(std::string_view data) {
  z_stream stream{};
  // Without deflateSetHeader zlib writes no name, no comment and a zero time; level 9 sets XFL 2.
  if (deflateInit2(&stream, 9, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw GzipError(std::string("gzip compression could not start"));
  QByteArray out;
  std::string buffer(kChunk, '\0');
  std::size_t offset = 0;
  int code = Z_OK;
  do {
    const std::size_t slice = std::min(kMaxSlice, data.size() - offset);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
    stream.avail_in = static_cast<uInt>(slice);
    offset += slice;
    const int flush = offset == data.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      code = deflate(&stream, flush);
      if (code == Z_STREAM_ERROR) {
        deflateEnd(&stream);
        throw GzipError(zlib_reason(stream, code));
      }
      out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  } while (code != Z_STREAM_END);
  deflateEnd(&stream);
  return out;
}

std::string gzip_decompress(const QByteArray& data, std::size_t max_bytes) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
  const auto size = static_cast<std::size_t>(data.size());
  std::string out;
  std::size_t offset = 0;
  std::string buffer(kChunk, '\0');
  while (offset < size) {
    if (size - offset < 2 || bytes[offset] != 0x1f || bytes[offset + 1] != 0x8b)
      throw GzipError(std::string(offset == 0 ? "not a gzip file" : "data after the end of the gzip stream"));
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindow) != Z_OK) throw GzipError(std::string("gzip reading could not start"));
    int code = Z_OK;
    while (code != Z_STREAM_END) {
      if (stream.avail_in == 0) {
        const std::size_t slice = std::min(kMaxSlice, size - offset);
        if (slice == 0) {
          inflateEnd(&stream);
          throw GzipError(std::string("compressed data ended before the end of the stream"));
        }
        stream.next_in = const_cast<Bytef*>(bytes + offset);
        stream.avail_in = static_cast<uInt>(slice);
        offset += slice;
      }
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      code = inflate(&stream, Z_NO_FLUSH);
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
        const std::string reason = zlib_reason(stream, code);
        inflateEnd(&stream);
        throw GzipError(reason);
      }
      const std::size_t produced = buffer.size() - stream.avail_out;
      if (out.size() + produced > max_bytes) {
        inflateEnd(&stream);
        throw GzipError("uncompressed content larger than " + std::to_string(max_bytes) + " bytes");
      }
      out.append(buffer.data(), produced);
    }
    offset -= stream.avail_in;  // input the member did not use
    inflateEnd(&stream);
    while (offset < size && bytes[offset] == 0) ++offset;
  }
  return out;
}

}  // namespace core::backup_service
