#include "core/backup/cell_text.h"

#include "core/backup/backup_service.h"
#include "core/json_writer.h"
#include "core/records/sync_support.h"

#include <algorithm>

namespace core::backup_service {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Digits the adapter reads as a qint64 and the encoder writes back the same: an optional minus,
// no leading zero, no minus zero, at most 18 digits.
bool plain_integer(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const std::size_t digits = text.size() - i;
  if (digits == 0 || digits > 18) return false;
  if (text[i] == '0') return digits == 1 && i == 0;
  for (; i < text.size(); ++i)
    if (!digit(text[i])) return false;
  return true;
}

// A DECIMAL text whose scientific string (the form the encoder writes) is the text itself:
// digits with an optional fraction, at most 38 of them, no leading zero, no minus zero, and not
// so small that the form turns to an exponent.
bool plain_decimal(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const bool negative = i == 1;
  const std::size_t integer_start = i;
  while (i < text.size() && digit(text[i])) ++i;
  const std::size_t integer_digits = i - integer_start;
  if (integer_digits == 0 || (integer_digits > 1 && text[integer_start] == '0')) return false;
  std::size_t fraction_digits = 0, leading_zeros = 0;
  bool nonzero = text[integer_start] != '0';
  if (i < text.size()) {
    if (text[i] != '.') return false;
    const std::size_t fraction_start = ++i;
    while (i < text.size() && digit(text[i])) {
      if (text[i] != '0') nonzero = true;
      else if (!nonzero) ++leading_zeros;
      ++i;
    }
    fraction_digits = i - fraction_start;
    if (fraction_digits == 0 || i != text.size()) return false;
  }
  if (integer_digits + fraction_digits > 38) return false;
  if (!nonzero) return !negative && fraction_digits <= 6;
  // Below one, the scientific form starts at the seventh zero after the point.
  return text[integer_start] != '0' || leading_zeros <= 5;
}

// "YYYY-MM-DD" of a real day at the start of `text`.
bool real_date(std::string_view text) {
  QDate date;
  return text.size() >= 10 && detail::fixed_date(text.data(), date) && date.isValid();
}

// "YYYY-MM-DD HH:MM:SS" of a real day and time, with an optional fraction: the server's text of a
// date-time, which the bundle keeps as it is (with the ISO "T"), whatever the zone of the machine
// writing or restoring it makes of it.
bool server_stamp(std::string_view text) {
  int hour = 0, minute = 0, second = 0;
  if (text.size() < 19 || !real_date(text) || text[10] != ' ' || !detail::fixed_time(text.data() + 11, hour, minute, second) ||
      !QTime::isValid(hour, minute, second))
    return false;
  if (text.size() == 19) return true;
  if (text[19] != '.' || text.size() == 20) return false;
  return std::all_of(text.begin() + 20, text.end(), digit);
}

// Valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF) that does not start with a
// byte-order mark: Qt's conversion and back gives these bytes unchanged.
bool round_trip_utf8(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int need = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p <= need) return false;
    for (int k = 1; k <= need; ++k) {
      if (p[k] < low || p[k] > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    p += need + 1;
  }
  return true;
}

bool needs_escape(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
  });
}

void append_quoted_bytes(std::string& out, std::string_view text) {
  out += '"';
  out.append(text);
  out += '"';
}

}  // namespace

CellText::CellText(const CellPage& page, const QStringList& names) : page_(page) {
  const auto& columns = page.columns();
  for (const QString& name : names) {
    const auto last = std::find_if(columns.rbegin(), columns.rend(), [&](const CellPage::Column& c) { return c.name == name; });
    if (last == columns.rend()) continue;
    Member member;
    member.key = name.toStdString();
    member.column = static_cast<std::size_t>(columns.rend() - last) - 1;
    switch (detail::cell_kind(last->field)) {
      case detail::CellKind::Integer:
        member.kind = Kind::Integer;
        break;
      case detail::CellKind::Decimal:
        member.kind = Kind::Decimal;
        break;
      case detail::CellKind::Date:
        member.kind = Kind::Date;
        break;
      case detail::CellKind::Stamp:
        member.kind = Kind::Stamp;
        break;
      case detail::CellKind::Text:
        member.kind = Kind::Text;
        break;
      case detail::CellKind::Bit:
      case detail::CellKind::Floating:
      case detail::CellKind::Binary:
        member.kind = Kind::Other;
        break;
    }
    members_.push_back(std::move(member));
  }
  // UTF-8 byte order, as the canonical form sorts keys; a name given twice is one member.
  std::stable_sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
  members_.erase(std::unique(members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.key == b.key; }),
                 members_.end());
  for (Member& member : members_) member.key = json::quote(member.key) + ':';
}

bool CellText::append_plain(std::string& out, Kind kind, std::string_view cell) const {
  switch (kind) {
    case Kind::Integer:
      if (!plain_integer(cell)) return false;
      out.append(cell);
      return true;
    case Kind::Decimal:
      if (!plain_decimal(cell)) return false;
      append_quoted_bytes(out, cell);
      return true;
    case Kind::Date:
      if (cell.size() != 10 || !real_date(cell)) return false;
      append_quoted_bytes(out, cell);
      return true;
    case Kind::Stamp:
      if (!server_stamp(cell)) return false;
      out += '"';
      out.append(cell.substr(0, 10));
      out += 'T';
      out.append(cell.substr(11));
      out += '"';
      return true;
    case Kind::Text:
      if (!round_trip_utf8(cell)) return false;
      if (needs_escape(cell)) out += json::quote(std::string(cell));
      else append_quoted_bytes(out, cell);
      return true;
    case Kind::Other:
      return false;
  }
  return false;
}

void CellText::append(std::string& out, qsizetype row, detail::LocalStamps& stamps) const {
  out += '{';
  bool first = true;
  for (const Member& member : members_) {
    if (!first) out += ',';
    first = false;
    out += member.key;
    const std::string_view cell = page_.cell(row, member.column);
    if (cell.data() == nullptr) {
      out += "null";
      continue;
    }
    if (append_plain(out, member.kind, cell)) continue;
    const QVariant value = detail::read_value(page_.columns()[member.column].field, cell.data(),
                                              static_cast<unsigned long>(cell.size()), stamps);
    const Json encoded = db::SyncJSONEncoder::encode(value);
    out += encoded.is_string() ? json::quote(encoded.get_ref<const std::string&>()) : canonical_json(encoded);
  }
  out += '}';
}

}  // namespace core::backup_service
