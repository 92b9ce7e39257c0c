#include "core/text_case.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace core {
namespace {

// Straight over the UTF-16 buffers, so no text (not even a lone surrogate) is re-encoded.
icu::UnicodeString to_icu(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString from_icu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString unicode_lower(const QString& text) {
  icu::UnicodeString u = to_icu(text);
  u.toLower(icu::Locale::getRoot());
  return from_icu(u);
}

QString unicode_upper(const QString& text) {
  icu::UnicodeString u = to_icu(text);
  u.toUpper(icu::Locale::getRoot());
  return from_icu(u);
}

QString unicode_casefold(const QString& text) {
  icu::UnicodeString u = to_icu(text);
  u.foldCase(U_FOLD_CASE_DEFAULT);
  return from_icu(u);
}

}  // namespace core
