#include "ui/startup/login_dialog.h"

#include "core/auth/auth_internal.h"
#include "core/auth/auth_repository.h"
#include "core/records/settings_manager.h"
#include "core/text_case.h"
#include "ui/widgets/enter_key.h"

#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace {

QString row_text(const core::Row& row, const char* key) {
  return core::auth::detail::value_text(row.value(QString::fromLatin1(key)));
}

}  // namespace

UserLoginDialog::UserLoginDialog(core::db::SettingsManager& settings_manager, const core::SafeLangDict& language,
                                 QWidget* parent)
    : QDialog(parent),
      sm(settings_manager),
      db(settings_manager.db),
      profile_id(settings_manager.profile_id),
      auth_repo(std::make_unique<core::auth::AuthRepository>(settings_manager.db, settings_manager.profile_id)),
      lang(language) {
  setWindowTitle(_text("user_login", "User Login"));
  setMinimumSize(520, 260);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("loginCard"));
  outer->addWidget(card);
  auto* card_layout = new QVBoxLayout(card);
  card_layout->setContentsMargins(22, 22, 22, 22);

  auto* title = new QLabel(_text("user_login", "User Login"), card);
  title->setObjectName(QStringLiteral("loginTitle"));
  card_layout->addWidget(title);
  auto* hint = new QLabel(
      _text("login_hint", "Select a user. If there is no staff and profile password is off, it can be left blank."),
      card);
  hint->setObjectName(QStringLiteral("loginHint"));
  hint->setWordWrap(true);
  card_layout->addWidget(hint);

  auto* form = new QFormLayout();
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
  form->setHorizontalSpacing(14);
  form->setVerticalSpacing(12);
  user_combo = new QComboBox(card);
  pass_edit = new QLineEdit(card);
  form->addRow(_text("user", "User"), user_combo);
  form->addRow(_text("password", "Password"), pass_edit);
  card_layout->addLayout(form);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  cancel_button = new QPushButton(_text("cancel", "Cancel"), card);
  cancel_button->setObjectName(QStringLiteral("secondaryButton"));
  cancel_button->setMinimumHeight(40);
  login_button = new QPushButton(_text("login_btn", "Login"), card);
  login_button->setObjectName(QStringLiteral("primaryButton"));
  login_button->setMinimumHeight(40);
  login_button->setDefault(true);
  buttons->addWidget(cancel_button);
  buttons->addWidget(login_button);
  card_layout->addLayout(buttons);

  _fill_users();
  user_combo->setMinimumHeight(46);

  pass_edit->setEchoMode(QLineEdit::Password);
  pass_edit->setPlaceholderText(_text("password_optional_ph", "Password (leave blank if not needed)"));
  pass_edit->setMinimumHeight(46);
  connect(pass_edit, &QLineEdit::returnPressed, this, &UserLoginDialog::verify_and_accept);
  ui::keep_enter_in_field(pass_edit);
  connect(login_button, &QPushButton::clicked, this, &UserLoginDialog::verify_and_accept);
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

  _apply_styles();
  pass_edit->setFocus();
}

UserLoginDialog::~UserLoginDialog() = default;

QString UserLoginDialog::_text(const char* key, const char* default_text) const {
  return lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
}

void UserLoginDialog::_fill_users() {
  std::set<std::pair<QString, QString>> seen;
  core::Rows admins;
  core::Rows others;
  for (const core::Row& row : auth_repo->get_all_users()) {
    const std::pair<QString, QString> key{core::unicode_lower(row_text(row, "username").trimmed()),
                                          core::unicode_lower(row_text(row, "role").trimmed())};
    if (!seen.insert(key).second) continue;
    (row_text(row, "role") == QLatin1String("admin") ? admins : others).append(row);
  }
  auto display = [](const core::Row& row, const QString& last_resort) {
    QString name = row_text(row, "full_name");
    if (name.isEmpty()) name = row_text(row, "username");
    return name.isEmpty() ? last_resort : name;
  };
  const QString admin_text = _text("role_admin", "Admin");
  const QString staff_text = _text("role_employee", "Staff");
  for (const core::Row& row : admins)
    user_combo->addItem(display(row, QStringLiteral("Yönetici")) + QStringLiteral(" (") + admin_text +
                            QLatin1Char(')'),
                        row.value(QStringLiteral("id")));
  if (!admins.isEmpty() && !others.isEmpty()) user_combo->insertSeparator(user_combo->count());
  for (const core::Row& row : others)
    user_combo->addItem(display(row, QString()) + QStringLiteral(" (") + staff_text + QLatin1Char(')'),
                        row.value(QStringLiteral("id")));
}

