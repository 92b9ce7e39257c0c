#include "core/account/tenant_manager.h"

#include "core/account/account_store.h"
#include "core/bounded_json.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/http_client.h"
#include "core/ids.h"
#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QUuid>

namespace core {
namespace {

using OrderedJson = nlohmann::ordered_json;

const QString kDefaultCloudUrl = QStringLiteral("http://127.0.0.1:8765");
const QString kDefaultVpsHost = QStringLiteral("127.0.0.1");
const QString kHardwareIdFile = QStringLiteral("hardware_id");
const QStringList kMachineIdFiles = {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};

constexpr int kLogoutTimeoutSeconds = 15;

QString data_folder() { return get_app_data_directory(); }

AccountStore account_store() { return AccountStore(data_folder()); }

// Formats 16 bytes as a version 4 UUID text.
QString uuid_text(QByteArray bytes) {
  bytes[6] = static_cast<char>((static_cast<unsigned char>(bytes[6]) & 0x0F) | 0x40);
  bytes[8] = static_cast<char>((static_cast<unsigned char>(bytes[8]) & 0x3F) | 0x80);
  return QUuid::fromRfc4122(bytes.left(16)).toString(QUuid::WithoutBraces);
}

}  // namespace

QString cloud_base_url() {
  QString url = qEnvironmentVariable("RIDODA_CLOUD_URL").trimmed();
  if (url.isEmpty()) url = kDefaultCloudUrl;
  while (url.endsWith(QLatin1Char('/'))) url.chop(1);
  return url;
}

QString cloud_url(const QString& path) { return cloud_base_url() + path; }

QString desktop_logout_url() { return cloud_url(QStringLiteral("/api/session/desktop_logout.php")); }

bool _json_is_empty(const OrderedJson& value) {
  switch (value.type()) {
    case OrderedJson::value_t::null: return true;
    case OrderedJson::value_t::boolean: return !value.get<bool>();
    case OrderedJson::value_t::number_integer: return value.get<std::int64_t>() == 0;
    case OrderedJson::value_t::number_unsigned: return value.get<std::uint64_t>() == 0;
    case OrderedJson::value_t::number_float: return value.get<double>() == 0.0;
    case OrderedJson::value_t::string: return value.get_ref<const std::string&>().empty();
    case OrderedJson::value_t::array:
    case OrderedJson::value_t::object: return value.empty();
    case OrderedJson::value_t::binary: return !bounded_json::is_big_integer(value);
    default: return true;
  }
}

QString _json_text(const OrderedJson& value) {
  switch (value.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded: return {};
    case OrderedJson::value_t::string: return QString::fromStdString(value.get_ref<const std::string&>());
    case OrderedJson::value_t::boolean: return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case OrderedJson::value_t::number_integer: return QString::number(value.get<std::int64_t>());
    case OrderedJson::value_t::number_unsigned: return QString::number(value.get<std::uint64_t>());
    case OrderedJson::value_t::number_float: return QString::number(value.get<double>(), 'g', 17);
    case OrderedJson::value_t::binary:
      if (bounded_json::is_big_integer(value))
        return QString::fromStdString(std::string(bounded_json::big_integer_digits(value)));
      [[fallthrough]];
    default: return QString::fromStdString(value.dump());
  }
}

AccountRecord::AccountRecord(OrderedJson fields) {
  if (fields.is_object()) fields_ = std::move(fields);
}

QString AccountRecord::text(const char* key) const {
  const auto it = fields_.find(key);
  return it == fields_.end() ? QString() : _json_text(*it);
}

qint64 AccountRecord::customer_id() const {
  const auto it = fields_.find("customer_id");
  if (it == fields_.end()) return 0;
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_number_unsigned()) return static_cast<qint64>(it->get<quint64>());
  bool ok = false;
  const qint64 id = _json_text(*it).trimmed().toLongLong(&ok);
  return ok ? id : 0;
}

TenantManager::TenantManager() {
  static const bool configured = (http_client::configure_ssl_for_platform(), true);
  (void)configured;
}

QString TenantManager::DEFAULT_VPS_HOST() {
  const QString host = qEnvironmentVariable("RIDODA_VPS_HOST").trimmed();
  return host.isEmpty() ? kDefaultVpsHost : host;
}

AccountRecord TenantManager::load_account_record() const {
  const auto content = account_store().read();
  if (!content) return {};
  try {
    return AccountRecord(OrderedJson::parse(content->toStdString()));
  } catch (const nlohmann::json::exception&) {
    qCWarning(lc_config) << "Cloud account record is not valid JSON; treated as signed out.";
    return {};
  }
}

void TenantManager::save_account_record(const AccountRecord& record) const {
  OrderedJson fields = record.fields();
  // The sign-in reply carries the account's database password; nothing in the program uses it,
  // so it is never written anywhere.
  fields.erase("db_pass");
  account_store().write(QByteArray::fromStdString(fields.dump()));
}

void TenantManager::save_from_api(const OrderedJson& record) const {
  if (!record.is_object()) throw RidodaError(QStringLiteral("Hesap kaydı bir nesne olmalı."));
  save_account_record(AccountRecord(record));
}

