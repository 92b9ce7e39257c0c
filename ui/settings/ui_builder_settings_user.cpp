// The User page of the settings tab: who is signed in to the cloud account, and the log-out button.

#include "core/account/tenant_manager.h"
#include "core/value_truth.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_widgets.h"
#include "ui/context/app_services.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <optional>

namespace settings_tab {

namespace {


// The record's value when it has one (not missing, null, false, zero or empty), as plain text.
std::optional<QString> account_value(const core::AccountRecord& record, const char* key) {
  // The end test must come first: the iterator may be dereferenced only when the key was found.
  const auto it = record.fields().find(key);
  if (it == record.fields().end() || core::_json_is_empty(*it)) return std::nullopt;
  return core::_json_text(*it);
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* display(const QString& value) {
  auto* edit = new QLineEdit(value);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

// Takes the shown values from the stored account record and, for the user name alone, from the
// session user as well. They are read once, so the page does not follow later changes. As the page
// has no parent, the caller takes it over, and the pointers put into settings_widgets are valid
// only as long as it lives.
QWidget* build_user_page(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  SettingsWidgets& fields = screen.settings_widgets;
  const core::TenantManager tenant_manager;
  const core::AccountRecord record = tenant_manager.load_account_record();
  const QString dash = QStringLiteral("-");
  // The user name defaults to empty instead of the dash, because empty is what sends it on to the
  // session user. With no customer_username and a session user "ayse" the page shows "ayse"; with
  // neither it shows "-". E-mail and phone have no second source and go straight to the dash.
  QString username = account_value(record, "customer_username").value_or(QString());
  if (username.isEmpty()) {
    const QVariant own = w.current_user.value(QStringLiteral("username"));
    username = core::is_empty_value(own) ? dash : own.toString();
  }
  const QString email = account_value(record, "customer_email").value_or(dash);
  const QString phone = account_value(record, "customer_phone").value_or(dash);

  auto* user_tab = new QWidget;
  auto* user_layout = new QVBoxLayout(user_tab);
  fields.user_settings_tab = user_tab;

  auto* session_group = new QGroupBox(page_text(w, "active_session", "Active Session"));
  auto* session_layout = new QFormLayout(session_group);
  fields.current_username_display = display(username);
  fields.current_email_display = display(email);
  fields.current_phone_display = display(phone);
  session_layout->addRow(page_text(w, "username_label", "Username:"), fields.current_username_display);
  session_layout->addRow(page_text(w, "email_label", "E-Mail:"), fields.current_email_display);
  session_layout->addRow(page_text(w, "phone_no_short", "Phone No:"), fields.current_phone_display);
  user_layout->addWidget(session_group);

  auto* operations_group = new QGroupBox(page_text(w, "session_operations", "Session Operations"));
  auto* operations_layout = new QVBoxLayout(operations_group);
  auto* logout = new QPushButton(w._get_icon(QStringLiteral("SP_DialogCloseButton")), page_text(w, "log_out", "Log Out"));
  logout->setObjectName(QStringLiteral("dangerButton"));
  logout->setToolTip(QStringLiteral("Mevcut kullanıcı oturumunu kapatır ve giriş ekranına döner."));
  // The button only calls the screen's slot and signs nobody out itself. With the screen as
  // receiver, Qt drops the connection when the screen is destroyed.
  QObject::connect(logout, &QPushButton::clicked, &screen, &SettingsScreen::logout_clicked);
  fields.logout_user_btn = logout;
  // The left alignment keeps the button at its own width; without it the layout would stretch it
  // across the group.
  operations_layout->addWidget(logout, 0, Qt::AlignLeft);
  user_layout->addWidget(operations_group);
  user_layout->addStretch();
  return user_tab;
}

}  // namespace settings_tab
