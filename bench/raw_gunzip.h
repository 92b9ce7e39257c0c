#pragma once

// The floor of a bundle read: the file's gzip member inflated with plain zlib, nothing else.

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

}  // namespace benchshop