void UserLoginDialog::_refuse_password() {
  QMessageBox::warning(this, QStringLiteral("Hata"), QStringLiteral("Sifre yanlis!"));
  pass_edit->clear();
  pass_edit->setFocus();
}

void UserLoginDialog::verify_and_accept() {
  const QString user_id = user_combo->currentData().toString();
  const QString password = pass_edit->text();
  if (user_id.isEmpty()) {
    QMessageBox::warning(this, QStringLiteral("Hata"), QStringLiteral("Kullanici secilmedi."));
    return;
  }
  try {
    if (!auth_repo->verify_credentials(user_id, password)) {
      _refuse_password();
      return;
    }
    const std::optional<core::Row> user = auth_repo->get_user_by_id(user_id);
    if (!user) return;
    const QString role = row_text(*user, "role");
    selected_user_role = role;
    selected_user_name = row_text(*user, "full_name");
    selected_username = row_text(*user, "username");
    const bool is_admin = role == QLatin1String("admin");
    if (is_admin && auth_repo->has_admin_password(profile_id) &&
        !auth_repo->verify_profile_password(password, profile_id, true)) {
      _refuse_password();
      return;
    }
    if (is_admin) {
      selected_user_permissions = QStringLiteral("ALL");
      selected_allowed_depots.reset();
      selected_allowed_cash.reset();
      selected_allowed_card.reset();
    } else {
      selected_user_permissions = auth_repo->get_user_permissions(user_id);
      selected_allowed_depots = auth_repo->get_access_scopes(user_id, QString::fromLatin1(core::auth::SCOPE_DEPOT));
      selected_allowed_cash =
          auth_repo->get_access_scopes(user_id, QString::fromLatin1(core::auth::SCOPE_CASH_ACCOUNT));
      selected_allowed_card =
          auth_repo->get_access_scopes(user_id, QString::fromLatin1(core::auth::SCOPE_CARD_ACCOUNT));
    }
  } catch (const std::exception& e) {
    // A database failure keeps the dialog open; the user may try again or cancel. The server's
    // own words go to the log only.
    qCCritical(lc_auth, "Giris dogrulanamadi: %s", e.what());
    QMessageBox::critical(this, QStringLiteral("Hata"), QString::fromUtf8(SIGN_IN_CHECK_FAILED));
    return;
  }
  accept();
}

