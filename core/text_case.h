#pragma once

// Full Unicode case mappings, not tied to any language, accent stripping, and the one fold of name searches. Qt's
// toLower/toCaseFolded map one code unit to one, so "İ" and "ß" come out wrong for keys that must match across sources.

#include <QString>

namespace core {

// Default full lower-case mapping (root locale): "İ" -> "i" + U+0307, "I" -> "i", "ı" stays.
QString unicode_lower(const QString& text);

// Default full upper-case mapping (root locale): "ß" -> "SS", "i" -> "I".
QString unicode_upper(const QString& text);

// Default full case folding (not the Turkic one): "İ" -> "i" + U+0307, "ß" -> "ss", "ı" stays.
QString unicode_casefold(const QString& text);

// Compatibility decomposition (NFKD) with every combining mark dropped: "ç" -> "c", "ü" -> "u",
// "ﬁ" -> "fi"; "ı" has no decomposition and stays. Keys compared without accents start here.
QString unicode_strip_marks(const QString& text);

// The fold of every search for a name (lists, pickers, completers, the search page): the Turkish lower case with
// I, ı, İ and i made one "i", since staff type names with and without Turkish letters. "YILMAZ", "Yilmaz" and
// "yılmaz" all give "yilmaz"; "IŞIK" and "ışık" give "işik". A search matches when the folded name contains the
// folded text. Not the key that tells two names apart.
QString name_search_key(const QString& text);

}  // namespace core
