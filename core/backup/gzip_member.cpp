/*
 * Packs and unpacks gzip data through zlib in pieces. When packing, write and finish both go
 * through pump, which drives deflate and hands what it yields to the output callback from one
 * reused buffer. When unpacking, read takes the members in turn: start_member checks the magic
 * bytes, inflate fills the caller's buffer and end_member finds where another member may begin. A
 * finish must follow the last write, as destroying the sink does not end the member.
 */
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

// zlib's internal state points back at its z_stream, so the struct must stay at one address once
// initialised; the unique_ptr holding it ensures that.
struct GzipSink::State {
  z_stream stream{};
  Output output;
  std::string buffer = std::string(kChunk, '\0');
  bool finished = false;

  void pump(const char* data, std::size_t size, int flush) {
    std::size_t offset = 0;
    do {
      const std::size_t slice = std::min(kMaxSlice, size - offset);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + offset));
      stream.avail_in = static_cast<uInt>(slice);
      offset += slice;
      // Only the last slice carries the caller's flush: 5,000,000,000 bytes go in as two slices of
      // 2,147,483,647 and one of 705,032,706, and ending the stream before the third would cut the
      // text.
      const int step_flush = offset == size ? flush : Z_NO_FLUSH;
      int code = Z_OK;
      do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        code = deflate(&stream, step_flush);
        // Z_BUF_ERROR is let through: it only means a call had nothing left to do, as when the
        // previous output filled the buffer exactly.
        if (code == Z_STREAM_ERROR) throw GzipError(zlib_reason(stream, code));
        if (const std::size_t produced = buffer.size() - stream.avail_out; produced > 0)
          output(buffer.data(), produced);
      } while (stream.avail_out == 0 || (step_flush == Z_FINISH && code != Z_STREAM_END));
    } while (offset < size);
  }
};

GzipSink::GzipSink(int level, Output output) : state_(std::make_unique<State>()) {
  state_->output = std::move(output);
  // Without deflateSetHeader zlib writes no name, no comment and a zero time; level 9 sets XFL 2.
  if (deflateInit2(&state_->stream, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw GzipError(std::string("gzip compression could not start"));
}

GzipSink::~GzipSink() { deflateEnd(&state_->stream); }

void GzipSink::write(std::string_view data) {
  if (state_->finished) throw GzipError(std::string("gzip member already ended"));
  if (!data.empty()) state_->pump(data.data(), data.size(), Z_NO_FLUSH);
}

void GzipSink::finish() {
  if (state_->finished) return;
  state_->pump("", 0, Z_FINISH);
  state_->finished = true;
}

struct GzipSource::State {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;  // input handed to zlib so far
  std::size_t max_bytes = 0;
  std::size_t produced = 0;
  z_stream stream{};
  bool in_member = false;
  bool done = false;

  ~State() {
    // A fault leaves in_member set, so the inflate state is released here; end_member clears it to
    // prevent a second release.
    if (in_member) inflateEnd(&stream);
  }

  void fail(const std::string& reason) {
    // A read after a fault returns 0, just like a normal end, so only the exception tells the two
    // apart.
    done = true;
    throw GzipError(reason);
  }

  void start_member() {
    if (size - offset < 2 || bytes[offset] != 0x1f || bytes[offset + 1] != 0x8b)
      fail(offset == 0 ? "not a gzip file" : "data after the end of the gzip stream");
    stream = z_stream{};
    if (inflateInit2(&stream, kGzipWindow) != Z_OK) fail("gzip reading could not start");
    in_member = true;
  }

  void end_member() {
    // If 1000 bytes were handed over and 300 are left, offset goes back to 700, where padding or
    // the next member starts.
    offset -= stream.avail_in;  // input the member did not use
    inflateEnd(&stream);
    in_member = false;
    while (offset < size && bytes[offset] == 0) ++offset;
    if (offset >= size) done = true;
  }
};

GzipSource::GzipSource(const QByteArray& compressed, std::size_t max_bytes) : state_(std::make_unique<State>()) {
  // Only the pointer is kept, so the caller's array must outlive this source unchanged.
  state_->bytes = reinterpret_cast<const unsigned char*>(compressed.constData());
  state_->size = static_cast<std::size_t>(compressed.size());
  state_->max_bytes = max_bytes;
}

GzipSource::~GzipSource() = default;

std::size_t GzipSource::produced() const { return state_->produced; }

std::size_t GzipSource::read(char* out, std::size_t capacity) {
  State& s = *state_;
  capacity = std::min(capacity, kMaxSlice);
  while (!s.done) {
    if (!s.in_member) s.start_member();
    if (s.stream.avail_in == 0) {
      const std::size_t slice = std::min(kMaxSlice, s.size - s.offset);
      if (slice == 0) s.fail("compressed data ended before the end of the stream");
      s.stream.next_in = const_cast<Bytef*>(s.bytes + s.offset);
      s.stream.avail_in = static_cast<uInt>(slice);
      s.offset += slice;
    }
    s.stream.next_out = reinterpret_cast<Bytef*>(out);
    s.stream.avail_out = static_cast<uInt>(capacity);
    const int code = inflate(&s.stream, Z_NO_FLUSH);
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) s.fail(zlib_reason(s.stream, code));
    const std::size_t produced = capacity - s.stream.avail_out;
    // The total runs across members, so splitting content does not raise the cap: with 90 bytes
    // out and a cap of 100, a further 20 fail and are not counted.
    if (s.produced + produced > s.max_bytes)
      s.fail("uncompressed content larger than " + std::to_string(s.max_bytes) + " bytes");
    s.produced += produced;
    if (code == Z_STREAM_END) s.end_member();
    // A step may yield nothing, for instance on an empty member, so the loop goes on and 0 is kept
    // for the end.
    if (produced > 0) return produced;
  }
  return 0;
}

QByteArray gzip_compress(std::string_view data) {
  QByteArray out;
  GzipSink sink(9, [&](const char* bytes, std::size_t size) { out.append(bytes, static_cast<qsizetype>(size)); });
  sink.write(data);
  sink.finish();
  return out;
}

std::string gzip_decompress(const QByteArray& data, std::size_t max_bytes) {
  GzipSource source(data, max_bytes);
  std::string out;
  std::string buffer(kChunk, '\0');
  while (const std::size_t got = source.read(buffer.data(), buffer.size())) out.append(buffer.data(), got);
  return out;
}

}  // namespace core::backup_service
