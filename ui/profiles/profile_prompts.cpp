#include "ui/profiles/profile_prompts.h"

#include "core/auth/auth_repository.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace profile_prompts {

QString failure_text(const std::exception& error, const QString& what_failed) {
  if (dynamic_cast<const core::ValidationError*>(&error)) return QString::fromUtf8(error.what());
  qCCritical(lc_config).noquote() << what_failed + QStringLiteral(": ") + QString::fromUtf8(error.what());
  return what_failed + QStringLiteral(". Veritabanı işlemi tamamlanamadı.");
}

bool confirm_profile_password(QWidget* parent, core::BaseDBAdapter& db, const QString& profile_id,
                              const QString& name) {
  core::auth::AuthRepository repo(db, profile_id);
  if (!repo.has_admin_password(profile_id)) return true;
  bool ok = false;
  const QString typed = QInputDialog::getText(
      parent, QStringLiteral("Profil Şifresi"),
      QStringLiteral("'%1' profili şifreli. Silmek için profil şifresini girin:").arg(name), QLineEdit::Password,
      QString(), &ok);
  if (!ok) return false;
  if (!repo.verify_profile_password(typed, profile_id)) {
    QMessageBox::critical(parent, QStringLiteral("Hata"),
                          QStringLiteral("'%1' profili için şifre yanlış. Profil silinmedi.").arg(name));
    return false;
  }
  return true;
}

}  // namespace profile_prompts
