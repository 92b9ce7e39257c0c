/*
 * Runs a page's action inside a catch-all, logs what it throws and turns the exception into the
 * sentence the user sees.
 */
#include "ui/widgets/user_action.h"

#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"

namespace definitions {

QString failure_text(const std::exception& error, const QString& database_text) {
  // This test comes first because such an error also passes the plain database test further down,
  // which would answer with the caller's general text.
  if (core::is_database_failure(error) && core::is_disk_full_failure(error)) return core::database_failure_message(error);
  if (core::is_retryable_database_failure(error)) return database_text + QStringLiteral(" İşlem yeniden denenebilir.");
  if (core::is_database_failure(error)) return database_text;
  if (const auto* own = dynamic_cast<const core::RidodaError*>(&error)) return own->qmessage();
  return QStringLiteral("Beklenmeyen bir hata oluştu.");
}

void run_action(QWidget* parent, const QString& name, const QString& database_text,
                const std::function<void()>& action) {
  QString text;
  try {
    action();
    return;
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << name + QStringLiteral(" failed: ") + QString::fromUtf8(e.what());
    text = failure_text(e, database_text);
  } catch (...) {
    qCCritical(lc_config).noquote() << name + QStringLiteral(" failed: unknown error");
    text = QStringLiteral("Beklenmeyen bir hata oluştu.");
  }
  // The box is shown outside the first try, so it needs a handler of its own: a std::exception
  // from it is logged and goes no further.
  try {
    prompts::critical(parent, QStringLiteral("Hata"), text);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Error box could not be shown: ") + QString::fromUtf8(e.what());
  }
}

}  // namespace definitions
