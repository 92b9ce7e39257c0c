#include "ui/startup/tenant_login.h"

#include "core/bounded_json.h"
#include "core/errors.h"
#include "core/http_client.h"
#include "core/account/tenant_manager.h"
#include "ui/widgets/enter_key.h"

#include <QColor>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace hc = core::http_client;
using json = TenantLoginDialog::json;

namespace {

constexpr int kLoginTimeoutSeconds = 20;
constexpr int kSecondRedirectTimeoutSeconds = 15;

const QString kNoAccountDataText = QStringLiteral("Sunucu yanitinda hesap bilgisi bulunamadi.");
const QString kStoreFailedPrefix = QStringLiteral("Hesap bilgileri kaydedilemedi: ");

using Source = std::pair<const json*, const char*>;

// The first value that is not empty, or nullptr.
const json* first_non_empty(std::initializer_list<Source> sources) {
  for (const auto& [object, key] : sources) {
    if (!object || !object->is_object()) continue;
    const auto it = object->find(key);
    if (it != object->end() && !core::_json_is_empty(*it)) return &*it;
  }
  return nullptr;
}

// Text form of the first non-empty value; empty text when there is none.
QString first_text(std::initializer_list<Source> sources) {
  const json* value = first_non_empty(sources);
  return value ? core::_json_text(*value) : QString();
}

QString wanted(std::initializer_list<Source> sources) { return first_text(sources).trimmed().toLower(); }

json object_copy(const json& value) { return value.is_object() ? value : json::object(); }

}  // namespace

TenantLoginDialog::TenantLoginDialog(core::TenantManager* tenant_manager_, const core::SafeLangDict& lang_,
                                     QWidget* parent)
    : QDialog(parent), tenant_manager(tenant_manager_), lang(lang_) {
  setWindowTitle(_text("tenant_login_title", "Bulut Hesabına Giriş"));
  setModal(true);
  setMinimumWidth(540);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  _build_ui();
  _apply_styles();
}

QString TenantLoginDialog::API_LOGIN_URL() { return core::cloud_url(QStringLiteral("/api/login.php")); }

QString TenantLoginDialog::_text(const char* key, const char* default_text) const {
  return lang.get(QString::fromUtf8(key), QString::fromUtf8(default_text));
}

void TenantLoginDialog::_build_ui() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);
  outer->setSpacing(0);

  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("card"));
  auto* card_layout = new QVBoxLayout(card);
  card_layout->setContentsMargins(24, 24, 24, 24);
  card_layout->setSpacing(14);

  auto* title = new QLabel(_text("tenant_login_title", "Bulut Hesabına Giriş"), card);
  title->setObjectName(QStringLiteral("title"));
  auto* subtitle = new QLabel(
      _text("tenant_login_subtitle", "Devam etmek için bulut hesabınızın kullanıcı adını ve şifresini girin."), card);
  subtitle->setWordWrap(true);
  subtitle->setObjectName(QStringLiteral("subtitle"));

  username_input = new QLineEdit(card);
  username_input->setPlaceholderText(_text("username_placeholder", "Username"));
  username_input->setClearButtonEnabled(true);
  password_input = new QLineEdit(card);
  password_input->setPlaceholderText(_text("password", "Password"));
  password_input->setEchoMode(QLineEdit::Password);

  auto* form = new QFormLayout();
  form->setLabelAlignment(Qt::AlignLeft);
  form->setFormAlignment(Qt::AlignTop);
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(10);
  form->addRow(_text("user", "User"), username_input);
  form->addRow(_text("password", "Password"), password_input);

  status_label = new QLabel(QString(), card);
  status_label->setWordWrap(true);
  status_label->setObjectName(QStringLiteral("status"));
  status_label->setVisible(false);

  cancel_button = new QPushButton(_text("cancel", "Cancel"), card);
  retry_button = new QPushButton(_text("connect", "Connect"), card);
  retry_button->setObjectName(QStringLiteral("primaryButton"));
  retry_button->setDefault(true);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(cancel_button);
  buttons->addWidget(retry_button);

  card_layout->addWidget(title);
  card_layout->addWidget(subtitle);
  card_layout->addLayout(form);
  card_layout->addWidget(status_label);
  card_layout->addLayout(buttons);
  outer->addWidget(card);

  connect(username_input, &QLineEdit::returnPressed, this, &TenantLoginDialog::_attempt_login);
  connect(password_input, &QLineEdit::returnPressed, this, &TenantLoginDialog::_attempt_login);
  ui::keep_enter_in_field(username_input);
  ui::keep_enter_in_field(password_input);
  connect(retry_button, &QPushButton::clicked, this, &TenantLoginDialog::_attempt_login);
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

