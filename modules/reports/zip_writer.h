#pragma once

// A ZIP archive written entry by entry into an open file, each entry deflated as it streams in:
// what an Office Open XML package needs, and no more (no ZIP64, no encryption, no comments).

#include <QByteArray>
#include <QFileDevice>
#include <QList>

#include <cstdint>
#include <string_view>

struct z_stream_s;

namespace reports {

class ZipWriter {
 public:
  // `file` is open for writing, empty, and outlives the writer; it is not closed here.
  explicit ZipWriter(QFileDevice& file);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts an entry; the previous one must have been ended. Names are ASCII paths ("xl/styles.xml").
  void begin_entry(const QByteArray& name);
  void write(std::string_view bytes);
  void end_entry();
  // Writes the central directory. Nothing may be added after it.
  void finish();

  // Every failure (a write the file refuses, an entry past 4 GiB) throws core::RidodaError.

 private:
  struct Entry {
    QByteArray name;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint64_t header_offset = 0;
  };

  void put(const QByteArray& bytes);
  void deflate_pending(int flush);

  QFileDevice& file_;
  z_stream_s* stream_ = nullptr;
  QList<Entry> entries_;
  bool in_entry_ = false;
  QByteArray out_;
};

}  // namespace reports
