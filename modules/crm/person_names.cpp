/*
 * Makes names comparable in two stages: cleaning collapses white space, then the lookup key drops
 * separators at both ends and folds case. The head match folds the cleaned typed text but keeps
 * its separators, because the one behind the key decides the answer.
 */
#include "modules/crm/person_names.h"

#include "core/text_case.h"
#include "modules/crm/text_rules.h"

#include <QStringList>

namespace crm {

bool is_name_separator(QChar c) {
  switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n':
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'-':
    case u'_':
    case 0x2013:
    case 0x2014:
      return true;
    default:
      return false;
  }
}

QString clean_person_name(const QVariant& value) {
  const std::u32string text = value_text(value).toStdU32String();
  QStringList words;
  std::u32string word;
  for (char32_t c : text) {
    if (is_white_space(c)) {
      if (!word.empty()) words << QString::fromStdU32String(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words << QString::fromStdU32String(word);
  return words.join(QLatin1Char(' '));
}

QString person_lookup_key(const QVariant& value) {
  const QString cleaned = clean_person_name(value);
  qsizetype begin = 0;
  qsizetype end = cleaned.size();
  while (begin < end && is_name_separator(cleaned[begin])) ++begin;
  while (end > begin && is_name_separator(cleaned[end - 1])) --end;
  return core::unicode_casefold(cleaned.mid(begin, end - begin));
}

bool is_prefix_match(const QVariant& raw_value, const QVariant& candidate_name) {
  const QString raw = core::unicode_casefold(clean_person_name(raw_value));
  const QString key = person_lookup_key(candidate_name);
  // Any text starts with an empty key, so a candidate of "-" would otherwise match each typed text
  // that begins with a separator.
  if (raw.isEmpty() || key.isEmpty()) return false;
  if (!raw.startsWith(key)) return false;
  // Equal lengths must return here, as the index below would lie past the end. For the key "ali
  // veli" (8 units) unit 8 is a blank in "ali veli - 0532" but "o" in "ali velioğlu".
  if (raw.size() == key.size()) return true;
  // Every separator lies in the BMP, so the UTF-16 unit after the key decides.
  return is_name_separator(raw[key.size()]);
}

}  // namespace crm
