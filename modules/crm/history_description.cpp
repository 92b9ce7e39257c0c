#include "modules/crm/history_description.h"

#include "core/json_writer.h"
#include "modules/crm/crm_manager.h"
#include "modules/crm/text_rules.h"

#include <QVariant>

namespace crm {
namespace {

using Json = nlohmann::ordered_json;

QString to_qstring(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A list member, or a text holding a JSON list.
Json list_of(const Json* value) {
  if (!value) return Json::array();
  if (value->is_array()) return *value;
  if (value->is_string()) {
    const Json parsed = Json::parse(value->get<std::string>(), nullptr, false);
    if (parsed.is_array()) return parsed;
  }
  return Json::array();
}

}  // namespace

QString json_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return to_qstring(value.get<std::string>());
    case Json::value_t::boolean:
      return value_text(QVariant(value.get<bool>()));
    case Json::value_t::number_integer:
      return value_text(QVariant(static_cast<qlonglong>(value.get<std::int64_t>())));
    case Json::value_t::number_unsigned:
      return value_text(QVariant(static_cast<qulonglong>(value.get<std::uint64_t>())));
    case Json::value_t::number_float:
      return value_text(QVariant(value.get<double>()));
    case Json::value_t::object:
    case Json::value_t::array:
      return value.empty() ? QString() : to_qstring(value.dump());
    default:
      return QString();
  }
}

double json_number(const Json& value, double default_value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return CRMManager::_safe_to_float(json_text(value), default_value);
    default:
      return default_value;
  }
}

QString json_member_text(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value ? json_text(*value) : QString();
}

double json_member_number(const Json& object, const char* key, double default_value) {
  const Json* value = member(object, key);
  return value ? json_number(*value, default_value) : default_value;
}

QStringList json_text_list(const Json& value) {
  QStringList out;
  if (!value.is_array()) return out;
  for (const Json& element : value) out << json_text(element);
  return out;
}

HistoryDescription HistoryDescription::read(const QString& description) {
  HistoryDescription out;
  out.raw_ = description;
  const QString trimmed = description.trimmed();
  if (!trimmed.startsWith(QLatin1Char('{'))) return out;
  Json parsed = Json::parse(trimmed.toStdString(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return out;
  out.is_json_ = true;
  out.object_ = std::move(parsed);
  return out;
}

bool HistoryDescription::has(const char* key) const { return member(object_, key) != nullptr; }

QString HistoryDescription::text(const char* key) const { return json_member_text(object_, key); }

double HistoryDescription::number(const char* key) const { return json_member_number(object_, key); }

QString HistoryDescription::main_desc() const {
  return is_json_ ? text("main_desc") : raw_;
}

QStringList HistoryDescription::main_karats() const {
  const Json* value = member(object_, "main_karats");
  return value ? json_text_list(*value) : QStringList();
}

QStringList HistoryDescription::barcodes() const {
  const Json* value = member(object_, "barcodes");
  return value ? json_text_list(*value) : QStringList();
}

QList<Json> HistoryDescription::details_json() const {
  QList<Json> out;
  for (const Json& row : list_of(member(object_, "details_json"))) {
    if (row.is_object()) out << row;
  }
  return out;
}

QList<Json> HistoryDescription::exchange_items() const {
  QList<Json> out;
  const Json* value = member(object_, "exchange_items");
  if (!value || !value->is_array()) return out;
  for (const Json& item : *value) {
    if (item.is_object()) out << item;
  }
  return out;
}

Json HistoryDescription::tax_snapshot() const {
  const Json* value = member(object_, "tax_snapshot");
  return value && value->is_object() ? *value : Json::object();
}

QString write_history_description(const Json& object) {
  return core::json::to_qstring(core::json::dumps_compact(object));
}

bool is_outgoing_mode(const QString& mode) {
  return mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale"));
}

bool is_incoming_mode(const QString& mode) {
  return mode.contains(QLatin1String("In")) || mode.contains(QLatin1String("Purchase"));
}

bool is_bedelli_mode(const QString& mode) {
  return mode.contains(QLatin1String("PaidOut")) || mode.contains(QLatin1String("PaidIn"));
}

}  // namespace crm