QString TenantLoginDialog::_style_sheet(const core::ColourMap& theme) {
  const QString primary = theme.value(QStringLiteral("primary"), QStringLiteral("#285430"));
  const QString secondary = theme.value(QStringLiteral("secondary"), QStringLiteral("#5F8D4E"));
  const QString background = theme.value(QStringLiteral("background"), QStringLiteral("#F1F8E9"));
  const QString text_dark = theme.value(QStringLiteral("text_dark"), QStringLiteral("#000000"));
  const QString text_light = theme.value(QStringLiteral("text_light"), QStringLiteral("#FFFFFF"));
  const QString danger = theme.value(QStringLiteral("danger"), QStringLiteral("#D32F2F"));

  const QColor base(background);
  const int lightness = base.lightness();
  const QString card_bg = lightness < 235 ? base.lighter(105).name() : QStringLiteral("#FFFFFF");
  const QString border = lightness > 110 ? base.darker(110).name() : QStringLiteral("#B7C6AE");
  const QString field_bg = lightness < 245 ? base.lighter(108).name() : QStringLiteral("#FFFFFF");

  return QStringLiteral(
             "QDialog { background-color: %1; color: %2; }\n"
             "QFrame#card { background-color: %3; border: 1px solid %4; border-radius: 12px; }\n"
             "QLabel#title { font-size: 22px; font-weight: 700; color: %5; }\n"
             "QLabel#subtitle { color: %2; font-size: 12px; }\n"
             "QLabel#status { border-radius: 8px; padding: 10px; background: #FBE9E7; color: #7F1D1D; "
             "border: 1px solid %6; font-size: 12px; }\n"
             "QLineEdit { border: 1px solid %4; border-radius: 6px; padding: 8px 10px; background: %7; "
             "color: #111111; min-height: 18px; }\n"
             "QLineEdit::placeholder { color: #4B5563; }\n"
             "QLineEdit:focus { border: 2px solid %8; }\n"
             "QPushButton { border: 1px solid %4; border-radius: 6px; padding: 8px 14px; background: %3; "
             "color: %2; font-weight: 600; min-width: 120px; }\n"
             "QPushButton:hover { border: 1px solid %8; }\n"
             "QPushButton#primaryButton { background: %5; border: 1px solid %5; color: %9; }\n"
             "QPushButton#primaryButton:hover { background: %8; border: 1px solid %8; }\n"
             "QPushButton#primaryButton:disabled { background: #9FB69B; border: 1px solid #9FB69B; }\n")
      .arg(background, text_dark, card_bg, border, primary, danger, field_bg, secondary, text_light);
}

void TenantLoginDialog::_apply_styles() {
  // The sign-in keeps its own look; it does not follow the theme chosen in the settings.
  setStyleSheet(_style_sheet(core::APP_THEMES().value(QStringLiteral("Green Harmony"))));
}

void TenantLoginDialog::_set_status(const QString& message) {
  status_label->setText(message);
  status_label->setVisible(!message.isEmpty());
}

void TenantLoginDialog::_set_loading(bool loading) {
  retry_button->setEnabled(!loading);
  cancel_button->setEnabled(!loading);
  username_input->setEnabled(!loading);
  password_input->setEnabled(!loading);
  retry_button->setText(loading ? _text("connecting", "Connecting...") : _text("connect", "Connect"));
}

QString TenantLoginDialog::_device_name_from(const QString& host_name) {
  const QString name = host_name.trimmed();
  return name.isEmpty() ? QStringLiteral("PC") : name;
}

