/*
 * Tests for a database failure first, then for the program's own error type, and falls back to a
 * fixed sentence.
 */
#include "ui/widgets/error_text.h"

#include "core/errors.h"

QString shown_error(const std::exception& error) {
  if (core::is_database_failure(error)) return core::database_failure_message(error);
  if (const auto* own = dynamic_cast<const core::RidodaError*>(&error)) return own->qmessage();
  return QStringLiteral("Beklenmeyen bir hata oluştu.");
}
