#pragma once

#include "core/config.h"

#include <QDialog>
#include <QString>

#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class TenantManager;
namespace http_client {
struct HttpResponse;
}
}  // namespace core

// The cloud account sign-in: asks for the account's user name and password, signs in at the
// cloud service and hands the account record to the TenantManager. Accepted only after the
// record is stored.
class TenantLoginDialog : public QDialog {
  Q_OBJECT

 public:
  using json = nlohmann::ordered_json;

  explicit TenantLoginDialog(core::TenantManager* tenant_manager, const core::SafeLangDict& lang = {},
                             QWidget* parent = nullptr);

  // The cloud service base URL followed by "/api/login.php".
  static QString API_LOGIN_URL();

  core::TenantManager* tenant_manager = nullptr;
  core::SafeLangDict lang;

  QLineEdit* username_input = nullptr;
  QLineEdit* password_input = nullptr;
  QLabel* status_label = nullptr;
  QPushButton* cancel_button = nullptr;
  QPushButton* retry_button = nullptr;

  void _set_status(const QString& message);
  void _set_loading(bool loading);

  // Reply readers of the sign-in. _parse_api_response raises core::RidodaError with the text to
  // show after "Sunucuya baglanilamadi: ".
  static json _parse_api_response(const core::http_client::HttpResponse& reply);
  static json _normalize_api_data(const json& data, const QString& login_username);
  static json _extract_customer_row(const json& source, const QString& login_username);
  static json _pick_customer_from_list(const json& customers, const json& source, const QString& login_username);

  // The computer's network name, trimmed; "PC" when empty.
  static QString _device_name_from(const QString& host_name);
  static QString _style_sheet(const core::ColourMap& theme);

 public slots:
  void _attempt_login();

 private:
  void _build_ui();
  void _apply_styles();
  QString _text(const char* key, const char* default_text) const;
};