QString UserLoginDialog::_style_sheet_for(const QVariantMap& colours) {
  auto colour = [&](const char* key, const char* fallback) {
    const QString k = QString::fromLatin1(key);
    return QColor(colours.contains(k) ? colours.value(k).toString() : QString::fromLatin1(fallback));
  };
  const QColor primary = colour("primary", "#285430");
  const QColor secondary = colour("secondary", "#5F8D4E");
  const QColor background = colour("background", "#F1F8E9");
  const QColor text_light = colour("text_light", "#FFFFFF");
  const QColor danger = colour("danger", "#D32F2F");

  const bool light_bg = background.lightness() > 120;
  const QColor dialog_bg = light_bg ? background.darker(170) : background.lighter(115);
  const QColor card_start = primary.lightness() > 120 ? primary.darker(185) : primary.darker(120);
  const QColor card_end = secondary.lightness() > 120 ? secondary.darker(165) : secondary.darker(120);
  const QColor field_bg = secondary.lightness() > 120 ? secondary.darker(210) : secondary.lighter(110);
  const QColor field_border = secondary.lightness() < 140 ? secondary.lighter(145) : secondary.darker(105);
  const QColor muted_text = text_light.lighter(115);
  const QColor button_secondary_bg = light_bg ? background.darker(145) : background.lighter(120);
  const QColor button_secondary_hover = light_bg ? background.darker(160) : background.lighter(135);

  const QString tl = text_light.name();
  QString css;
  css += QStringLiteral("QDialog { background-color: %1; color: %2; }\n").arg(dialog_bg.name(), tl);
  css += QStringLiteral(
             "QFrame#loginCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); "
             "border: 1px solid %3; border-radius: 18px; }\n")
             .arg(card_start.name(), card_end.name(), field_border.name());
  css += QStringLiteral("QLabel { color: %1; font-size: 13px; background: transparent; }\n").arg(tl);
  css += QStringLiteral("QLabel#loginTitle { font-size: 24px; font-weight: 700; color: %1; margin-bottom: 4px; }\n")
             .arg(tl);
  css += QStringLiteral("QLabel#loginHint { color: %1; font-size: 13px; line-height: 1.35; margin-bottom: 10px; }\n")
             .arg(muted_text.name());
  css += QStringLiteral(
             "QComboBox, QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 10px 12px; "
             "min-height: 24px; background: %2; color: %3; selection-background-color: %4; "
             "selection-color: %3; }\n")
             .arg(field_border.name(), field_bg.name(), tl, secondary.name());
  css += QStringLiteral("QComboBox:focus, QLineEdit:focus { border: 1px solid %1; background: %2; }\n")
             .arg(tl, card_start.lighter(115).name());
  css += QStringLiteral("QLineEdit::placeholder { color: %1; }\n").arg(muted_text.name());
  css += QStringLiteral("QComboBox::drop-down { border: 0; width: 28px; }\n");
  css += QStringLiteral(
             "QComboBox QAbstractItemView { background-color: %1; color: %2; selection-background-color: %3; "
             "selection-color: %2; padding: 6px; outline: 0; border: 1px solid %4; }\n")
             .arg(field_bg.name(), tl, secondary.name(), field_border.name());
  css += QStringLiteral(
             "QPushButton { border-radius: 10px; padding: 10px 16px; border: 1px solid transparent; color: %1; }\n")
             .arg(tl);
  css += QStringLiteral("QPushButton#primaryButton { background-color: %1; color: %2; font-weight: bold; }\n")
             .arg(primary.name(), tl);
  css += QStringLiteral("QPushButton#primaryButton:hover { background-color: %1; }\n").arg(secondary.name());
  css += QStringLiteral("QPushButton#secondaryButton { background-color: %1; color: %2; border-color: %3; }\n")
             .arg(button_secondary_bg.name(), tl, field_border.name());
  css += QStringLiteral("QPushButton#secondaryButton:hover { background-color: %1; }\n")
             .arg(button_secondary_hover.name());
  css += QStringLiteral("QPushButton:pressed { background-color: %1; }\n").arg(danger.name());
  return css;
}

void UserLoginDialog::_apply_styles() {
  QString theme_name = core::auth::detail::value_text(sm.get_setting(QStringLiteral("theme_name"),
                                                                     QStringLiteral("Green Harmony")))
                           .trimmed();
  if (theme_name.isEmpty()) theme_name = QStringLiteral("Green Harmony");

  auto as_map = [](const core::ColourMap& colours) {
    QVariantMap map;
    for (const auto& [key, value] : colours) map.insert(key, value);
    return map;
  };
  QVariantMap themes;
  for (const auto& [name, colours] : core::APP_THEMES()) themes.insert(name, as_map(colours));
  const QVariantMap custom = core::auth::_load_custom_themes();
  for (auto it = custom.constBegin(); it != custom.constEnd(); ++it) themes.insert(it.key(), it.value());

  // An unknown name falls back to the built-in theme, not to a custom one of the same name.
  const QVariantMap colours = themes.contains(theme_name)
                                  ? themes.value(theme_name).toMap()
                                  : as_map(core::APP_THEMES().value(QStringLiteral("Green Harmony")));
  setStyleSheet(_style_sheet_for(colours));
}