void TenantManager::clear_account_record() const { account_store().remove(); }

std::optional<QDateTime> TenantManager::_parse_expiry(const QString& text) {
  const QString value = text.trimmed();
  if (value.isEmpty()) return std::nullopt;
  QDateTime local = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (local.isValid()) return local;
  const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
  if (day.isValid()) return QDateTime(day, QTime(23, 59, 59));
  QString iso = value;
  if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
  // Without an offset Qt reads local time; with "Z" or an offset the instant is exact, and
  // comparing with a local QDateTime compares instants.
  const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (parsed.isValid() && iso.contains(QLatin1Char('T'))) return parsed;
  return std::nullopt;
}

bool TenantManager::_is_expired(const QString& expires_at, const QDateTime& now) {
  const auto expiry = _parse_expiry(expires_at);
  return expiry && *expiry < now;
}

std::optional<QString> TenantManager::_valid_token(const QString& token, const QString& expires_at) {
  if (token.isEmpty()) return std::nullopt;
  if (!expires_at.isEmpty() && _is_expired(expires_at, QDateTime::currentDateTime())) return std::nullopt;
  return token;
}

std::optional<QString> TenantManager::get_api_token() const {
  const AccountRecord record = load_account_record();
  if (record.empty()) return std::nullopt;
  return _valid_token(record.text("api_token").trimmed(), record.text("api_token_expires_at").trimmed());
}

std::optional<QString> TenantManager::get_desktop_session_token() const {
  const AccountRecord record = load_account_record();
  if (record.empty()) return std::nullopt;
  if (auto token = _valid_token(record.text("desktop_session_token").trimmed(),
                                record.text("desktop_session_token_expires_at").trimmed()))
    return token;
  return _valid_token(record.text("api_token").trimmed(), record.text("api_token_expires_at").trimmed());
}

bool TenantManager::logout_current_desktop_session() const {
  const auto token = get_desktop_session_token();
  if (!token) return true;
  const QString hardware_id = get_hardware_id();

  http_client::RequestOptions options;
  options.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
  options.timeout = kLogoutTimeoutSeconds;
  options.verify = http_client::requests_verify();
  options.max_body = bounded_json::kReplyLimit;
  const QByteArray body = QByteArray::fromStdString(OrderedJson{{"hardware_id", hardware_id.toStdString()}}.dump());

  http_client::HttpResponse response;
  try {
    response = http_client::post_json(QUrl(desktop_logout_url()), body, options);
  } catch (const std::exception& error) {
    throw RidodaError(QStringLiteral("Sunucuya cikis istegi gonderilemedi: ") + QString::fromUtf8(error.what()));
  }

  const OrderedJson payload = bounded_json::parse_reply(response.body);
  if (response.status == 401) return true;  // the service no longer knows the session
  if (response.status >= 400 && response.status <= 599) {
    QString message;
    if (payload.is_object()) {
      const OrderedJson picked = !_json_is_empty(payload.value("message", OrderedJson())) ? payload.value("message", OrderedJson())
                                                                           : payload.value("code", OrderedJson());
      message = _json_text(picked).trimmed();
    }
    if (message.isEmpty())
      message = QStringLiteral("Sunucu %1 hatasi dondurdu.").arg(response.status);
    throw RidodaError(message);
  }
  if (!payload.is_object()) throw RidodaError(QStringLiteral("Sunucudan gecersiz cikis yaniti geldi."));
  const QString status = _json_text(payload.value("status", OrderedJson())).trimmed().toLower();
  if (status == QLatin1String("success") || status == QLatin1String("ok")) return true;
  QString message = _json_text(payload.value("message", OrderedJson())).trimmed();
  if (message.isEmpty()) message = QStringLiteral("Masaustu oturumu kapatilamadi.");
  throw RidodaError(message);
}

QString TenantManager::get_hardware_id() const { return _hardware_id_from(kMachineIdFiles, data_folder()); }

QString TenantManager::_hardware_id_from(const QStringList& machine_id_files, const QString& folder) {
  for (const QString& path : machine_id_files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray machine_id = file.readAll().trimmed();
    if (machine_id.isEmpty()) continue;
    // The raw machine id is not handed to a remote service; a keyed hash of it is just as stable.
    const QByteArray digest = QMessageAuthenticationCode::hash(QByteArrayLiteral("ridoda-desktop-hardware-id"),
                                                               machine_id, QCryptographicHash::Sha256);
    return uuid_text(digest);
  }
  const QString path = QDir(folder).filePath(kHardwareIdFile);
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QString stored = QString::fromUtf8(file.readAll()).trimmed();
    if (!QUuid::fromString(stored).isNull()) return stored;
  }
  file.close();
  const QString fresh = new_uuid();
  if (QFile::exists(path)) {
    // A damaged file gives way to a new identifier, kept from now on.
    write_private_file_atomically(path, fresh.toUtf8());
    return fresh;
  }
  return QString::fromUtf8(create_private_file_once(path, fresh.toUtf8())).trimmed();
}

}  // namespace core
