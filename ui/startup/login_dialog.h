#pragma once

#include "core/config.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class BaseDBAdapter;
namespace db {
class SettingsManager;
}
namespace auth {
class AuthRepository;
}
}  // namespace core

// Shown when the check itself could not run (the database did not answer).
inline constexpr const char* SIGN_IN_CHECK_FAILED =
    "Giriş bilgileri şu anda denetlenemedi. Lütfen biraz sonra tekrar deneyin.";

// The profile's sign-in: the user picks a name and types a password. Accepted only after the
// checks of the user store passed; the selected_ fields then describe the signed-in user.
class UserLoginDialog : public QDialog {
  Q_OBJECT

 public:
  // Building the user store runs its repair steps; a failure there (no database) escapes.
  UserLoginDialog(core::db::SettingsManager& settings_manager, const core::SafeLangDict& lang,
                  QWidget* parent = nullptr);
  ~UserLoginDialog() override;

  core::db::SettingsManager& sm;
  core::BaseDBAdapter& db;
  QString profile_id;
  std::unique_ptr<core::auth::AuthRepository> auth_repo;
  core::SafeLangDict lang;

  QComboBox* user_combo = nullptr;
  QLineEdit* pass_edit = nullptr;
  QPushButton* login_button = nullptr;
  QPushButton* cancel_button = nullptr;

  std::optional<QString> selected_user_role;
  // "ALL" (QString) for an administrator, else the permission codes (QStringList).
  QVariant selected_user_permissions;
  std::optional<QString> selected_user_name;
  std::optional<QString> selected_username;
  // No value: no restriction (an administrator).
  std::optional<QStringList> selected_allowed_depots = QStringList();
  std::optional<QStringList> selected_allowed_cash = QStringList();
  std::optional<QStringList> selected_allowed_card = QStringList();

  void _apply_styles();
  // The dialog's style sheet for one theme's colour map (missing keys take the fallbacks).
  static QString _style_sheet_for(const QVariantMap& colours);

 public slots:
  void verify_and_accept();

 private:
  void _fill_users();
  void _refuse_password();
  QString _text(const char* key, const char* default_text) const;
};
