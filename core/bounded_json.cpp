/*
 * Reads and writes JSON under caps on bytes and nesting. Parsing checks the size, then lets the
 * library's event parser drive Builder, whose refused flag tells a breached nesting cap from
 * broken text. Loading a file runs the guarded read first and feeds its bytes to the same parse,
 * under the same byte cap. Apart from the set of sources already logged, nothing is kept between
 * calls.
 */
#include "core/bounded_json.h"

#include "core/bounded_json_builder.h"
#include "core/error_number_text.h"
#include "core/json_writer.h"
#include "core/logging.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::bounded_json {
namespace {

// The binary subtype of big integers: any value but the library's own default would do; this one
// reads "BIGI".
constexpr std::uint64_t kBigIntegerSubtype = 0x42494749;

std::string size_refusal(std::size_t max_bytes) {
  return "boyut sınırı aşıldı (" + std::to_string(max_bytes) + " bayt)";
}

std::string depth_refusal(std::size_t max_depth) {
  return "iç içe geçme sınırı aşıldı (" + std::to_string(max_depth) + " düzey)";
}

// Closes the descriptor on every way out of read_file, the throws included. It must hold an open
// descriptor, so it is built only after open has succeeded.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

// Recursion stops at the cap, so a hostile value never takes more than max_depth frames.
bool json_children_within(const ordered_json& value, std::size_t budget) {
  // A scalar costs no level: with a budget of 1, [1] passes, while [[]] fails at its inner array,
  // which meets a budget of 0.
  if (!value.is_structured()) return true;
  if (budget == 0) return false;
  for (const auto& child : value)
    if (!json_children_within(child, budget - 1)) return false;
  return true;
}

bool variant_children_within(const QVariant& value, std::size_t budget) {
  switch (value.typeId()) {
    case QMetaType::QVariantMap: {
      if (budget == 0) return false;
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!variant_children_within(it.value(), budget - 1)) return false;
      return true;
    }
    case QMetaType::QVariantList: {
      if (budget == 0) return false;
      const QVariantList list = value.toList();
      for (const QVariant& item : list)
        if (!variant_children_within(item, budget - 1)) return false;
      return true;
    }
    // A string list holds no containers, so it needs its own level and nothing more; an empty one
    // needs it too.
    case QMetaType::QStringList:
      return budget > 0;
    default:
      return true;
  }
}

}  // namespace

bool Builder::open(ordered_json empty) {
  // The frames are the containers now open, so under a cap of 64 the 65th nested one is refused
  // before it is inserted. Returning false makes the library stop parsing.
  if (frames_.size() >= max_depth_) {
    refused_ = true;
    message_ = depth_refusal(max_depth_);
    return false;
  }
  // The new container goes into its parent before its own frame is pushed. The pointer stays good
  // while the frame is open, since the parent gains no further member until this one is closed.
  frames_.push_back(Frame{insert(std::move(empty)), nullptr});
  return true;
}

ordered_json parse(std::string_view utf8, std::size_t max_bytes, std::size_t max_depth, BigIntegers big_integers) {
  if (utf8.size() > max_bytes) throw RefusedInput(size_refusal(max_bytes));
  // The library would skip a byte-order mark; text that starts with one counts as broken.
  if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
    throw InvalidInput(std::string("Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)"));
  Builder builder(max_depth, big_integers);
  const char* begin = utf8.data();
  const bool ok = ordered_json::sax_parse(begin, begin + utf8.size(), &builder);
  // Asked before ok: a refusal also makes the parse fail, and would otherwise come out as plain
  // InvalidInput.
  if (builder.refused()) throw RefusedInput(builder.message());
  if (!ok) throw InvalidInput(builder.message());
  if (const auto extra = text_after_nul(utf8)) throw InvalidInput(*extra);
  return builder.take();
}

ordered_json parse(const QByteArray& utf8, std::size_t max_bytes, std::size_t max_depth, BigIntegers big_integers) {
  return parse(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), max_bytes, max_depth,
               big_integers);
}

