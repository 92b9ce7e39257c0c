#pragma once

// The index ranges of the person name lookup: LIKE patterns on the stored full name whose union
// holds every stored name the name rules can match to a typed text, without reading every person
// who shares its first word.

#include <QStringList>

namespace crm {

// LIKE patterns ('\' escapes) for the cleaned typed text `cleaned`. Whatever the case folding
// turns into the typed text is covered: characters whose fold is their case partner are left to
// the column's case-blind collation, every other source of a folded piece ("ß" for "ss", "İ" for
// "i" + U+0307, the Kelvin sign for "k") gets its own range. Empty when the text has no key.
QStringList person_name_patterns(const QString& cleaned);

}  // namespace crm
