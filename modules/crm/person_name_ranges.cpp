#include "modules/crm/person_name_ranges.h"

#include "core/text_case.h"
#include "modules/crm/person_names.h"
#include "modules/crm/text_rules.h"
#include "modules/stock/stock_rules.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace crm {
namespace {

bool is_separator(char32_t c) { return c <= 0xFFFF && is_name_separator(QChar(static_cast<char16_t>(c))); }

// Characters a stored name may carry around or between its words that its key drops or joins:
// white space and separators, every one in the BMP.
const std::vector<char32_t>& junk_characters() {
  static const std::vector<char32_t> characters = [] {
    std::vector<char32_t> out;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      if (is_white_space(c) || is_separator(c)) out.push_back(c);
    }
    return out;
  }();
  return characters;
}

// Letters whose case pairs the server's oldest case-blind collation (utf8mb4_general_ci) knows:
// Latin, Greek and Cyrillic without the letters later Unicode versions added.
bool in_old_case_tables(UChar32 c) {
  return c < 0x0220 || (c >= 0x0222 && c <= 0x0233) || (c >= 0x0386 && c <= 0x03CE) || (c >= 0x0400 && c <= 0x0481) ||
         (c >= 0x0490 && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x04F5);
}

// Folded piece -> the characters folding to it that the column's collation may not put level with
// the piece: those folding to several code points, those whose upper case differs from the
// piece's (the long s "ſ" shares "S" with "s"; the Kelvin sign does not share "K"), and letters
// outside the old case tables.
const std::map<std::u32string, std::vector<char32_t>>& unusual_sources() {
  static const std::map<std::u32string, std::vector<char32_t>> sources = [] {
    std::map<std::u32string, std::vector<char32_t>> out;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
      if (!u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED)) continue;
      const std::u32string single(1, static_cast<char32_t>(c));
      const std::u32string folded =
          core::unicode_casefold(QString::fromStdU32String(single)).toStdU32String();
      const auto piece = static_cast<UChar32>(folded.front());
      if (folded.size() == 1 && u_toupper(c) == u_toupper(piece) && in_old_case_tables(c) &&
          in_old_case_tables(piece))
        continue;
      out[folded].push_back(static_cast<char32_t>(c));
    }
    return out;
  }();
  return sources;
}

std::size_t longest_unusual_piece() {
  static const std::size_t longest = [] {
    std::size_t out = 0;
    for (const auto& entry : unusual_sources()) out = std::max(out, entry.first.size());
    return out;
  }();
  return longest;
}

// The patterns carry no ESCAPE clause: the server's default escape character is the backslash.
QString escaped(const std::u32string& text) { return stock::escape_like(QString::fromStdU32String(text), u'\\'); }

class PatternSet {
 public:
  void exactly(const std::u32string& text) { patterns_.insert(escaped(text)); }
  void starting(const std::u32string& text) { patterns_.insert(escaped(text) + QLatin1Char('%')); }
  QStringList list() const { return QStringList(patterns_.begin(), patterns_.end()); }

 private:
  std::set<QString> patterns_;
};

// A stored name whose key ends at `prefix` is the prefix itself, or the prefix followed by junk;
// a stored name going on with other white space than one blank also leaves the plain path here.
void add_word_end(PatternSet& patterns, const std::u32string& prefix) {
  patterns.exactly(prefix);
  patterns.exactly(prefix + U' ');
  for (char32_t c : junk_characters()) {
    if (c != U' ') patterns.starting(prefix + c);
    patterns.starting(prefix + U' ' + c);
  }
}

}  // namespace

QStringList person_name_patterns(const QString& cleaned) {
  if (person_lookup_key(cleaned).isEmpty()) return {};
  std::u32string folded = core::unicode_casefold(cleaned).toStdU32String();
  std::size_t begin = 0;
  while (begin < folded.size() && is_separator(folded[begin])) ++begin;
  folded.erase(0, begin);

  PatternSet patterns;
  // Names stored with a leading blank or separator, which their key drops.
  for (char32_t c : junk_characters()) patterns.starting(std::u32string(1, c));

  // The plain path spells the folded text as it is; each unusual source of a piece leaves it
  // with a range of its own, and each place where a shorter key could end closes one off.
  std::u32string prefix;
  for (std::size_t at = 0;; ++at) {
    const bool word_ends = at > 0 && !is_separator(folded[at - 1]) && (at == folded.size() || is_separator(folded[at]));
    if (word_ends) add_word_end(patterns, prefix);
    if (at == folded.size()) break;
    for (std::size_t length = 1; length <= longest_unusual_piece() && at + length <= folded.size(); ++length) {
      const auto found = unusual_sources().find(folded.substr(at, length));
      if (found == unusual_sources().end()) continue;
      for (char32_t source : found->second) patterns.starting(prefix + source);
    }
    prefix.push_back(folded[at]);
  }
  return patterns.list();
}

}  // namespace crm
