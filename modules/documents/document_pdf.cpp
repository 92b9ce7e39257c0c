#include "modules/documents/document_pdf.h"

#include "core/config.h"
#include "core/logging.h"

#include <exception>

namespace documents {

void DocumentPDF::add_font_if_needed() {
  if (_font_added) return;
  const std::optional<QString> path = core::resolve_font_path();
  if (!path) {
    qCWarning(lc_config).noquote() << QStringLiteral("Font file '") + core::FONT_PATH() +
                                          QStringLiteral("' not found. Falling back to Arial.");
    return;
  }
  try {
    add_font(QStringLiteral("DejaVu"), QString(), *path);
    add_font(QStringLiteral("DejaVu"), QStringLiteral("B"), *path);
    _font_added = true;
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Font could not be loaded (") + *path + QStringLiteral("): ") +
                                           QString::fromUtf8(e.what());
  }
}

QString DocumentPDF::effective_font_family() const {
  return _font_added ? QStringLiteral("DejaVu") : QStringLiteral("Arial");
}

}  // namespace documents
