#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace core {

// The cloud service's base URL without a trailing slash: RIDODA_CLOUD_URL, else the built-in
// default (the stand-in's default address on loopback).
QString cloud_base_url();
// The base URL followed by `path` ("/api/login.php").
QString cloud_url(const QString& path);
QString desktop_logout_url();

// JSON values as the cloud replies carry them: "empty" is missing, null, false, zero, "" or an
// empty array/object; the text form of a number is its decimal text.
bool _json_is_empty(const nlohmann::ordered_json& value);
QString _json_text(const nlohmann::ordered_json& value);
// A value read as a whole number: true/false 1/0, a fraction cut toward zero, a text only when it
// holds a whole number (blanks around allowed). Raises ValidationError for anything else.
qint64 _json_int(const nlohmann::ordered_json& value);

// The signed-in cloud account: a flat map of text keys, in the order the sign-in wrote them.
class AccountRecord {
 public:
  AccountRecord() = default;
  // Anything but an object gives the empty record.
  explicit AccountRecord(nlohmann::ordered_json fields);

  bool empty() const { return fields_.empty(); }
  bool contains(const char* key) const { return fields_.contains(key); }
  // A missing key reads as empty text.
  QString text(const char* key) const;
  // 0 when missing or unreadable.
  qint64 customer_id() const;
  const nlohmann::ordered_json& fields() const { return fields_; }

 private:
  nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
};

// The account session: reads the stored record afresh at every call and caches nothing, so any
// number of instances on any thread see a new sign-in at once.
class TenantManager {
 public:
  // Applies the process-wide certificate setting once, as every cloud module does when it loads.
  TenantManager();

  // RIDODA_VPS_HOST, else the built-in default database host of an account.
  static QString DEFAULT_VPS_HOST();

  AccountRecord load_account_record() const;
  // Both replace the stored record; the account's database password is never kept (nothing
  // reads it). Raise core::RidodaError when the record cannot be stored; nothing changes then.
  void save_account_record(const AccountRecord& record) const;
  void save_from_api(const nlohmann::ordered_json& record) const;
  void clear_account_record() const;

  std::optional<QString> get_api_token() const;
  std::optional<QString> get_desktop_session_token() const;
  // Ends this computer's desktop session at the cloud service. Returns true, or raises
  // core::RidodaError with the Turkish message to show. Leaves the record as it is.
  bool logout_current_desktop_session() const;
  QString get_hardware_id() const;

  // The start-up bootstrap's record of completed runs, one entry per account scope, in the data
  // folder (tenant_profile_sync_state.cpp).
  static QString PROFILE_SYNC_STATE_FILE_NAME();
  // The record's customer_id as a whole number above 0, else 0 (a text must hold a whole number).
  qint64 get_customer_id() const;
  // "customer:<id>|db:<db name>|user:<user name>" with the parts that are present, names trimmed
  // and lower-cased by the default Unicode mapping; "default" when none is.
  QString profile_sync_scope_key() const;
  QString _profile_sync_state_path() const;
  // The state object; a missing, unreadable or non-object file gives {} (logged, never raised).
  nlohmann::ordered_json _load_profile_sync_state() const;
  // Two-space indentation, non-ASCII as is, no final line break; a failed write is logged and the
  // old file stays.
  void _save_profile_sync_state(const nlohmann::ordered_json& state) const;
  bool has_completed_profile_sync_bootstrap() const;
  void mark_profile_sync_bootstrap_completed(bool completed = true) const;

  // Expiry texts: "YYYY-MM-DD HH:MM:SS" (local), "YYYY-MM-DD" (23:59:59 local), ISO 8601 with
  // "Z", an offset, or neither (local). nullopt for anything else.
  static std::optional<QDateTime> _parse_expiry(const QString& text);
  // Empty or unparsable never expires.
  static bool _is_expired(const QString& expires_at, const QDateTime& now);
  // The machine id made specific to this program, else a UUID created once in `data_folder`.
  static QString _hardware_id_from(const QStringList& machine_id_files, const QString& data_folder);

 private:
  static std::optional<QString> _valid_token(const QString& token, const QString& expires_at);
};

}  // namespace core
