/*
 * Streams each entry through one reused zlib stream into the file, then goes back to fill in what
 * only a finished entry can tell. begin_entry writes a local header with zeros for the CRC and
 * sizes, write feeds the running CRC and the compressor, and end_entry drains the compressor and
 * patches that header. The finished entries stay in entries_, from which finish builds the central
 * directory behind the last one. The order of calls is begin_entry, any number of writes,
 * end_entry, and finish last. The file must be seekable, since patching moves back and then
 * returns to the end.
 */
#include "modules/reports/zip_writer.h"

#include "core/errors.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace reports {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint16_t kVersion = 20;  // 2.0: deflate
constexpr std::uint16_t kDeflated = 8;
// 1980-01-01 00:00, the earliest time the format holds: the same content gives the same bytes.
constexpr std::uint16_t kDosTime = 0;
// The day sits in bits 0 to 4, the month from bit 5 and the years since 1980 from bit 9, so 33 is
// day 1 of month 1 in year 0.
constexpr std::uint16_t kDosDate = (1 << 5) | 1;
// Where the CRC and the two sizes stand in a local header, patched once the entry is complete.
constexpr qint64 kLocalSizesOffset = 14;
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr qsizetype kOutputChunk = 256 * 1024;

void put16(QByteArray& out, std::uint16_t value) {
  out.append(static_cast<char>(value & 0xff));
  out.append(static_cast<char>(value >> 8));
}

// Little-endian, so 0x04034b50 goes out as 50 4b 03 04. Only the low 32 bits are stored; sizes and
// offsets have to pass check_fits before they reach the file.
void put32(QByteArray& out, std::uint64_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xff));
}

void check_fits(std::uint64_t value) {
  if (value > kMax32) throw core::RidodaError(QStringLiteral("Çalışma kitabı 4 GB sınırını aşıyor."));
}

}  // namespace

ZipWriter::ZipWriter(QFileDevice& file) : file_(file), stream_(new z_stream{}) {
  // Negative window bits give raw deflate data without zlib's own header and trailer, which is the
  // form a ZIP entry holds.
  if (deflateInit2(stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    // The destructor does not run when a constructor throws, so the stream is freed here.
    delete stream_;
    stream_ = nullptr;
    throw core::RidodaError(QStringLiteral("Sıkıştırma başlatılamadı."));
  }
  out_.resize(kOutputChunk);
}

ZipWriter::~ZipWriter() {
  if (!stream_) return;
  deflateEnd(stream_);
  delete stream_;
}

void ZipWriter::put(const QByteArray& bytes) {
  if (file_.write(bytes) != bytes.size())
    throw core::RidodaError(QStringLiteral("Dosya yazılamadı: ") + file_.errorString());
}

void ZipWriter::begin_entry(const QByteArray& name) {
  Entry entry;
  entry.name = name;
  entry.header_offset = static_cast<std::uint64_t>(file_.pos());
  check_fits(entry.header_offset);
  QByteArray header;
  put32(header, kLocalHeader);
  put16(header, kVersion);
  put16(header, 0);
  put16(header, kDeflated);
  put16(header, kDosTime);
  put16(header, kDosDate);
  put32(header, 0);  // CRC and sizes follow once known
  put32(header, 0);
  put32(header, 0);
  put16(header, static_cast<std::uint16_t>(name.size()));
  put16(header, 0);
  header.append(name);
  put(header);
  // Keeps zlib's memory and settings but forgets the previous entry, so each entry can be unpacked
  // by itself.
  deflateReset(stream_);
  entry.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  entries_.append(entry);
  in_entry_ = true;
}

// Repeats while the output buffer comes back full, because zlib may then hold more. A Z_BUF_ERROR
// after an exactly full buffer only means nothing was left, so it is not treated as a failure.
// With Z_FINISH the loop goes on until the end of the stream has been written.
void ZipWriter::deflate_pending(int flush) {
  int result = Z_OK;
  do {
    stream_->next_out = reinterpret_cast<Bytef*>(out_.data());
    stream_->avail_out = static_cast<uInt>(out_.size());
    result = deflate(stream_, flush);
    if (result == Z_STREAM_ERROR) throw core::RidodaError(QStringLiteral("Sıkıştırma hatası."));
    const qsizetype produced = out_.size() - static_cast<qsizetype>(stream_->avail_out);
    if (produced > 0) {
      if (file_.write(out_.constData(), produced) != produced)
        throw core::RidodaError(QStringLiteral("Dosya yazılamadı: ") + file_.errorString());
      entries_.last().compressed += static_cast<std::uint64_t>(produced);
    }
  } while (stream_->avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

void ZipWriter::write(std::string_view bytes) {
  Entry& entry = entries_.last();
  while (!bytes.empty()) {
    // zlib counts its input in uInt, so a longer view is fed in pieces.
    const auto piece = static_cast<uInt>(std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max()));
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    entry.crc = static_cast<std::uint32_t>(crc32(entry.crc, data, piece));
    entry.size += piece;
    stream_->next_in = const_cast<Bytef*>(data);
    stream_->avail_in = piece;
    deflate_pending(Z_NO_FLUSH);
    // deflate_pending returns only once output room is left over, which means zlib has consumed
    // the whole piece and the caller's bytes are no longer needed.
    bytes.remove_prefix(piece);
  }
  check_fits(entry.size);
}

void ZipWriter::end_entry() {
  stream_->next_in = nullptr;
  stream_->avail_in = 0;
  deflate_pending(Z_FINISH);
  const Entry& entry = entries_.last();
  check_fits(entry.compressed);
  QByteArray sizes;
  put32(sizes, entry.crc);
  put32(sizes, entry.compressed);
  put32(sizes, entry.size);
  const qint64 end = file_.pos();
  // The 4-byte signature and five 2-byte fields make 14 bytes before the CRC: an entry starting at
  // 100 is patched from 114 to 125.
  if (!file_.seek(static_cast<qint64>(entry.header_offset) + kLocalSizesOffset))
    throw core::RidodaError(QStringLiteral("Dosya yazılamadı: ") + file_.errorString());
  put(sizes);
  if (!file_.seek(end)) throw core::RidodaError(QStringLiteral("Dosya yazılamadı: ") + file_.errorString());
  in_entry_ = false;
}

void ZipWriter::finish() {
  if (in_entry_) end_entry();
  const auto directory_offset = static_cast<std::uint64_t>(file_.pos());
  check_fits(directory_offset);
  QByteArray directory;
  for (const Entry& entry : entries_) {
    put32(directory, kCentralHeader);
    put16(directory, kVersion);  // made by: MS-DOS attributes, version 2.0
    put16(directory, kVersion);
    put16(directory, 0);
    put16(directory, kDeflated);
    put16(directory, kDosTime);
    put16(directory, kDosDate);
    put32(directory, entry.crc);
    put32(directory, entry.compressed);
    put32(directory, entry.size);
    put16(directory, static_cast<std::uint16_t>(entry.name.size()));
    put16(directory, 0);  // extra field
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, entry.header_offset);
    directory.append(entry.name);
  }
  // Covers the directory's size as well as its end, as neither can exceed this sum.
  check_fits(directory_offset + static_cast<std::uint64_t>(directory.size()));
  QByteArray end;
  put32(end, kEndOfDirectory);
  put16(end, 0);
  put16(end, 0);
  put16(end, static_cast<std::uint16_t>(entries_.size()));
  put16(end, static_cast<std::uint16_t>(entries_.size()));
  put32(end, static_cast<std::uint64_t>(directory.size()));
  put32(end, directory_offset);
  put16(end, 0);
  put(directory);
  put(end);
}

}  // namespace reports
