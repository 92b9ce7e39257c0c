/*
 * Registers the document font on demand and names the family to draw with, both steered by one
 * flag.
 */
#include "modules/documents/document_pdf.h"

#include "core/config.h"

namespace documents {

void DocumentPDF::add_font_if_needed() {
  // A failed attempt leaves the flag false, so a later call tries again.
  if (_font_added) return;
  _font_added = add_dejavu_font(QStringLiteral("Font file '") + core::FONT_PATH() +
                                    QStringLiteral("' not found. Falling back to Arial."),
                                QStringLiteral("Font could not be loaded ("));
}

QString DocumentPDF::effective_font_family() const {
  return _font_added ? QStringLiteral("DejaVu") : QStringLiteral("Arial");
}

}  // namespace documents