void TenantLoginDialog::_attempt_login() {
  const QString username = username_input->text().trimmed();
  const QString password = password_input->text();
  if (username.isEmpty() || password.isEmpty()) {
    _set_status(QStringLiteral("Lutfen kullanici adi ve sifre alanlarini doldurun."));
    return;
  }
  const QList<QPair<QString, QString>> form = {
      {QStringLiteral("username"), username},
      {QStringLiteral("password"), password},
      {QStringLiteral("device_name"), _device_name_from(QSysInfo::machineHostName())},
  };

  _set_status(QString());
  _set_loading(true);

  json reply_object;
  try {
    const QUrl login_url(API_LOGIN_URL());
    const auto post = [&form](const QUrl& url, int timeout) {
      hc::RequestOptions options;
      options.timeout = timeout;
      options.verify = hc::requests_verify();
      options.max_body = core::bounded_json::kReplyLimit;
      return hc::post_form(url, form, options);
    };
    // Each redirect is resolved against the sign-in address and followed with the same form, but
    // only within the same origin (or up to https): the form carries the password.
    const auto follow = [&](const hc::HttpResponse& reply, int timeout) {
      if (reply.location.isEmpty()) throw core::RidodaError(QStringLiteral("API yonlendirme adresi alinamadi."));
      const QUrl target = hc::resolve_location(login_url, reply.location);
      if (!hc::is_safe_redirect(login_url, target))
        throw core::RidodaError(QStringLiteral("API yonlendirme adresi guvenli degil: ") + target.toString());
      return post(target, timeout);
    };

    hc::HttpResponse reply = post(login_url, kLoginTimeoutSeconds);
    if (hc::is_redirect_status(reply.status)) reply = follow(reply, kLoginTimeoutSeconds);
    reply_object = _parse_api_response(reply);
    if (hc::is_redirect_status(reply.status)) {
      reply = follow(reply, kSecondRedirectTimeoutSeconds);
      reply_object = _parse_api_response(reply);
    }
  } catch (const std::exception& error) {
    _set_status(QStringLiteral("Sunucuya baglanilamadi: ") + QString::fromUtf8(error.what()));
    _set_loading(false);
    return;
  }
  _set_loading(false);

  const auto status = reply_object.find("status");
  if (status == reply_object.end() || !status->is_string() || status->get_ref<const std::string&>() != "success") {
    const json message = reply_object.value("message", json());
    _set_status(core::_json_is_empty(message) ? QStringLiteral("Giris basarisiz.") : core::_json_text(message));
    return;
  }
  const json data = reply_object.value("data", json());
  if (!data.is_object() && !data.is_array()) {
    _set_status(kNoAccountDataText);
    return;
  }
  const json record = _normalize_api_data(data, username);
  try {
    if (!tenant_manager) throw core::RidodaError(QStringLiteral("Hesap yoneticisi yok."));
    tenant_manager->save_from_api(record);
  } catch (const std::exception& error) {
    _set_status(kStoreFailedPrefix + QString::fromUtf8(error.what()));
    return;
  }
  accept();
}

json TenantLoginDialog::_parse_api_response(const hc::HttpResponse& reply) {
  const json decoded = core::bounded_json::parse_reply(reply.body);
  if (reply.status < 400) {
    if (decoded.is_object()) return decoded;
    throw core::RidodaError(QStringLiteral("Sunucudan gecersiz JSON yaniti alindi."));
  }
  const auto error_text = [](const json& object) {
    const json message = object.value("message", json());
    return core::_json_text(core::_json_is_empty(message) ? object.value("code", json()) : message).trimmed();
  };
  if (decoded.is_object()) {
    const QString text = error_text(decoded);
    if (!text.isEmpty()) throw core::RidodaError(text);
  } else {
    const QByteArray trimmed = reply.body.trimmed();
    if (!trimmed.isEmpty()) {
      const json again = core::bounded_json::parse_reply(trimmed);
      if (again.is_object()) {
        const QString text = error_text(again);
        if (!text.isEmpty()) throw core::RidodaError(text);
      }
    }
  }
  throw core::RidodaError(hc::status_error_text(reply));
}

