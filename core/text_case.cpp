#include "core/text_case.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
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

QString name_search_key(const QString& text) {
  QString out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // Only these need more than one character's own mapping: Σ lowers by its neighbours, a combining dot above goes
    // with the I before it, and characters beyond the BMP come in two units.
    if (c == 0x03A3 || c == 0x0307 || QChar::isSurrogate(c)) {
      icu::UnicodeString u = to_icu(text);
      u.toLower(icu::Locale("tr"));
      return from_icu(u).replace(QChar(0x0131), QLatin1Char('i'));
    }
    out[i] = c == u'I' || c == 0x0130 || c == 0x0131 ? QChar(u'i') : QChar(QChar::toLower(c));
  }
  return out;
}

QString unicode_strip_marks(const QString& text) {
  const icu::UnicodeString source = to_icu(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  icu::UnicodeString decomposed;
  if (U_SUCCESS(status)) decomposed = nfkd->normalize(source, status);
  if (U_FAILURE(status)) decomposed = source;

  QString out;
  out.reserve(decomposed.length());
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 cp = decomposed.char32At(i);
    i += U16_LENGTH(cp);
    if (u_getCombiningClass(cp) != 0) continue;
    if (QChar::requiresSurrogates(static_cast<char32_t>(cp))) {
      out.append(QChar(QChar::highSurrogate(static_cast<char32_t>(cp))));
      out.append(QChar(QChar::lowSurrogate(static_cast<char32_t>(cp))));
    } else {
      out.append(QChar(static_cast<char16_t>(cp)));
    }
  }
  return out;
}

}  // namespace core
