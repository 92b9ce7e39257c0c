/*
 * Turns JSON values into text and back. The dumps functions each hand a form to one recursive
 * writer, which appends to a single string and uses quote for strings and keys and format_double
 * for floating-point numbers, so the forms differ in white space, key order and size limit but not
 * in how a scalar looks. parse goes the other way through the library and turns its errors into
 * EncodingError. to_variant and value_text carry values on to Qt types. No state is kept between
 * calls.
 */
#include "core/json_writer.h"

#include "core/bounded_json.h"
#include "core/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace core::json {
namespace {

enum class Form { Compact, Indented, Canonical, Tight };

void append_hex4(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  // Takes the four hex digits from the highest down: 0x1F is read at shifts 12, 8, 4 and 0, which
  // gives 0, 0, 1 and f.
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xFu];
}

// `limit` stops a text that grows past it, checked before each member so it is never passed by
// more than one scalar.
void write(std::string& out, const ordered_json& v, Form form, int depth,
           std::size_t limit = std::string::npos, int indent_width = 4) {
  switch (v.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
      out += "null";
      return;
    case ordered_json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case ordered_json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      return;
    case ordered_json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      return;
    case ordered_json::value_t::number_float:
      out += format_double(v.get<double>());
      return;
    case ordered_json::value_t::string:
      out += quote(v.get_ref<const std::string&>());
      return;
    case ordered_json::value_t::binary:
      // The bounded reader carries a big integer as a binary value, so its digits go out unquoted,
      // as a number. Other binary data has no JSON form.
      if (!bounded_json::is_big_integer(v)) throw EncodingError(std::string("binary values cannot be written as JSON"));
      out += bounded_json::big_integer_digits(v);
      return;
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
      break;
  }
  const bool is_object = v.is_object();
  const char open = is_object ? '{' : '[';
  const char close = is_object ? '}' : ']';
  // Empty containers return early; the indented form would otherwise put a line break between the
  // two brackets.
  if (v.empty()) {
    out += open;
    out += close;
    return;
  }
  const std::string item_sep = form == Form::Compact ? ", " : ",";
  const std::string key_sep = form == Form::Canonical || form == Form::Tight ? ":" : ": ";
  // With a width of 4, the members of the outermost container start after a line break and 4
  // spaces, and its closing bracket after a line break and no spaces.
  const std::string inner_indent =
      form == Form::Indented ? "\n" + std::string(static_cast<std::size_t>(indent_width * (depth + 1)), ' ') : "";
  const std::string outer_indent =
      form == Form::Indented ? "\n" + std::string(static_cast<std::size_t>(indent_width * depth), ' ') : "";
  out += open;
  bool first = true;
  if (is_object) {
    // Pointers let the canonical form sort members without copying keys or subtrees. They hold as
    // long as v is not changed.
    std::vector<std::pair<const std::string*, const ordered_json*>> members;
    members.reserve(v.size());
    for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
    // UTF-8 byte order is code point order.
    if (form == Form::Canonical)
      std::stable_sort(members.begin(), members.end(),
                       [](const auto& a, const auto& b) { return *a.first < *b.first; });
    for (const auto& [key, value] : members) {
      if (out.size() > limit) throw EncodingError(std::string("JSON text longer than its limit"));
      if (!first) out += item_sep;
      first = false;
      out += inner_indent;
      out += quote(*key);
      out += key_sep;
      write(out, *value, form, depth + 1, limit, indent_width);
    }
  } else {
    for (const auto& item : v) {
      if (out.size() > limit) throw EncodingError(std::string("JSON text longer than its limit"));
      if (!first) out += item_sep;
      first = false;
      out += inner_indent;
      write(out, item, form, depth + 1, limit, indent_width);
    }
  }
  out += outer_indent;
  out += close;
}

