#pragma once

// The floors of bundle reads: the file's gzip member (or its head) inflated with plain zlib, nothing else.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <zlib.h>

#include <string>

namespace benchshop {

inline std::string raw_gunzip(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray gz = file.readAll();
  z_stream stream{};
  inflateInit2(&stream, 15 + 16);
  std::string out;
  std::string buffer(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.constData()));
  stream.avail_in = static_cast<uInt>(gz.size());
  int code = Z_OK;
  while (code == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    code = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  return out;
}

// The floor of a listing: the file's first 64 KB inflated with plain zlib, as far as they go.
inline std::size_t raw_gunzip_head(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  QByteArray head = file.read(64 * 1024);
  z_stream stream{};
  inflateInit2(&stream, 15 + 16);
  std::string out(1 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(head.data());
  stream.avail_in = static_cast<uInt>(head.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_NO_FLUSH);
  const std::size_t got = out.size() - stream.avail_out;
  inflateEnd(&stream);
  return got;
}

}  // namespace benchshop
