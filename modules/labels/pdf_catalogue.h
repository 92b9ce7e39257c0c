#pragma once

// Catalogue entries for PDF files the page canvas wrote: Qt's PDF writer has no way to add one, so
// the canvas appends a standard incremental update (the catalogue object written again with every
// entry it had plus the new one, its cross-reference section and a trailer pointing back at the
// previous one). Readers take the newest catalogue; the original bytes stay unchanged in front.

#include <QByteArray>
#include <QString>

namespace labels {

// `pdf` with the catalogue entry `/name value` added. `value` is PDF object syntax. Raises
// core::RidodaError when the trailer or the catalogue cannot be found (a file this program did not
// write) or the catalogue already has an entry of that name.
QByteArray add_catalogue_entry(const QByteArray& pdf, const QByteArray& name, const QByteArray& value);

// `text` as a PDF literal string "( ... )": "\" escaped, and the brackets too unless they balance;
// characters beyond Latin-1 become "?".
QByteArray pdf_literal_string(const QString& text);

}  // namespace labels