// Decodes one UTF-8 sequence at `i`; a malformed byte stands for itself (as U+FFFD would lose it).
unsigned decode_utf8(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int extra = 0;
  unsigned cp = c;
  if (c >= 0xF0 && c < 0xF8) {
    extra = 3;
    cp = c & 0x07u;
  } else if (c >= 0xE0) {
    extra = 2;
    cp = c & 0x0Fu;
  } else if (c >= 0xC0) {
    extra = 1;
    cp = c & 0x1Fu;
  }
  // A lone continuation byte, a lead byte from 0xF8 on and a sequence cut off by the end of the
  // text each count as a single byte. The test also keeps the loop below from reading past the
  // end.
  if (c >= 0xF8 || (c >= 0x80 && c < 0xC0) || i + static_cast<std::size_t>(extra) >= s.size() ||
      extra == 0) {
    ++i;
    return c;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((cc & 0xC0u) != 0x80u) {
      ++i;
      return c;
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (cc & 0x3Fu);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

// Adds the surrounding quotes itself. With ensure_ascii off, bytes from 0x80 on are copied one by
// one without decoding, so malformed UTF-8 passes through unchanged.
std::string quote(const std::string& utf8, bool ensure_ascii) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80) {
      if (!ensure_ascii) {
        out += static_cast<char>(c);
        ++i;
        continue;
      }
      const unsigned cp = decode_utf8(utf8, i);
      if (cp >= 0x10000) {
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits
        // 0x3D give d83d and whose lower ten bits 0x200 give de00.
        const unsigned v = cp - 0x10000;
        append_hex4(out, 0xD800 + (v >> 10));
        append_hex4(out, 0xDC00 + (v & 0x3FF));
      } else {
        append_hex4(out, cp);
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20)
          append_hex4(out, c);
        else
          out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

// to_chars finds the shortest digits in scientific form; the decimal point is then placed here,
// because the notation depends on the exponent: 0.0001 stays plain while 0.00001 becomes 1e-05,
// and 1e15 is written out while 1e16 becomes 1e+16.
std::string format_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  std::string sci(buf.data(), res.ptr);
  // sci is "[-]d[.ddd]e[+-]XX": split it into sign, digits and the decimal exponent.
  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const auto epos = sci.find('e');
  std::string mantissa = sci.substr(0, epos);
  int exp10 = 0;
  const char* exponent = sci.data() + epos + 1;
  // from_chars accepts a minus sign but no plus sign, so a plus is skipped first.
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, sci.data() + sci.size(), exp10);
  std::string digits;
  for (char ch : mantissa)
    if (ch != '.') digits += ch;
  const int decpt = exp10 + 1;  // value = 0.digits * 10^decpt
  std::string out;
  if (decpt > -4 && decpt <= 16) {
    if (decpt <= 0) {
      // 0.05 arrives as 5e-02: decpt is -1, so one zero goes between the point and the digit.
      out = "0." + std::string(static_cast<std::size_t>(-decpt), '0') + digits;
    } else if (static_cast<std::size_t>(decpt) >= digits.size()) {
      // 1200 arrives as 1.2e+03: decpt 4 less two digits adds two zeros, and the final .0 keeps it
      // a floating-point number when read back.
      out = digits + std::string(static_cast<std::size_t>(decpt) - digits.size(), '0') + ".0";
    } else {
      // 1234.5 has the digits 12345 and decpt 4, so the point goes after the fourth digit.
      out = digits.substr(0, static_cast<std::size_t>(decpt)) + "." + digits.substr(static_cast<std::size_t>(decpt));
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    const int magnitude = exp10 < 0 ? -exp10 : exp10;
    out += exp10 < 0 ? "e-" : "e+";
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
  return sign + out;
}

std::string dumps_compact(const ordered_json& value) {
  std::string out;
  write(out, value, Form::Compact, 0);
  return out;
}

std::string dumps_indented(const ordered_json& value) {
  std::string out;
  write(out, value, Form::Indented, 0);
  return out;
}

std::string dumps_indented(const ordered_json& value, std::size_t max_bytes) {
  std::string out;
  write(out, value, Form::Indented, 0, max_bytes);
  // write tests the size only before a member, so an overrun by the last scalar or by the closing
  // brackets has to be caught here.
  if (out.size() > max_bytes) throw EncodingError(std::string("JSON text longer than its limit"));
  return out;
}

std::string dumps_indented_by(const ordered_json& value, int indent_width) {
  std::string out;
  // A negative width would turn into a huge length in the cast to size_t; as 0 it still gives one
  // member per line.
  write(out, value, Form::Indented, 0, std::string::npos, std::max(0, indent_width));
  return out;
}

std::string dumps_canonical(const ordered_json& value) {
  std::string out;
  write(out, value, Form::Canonical, 0);
  return out;
}

std::string dumps_tight(const ordered_json& value) {
  std::string out;
  write(out, value, Form::Tight, 0);
  return out;
}

QString value_text(const ordered_json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return QString();
  return QString::fromStdString(dumps_compact(value));
}

QVariant to_variant(const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::object: {
      // QVariantMap sorts by key, so the member order of the JSON object is not kept.
      QVariantMap map;
      for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.key()), to_variant(it.value()));
      return map;
    }
    case ordered_json::value_t::array: {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(value.size()));
      for (const auto& item : value) list.append(to_variant(item));
      return list;
    }
    case ordered_json::value_t::string:
      return QString::fromStdString(value.get_ref<const std::string&>());
    case ordered_json::value_t::boolean:
      return value.get<bool>();
    case ordered_json::value_t::number_integer:
      return static_cast<qint64>(value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      // Numbers up to 9223372036854775807 become qint64, so a value has the same type whether the
      // parser stored it signed or unsigned.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return static_cast<qint64>(u);
      return static_cast<quint64>(u);
    }
    case ordered_json::value_t::number_float:
      return value.get<double>();
    case ordered_json::value_t::binary:
      if (bounded_json::is_big_integer(value)) {
        const std::string_view digits = bounded_json::big_integer_digits(value);
        return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
      }
      [[fallthrough]];
    default:
      // null, and binary data that is no big integer, end up as an invalid QVariant.
      return QVariant();
  }
}

ordered_json parse(const std::string& utf8) {
  // The library would skip a byte-order mark; a file that starts with one counts as broken.
  if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
    throw EncodingError(std::string("Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)"));
  ordered_json value;
  try {
    value = ordered_json::parse(utf8);
  } catch (const ordered_json::exception& e) {
    throw EncodingError(std::string(e.what()));
  }
  // Runs after the parse, so a syntax error in the value itself is reported before text behind a
  // NUL byte.
  if (const auto extra = bounded_json::text_after_nul(utf8)) throw EncodingError(*extra);
  return value;
}

ordered_json parse(const QByteArray& utf8) { return parse(utf8.toStdString()); }

}  // namespace core::json