std::string number_text(std::string_view lexer_text) {
  // A JSON number holds digits, signs, an exponent mark and at most one point, which is the one
  // byte the lexer may have swapped.
  std::string text(lexer_text);
  // A byte that no other part of a number can hold must be the point, so the locale need not be
  // asked: "1,5e3" becomes "1.5e3".
  for (char& c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')) c = '.';
  return text;
}

ordered_json big_integer(std::string_view digits) {
  return ordered_json::binary(ordered_json::binary_t::container_type(digits.begin(), digits.end()), kBigIntegerSubtype);
}

bool is_big_integer(const ordered_json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kBigIntegerSubtype;
}

// The view points into the value's own bytes, so it must not outlive the value or a change to it.
std::string_view big_integer_digits(const ordered_json& value) {
  if (!is_big_integer(value)) return {};
  const auto& bytes = value.get_binary();
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<std::string> text_after_nul(std::string_view utf8) {
  const std::size_t at = utf8.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  // Line, column and offset count characters, as a reader of decoded text gives them.
  std::size_t line = 1, column = 1, offset = 0;
  for (std::size_t i = 0; i < at; ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Continuation bytes belong to a character already counted: of the two bytes C3 A9, only C3
    // moves the column.
    if ((c & 0xC0u) == 0x80u) continue;
    ++offset;
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "Extra data: line " + std::to_string(line) + " column " + std::to_string(column) + " (char " +
         std::to_string(offset) + ")";
}

ordered_json parse_reply(const QByteArray& body, std::size_t max_bytes) {
  // RefusedInput derives from InvalidInput, so the one handler covers a breached cap as well as
  // broken text.
  try {
    return parse(body, max_bytes);
  } catch (const InvalidInput&) {
    return ordered_json(ordered_json::value_t::discarded);
  }
}

bool nesting_within(const ordered_json& value, std::size_t max_depth) {
  return json_children_within(value, max_depth);
}

bool nesting_within(const QVariant& value, std::size_t max_depth) {
  return variant_children_within(value, max_depth);
}

std::string dumps_indented(const ordered_json& value, std::size_t max_bytes, std::size_t max_depth) {
  if (!nesting_within(value, max_depth)) throw RefusedInput(depth_refusal(max_depth));
  try {
    return json::dumps_indented(value, max_bytes);
  } catch (const json::EncodingError&) {
    throw RefusedInput(size_refusal(max_bytes));
  }
}

std::optional<QByteArray> read_file(const QString& path, std::size_t max_bytes) {
  const QByteArray native = QFile::encodeName(path);
  // Looked at before opening: opening a FIFO would wait for a writer, a device may act on open.
  struct stat before {};
  if (::stat(native.constData(), &before) != 0) {
    // Also where a dangling symlink ends up, since stat follows links: it counts as absent, not as
    // refused.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw RefusedInput(std::string("dosya okunamadı: ") + error_number_text(errno));
  }
  if (!S_ISREG(before.st_mode)) throw RefusedInput(std::string("düzenli bir dosya değil"));
  if (static_cast<std::uint64_t>(before.st_size) > max_bytes) throw RefusedInput(size_refusal(max_bytes));

  // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name since the stat. O_NOCTTY
  // stops a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
  // programs started by exec.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw RefusedInput(std::string("dosya okunamadı: ") + error_number_text(errno));
  const FileCloser closer{fd};
  // The name may have been pointed elsewhere between the look and the open.
  struct stat opened {};
  // Device and inode together identify a file, so even another regular file put there in the
  // meantime is refused.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
      opened.st_ino != before.st_ino)
    throw RefusedInput(std::string("düzenli bir dosya değil"));

  QByteArray bytes;
  // The size is only a hint for the reservation; the loop below reads to the end of the file,
  // whatever its length has become.
  bytes.reserve(static_cast<qsizetype>(std::min<std::uint64_t>(static_cast<std::uint64_t>(opened.st_size), max_bytes)));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the read before any byte arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      throw RefusedInput(std::string("dosya okunamadı: ") + error_number_text(errno));
    }
    // A file that grows while it is read is held to the same cap.
    if (static_cast<std::size_t>(bytes.size()) + static_cast<std::size_t>(got) > max_bytes)
      throw RefusedInput(size_refusal(max_bytes));
    bytes.append(buffer, static_cast<qsizetype>(got));
  }
  return bytes;
}

bool is_writable_target(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  // lstat sees a link itself, so a dangling link counts as something present and then fails the
  // stat below. Errors other than ENOENT, such as a denied folder, also give false.
  if (::lstat(native.constData(), &info) != 0) return errno == ENOENT;
  return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<ordered_json> load_file(const QString& path, std::size_t max_bytes) {
  const auto bytes = read_file(path, max_bytes);
  // Only a missing file is absent. An empty one goes on to parse, which raises InvalidInput for
  // it.
  if (!bytes) return std::nullopt;
  return parse(*bytes, max_bytes);
}

void log_refused_once(const QString& source, const RefusedInput& error) {
  static QMutex mutex;
  static QSet<QString> logged;
  {
    // Look-up and insertion share one lock, so two threads cannot both log the same source. It is
    // released before the message is written.
    QMutexLocker lock(&mutex);
    if (logged.contains(source)) return;
    logged.insert(source);
  }
  qCWarning(lc_config).noquote() << source + QStringLiteral(" kullanılmadı: ") + QString::fromUtf8(error.what());
}

}  // namespace core::bounded_json
