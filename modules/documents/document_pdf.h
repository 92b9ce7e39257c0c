#pragma once

// The page of the A4 invoice and receipt: the cell writer with the Unicode font "DejaVu" when a
// font file can be used, and no running header or footer.

#include "modules/reports/pdf_cell_writer.h"

namespace documents {

class DocumentPDF : public reports::PdfCellWriter {
 public:
  DocumentPDF() = default;

  // Registers "DejaVu" (regular and "B", both from the one font file) unless done already. Without
  // a usable file it logs a warning or an error and the document stays on "Arial"; never raises.
  void add_font_if_needed();
  // "DejaVu" once the font is registered, else "Arial".
  QString effective_font_family() const;

 private:
  bool _font_added = false;
};

}  // namespace documents
