#pragma once

// The page of every PDF table report: the title at the top of each page, "<page text> N" at the
// bottom, and the Unicode font "DejaVu" registered once per document when the font file is there.

#include "core/config.h"
#include "modules/reports/pdf_cell_writer.h"

namespace reports {

class ReportPDF : public PdfCellWriter {
 public:
  ReportPDF(const QString& title, const core::SafeLangDict& lang);

  // Registers "DejaVu" (regular and "B", both from the one font file) unless done already. Without
  // a font file it logs a warning and the document stays on "Arial"; never raises.
  void add_font_if_needed();
  void header() override;
  void footer() override;

  // "DejaVu" once the font is registered, else "Arial".
  QString font_family() const;

  QString title_text;
  core::SafeLangDict lang;
  bool font_added = false;
};

}  // namespace reports