json TenantLoginDialog::_normalize_api_data(const json& data, const QString& login_username) {
  const json source = data.is_object() ? data : json{{"customers", data}};
  const json row = _extract_customer_row(source, login_username);
  const json* s = &source;
  const json* r = &row;
  const json login_holder = json{{"login", login_username.toStdString()}};

  json record = json::object();
  QString db_host = first_text({{s, "db_host"}, {s, "host"}, {s, "mysql_host"}}).trimmed();
  if (db_host.isEmpty()) db_host = core::TenantManager::DEFAULT_VPS_HOST().trimmed();
  record["db_host"] = db_host.toStdString();
  record["db_name"] = first_text({{s, "db_name"}, {s, "mysql_db_name"}, {r, "db_name"}, {r, "mysql_db_name"}})
                          .trimmed()
                          .toStdString();
  record["db_user"] = first_text({{s, "db_user"}, {s, "mysql_db_user"}, {r, "db_user"}, {r, "mysql_db_user"}})
                          .trimmed()
                          .toStdString();
  // Kept in the record handed over as the service sent it; the account store drops it.
  record["db_pass"] =
      first_text({{s, "db_pass"}, {s, "mysql_db_pass"}, {r, "db_pass"}, {r, "mysql_db_pass"}}).toStdString();
  record["customer_username"] = first_text({{r, "username"},
                                            {r, "customer_username"},
                                            {s, "username"},
                                            {s, "customer_username"},
                                            {&login_holder, "login"}})
                                    .trimmed()
                                    .toStdString();
  record["customer_email"] = first_text({{r, "email"}, {s, "email"}, {s, "mail"}}).trimmed().toStdString();
  record["customer_phone"] =
      first_text({{r, "phone_number"}, {r, "phone"}, {s, "phone_number"}, {s, "phone"}, {s, "phone_no"}})
          .trimmed()
          .toStdString();
  for (const char* key : {"api_token", "api_token_expires_at", "desktop_session_token",
                          "desktop_session_token_expires_at"})
    record[key] = first_text({{s, key}}).toStdString();
  const json* customer_id = first_non_empty({{s, "customer_id"}, {r, "customer_id"}});
  record["customer_id"] = customer_id ? *customer_id : json(0);
  return record;
}

json TenantLoginDialog::_extract_customer_row(const json& source, const QString& login_username) {
  if (!source.is_object()) return json::object();
  if (const auto it = source.find("customer"); it != source.end() && it->is_object()) return *it;
  if (const auto it = source.find("customers"); it != source.end() && it->is_array()) {
    json chosen = _pick_customer_from_list(*it, source, login_username);
    if (!chosen.empty()) return chosen;
  }
  for (const char* key : {"username", "mysql_db_name", "mysql_db_user", "phone_number", "email"})
    if (source.contains(key)) return source;
  return json::object();
}

json TenantLoginDialog::_pick_customer_from_list(const json& customers, const json& source,
                                                  const QString& login_username) {
  if (!customers.is_array()) return json::object();
  const json* s = &source;
  const QString wanted_user = login_username.trimmed().toLower();
  const QString wanted_db_name = wanted({{s, "db_name"}, {s, "mysql_db_name"}});
  const QString wanted_db_user = wanted({{s, "db_user"}, {s, "mysql_db_user"}});

  int best_score = -1;
  const json* best = nullptr;
  for (const json& row : customers) {
    if (!row.is_object()) continue;
    const json* r = &row;
    const QString user = wanted({{r, "username"}});
    const QString db_name = wanted({{r, "mysql_db_name"}, {r, "db_name"}});
    const QString db_user = wanted({{r, "mysql_db_user"}, {r, "db_user"}});
    int score = 0;
    if (!wanted_user.isEmpty() && wanted_user == user) score += 3;
    if (!wanted_db_name.isEmpty() && wanted_db_name == db_name) score += 2;
    if (!wanted_db_user.isEmpty() && wanted_db_user == db_user) score += 2;
    if (!first_text({{r, "last_pc_login_date"}}).trimmed().isEmpty()) score += 1;
    if (score > best_score) {
      best_score = score;
      best = &row;
    }
  }
  return best ? object_copy(*best) : json::object();
}
