#include "modules/crm/history_description.h"

#include "core/bounded_json.h"
#include "core/config.h"
#include "core/json_writer.h"
#include "core/stored_json.h"
#include "modules/crm/value_readers.h"
#include "modules/crm/text_rules.h"

#include <QVariant>

#include <optional>
#include <string>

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
    std::optional<Json> parsed = core::stored_json::read(value->get_ref<const std::string&>());
    if (parsed && parsed->is_array()) return std::move(*parsed);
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
    case Json::value_t::binary:
      return to_qstring(std::string(core::bounded_json::big_integer_digits(value)));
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
      return _safe_to_float(json_text(value), default_value);
    case Json::value_t::binary:
      return core::bounded_json::is_big_integer(value) ? json_text(value).toDouble() : default_value;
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

QString exchange_item_karat(const Json& item) {
  const QString karat = json_member_text(item, "karat").trimmed();
  if (!karat.isEmpty()) return karat;
  const Json* karats = member(item, "karats");
  if (!karats) return {};
  QStringList named;
  for (const QString& text : json_text_list(*karats))
    if (!text.trimmed().isEmpty()) named << text.trimmed();
  return named.join(QStringLiteral(", "));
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
  // The test for "{" looks past leading white space as a trim would; from there on the text must
  // be the record whole, so a trim never hides what follows it.
  qsizetype start = 0;
  while (start < description.size() && description.at(start).isSpace()) ++start;
  if (start == description.size() || description.at(start) != QLatin1Char('{')) return out;
  std::optional<Json> parsed = core::stored_json::read(QStringView(description).mid(start).toUtf8());
  if (!parsed || !parsed->is_object()) return out;
  out.is_json_ = true;
  out.object_ = std::move(*parsed);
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

QString stock_entry_main_desc(double quantity, const QString& product_label, double gross_grams,
                              double fine_grams, const QString& entered_description) {
  QString text = core::format_number(quantity, 3) + QLatin1Char(' ') + product_label;
  if (gross_grams > 0) {
    text += QStringLiteral(" (") + core::format_number(gross_grams, 3) + QStringLiteral(" Brüt gr");
    if (fine_grams > 0) text += QStringLiteral(" / ") + core::format_number(fine_grams, 3) + QStringLiteral(" Has gr");
    text += QLatin1Char(')');
  }
  if (!entered_description.isEmpty()) text += QStringLiteral(" - ") + entered_description;
  return text;
}

QString transfer_main_desc(bool sender_line, const QString& other_person) {
  return (sender_line ? QStringLiteral("VİRMAN ÇIKIŞ -> ") : QStringLiteral("VİRMAN GİRİŞ <- ")) + other_person;
}

QString cash_sale_main_desc(const QVariant& quantity, const QString& product, bool outgoing) {
  return value_text(quantity) + QLatin1Char(' ') + product +
         (outgoing ? QStringLiteral(" (Satış) - Peşin") : QStringLiteral(" (Alış) - Peşin"));
}

QString fine_gold_entry_description(const QString& entered_text, double amount,
                                    const QString& currency, double rate, double fine_grams) {
  QString text;
  if (!entered_text.isEmpty()) text = entered_text + QStringLiteral(" | ");
  return text + core::format_number(amount, 2) + QLatin1Char(' ') + currency + QStringLiteral(" / ") +
         core::format_number(rate, 4) + QLatin1Char(' ') + currency + QStringLiteral(" = ") +
         core::format_number(fine_grams, 3) + QStringLiteral(" gr Has");
}

Json stock_entry_description(const QString& main_desc, const Json& exchange_items, const QString& mode,
                             const QString& main_product, double main_qty, const QString& main_depot,
                             const Json& pieces) {
  double total_gram = 0.0;
  QStringList karats;
  Json barcodes = Json::array();
  if (pieces.is_array()) {
    for (const Json& piece : pieces) {
      total_gram += json_member_number(piece, "gram");
      const QString karat = json_member_text(piece, "karat").trimmed();
      if (!karat.isEmpty() && !karats.contains(karat)) karats << karat;
      barcodes.push_back(json_member_text(piece, "barcode").toStdString());
    }
  }
  karats.sort();
  Json karat_list = Json::array();
  for (const QString& karat : karats) karat_list.push_back(karat.toStdString());

  Json object = Json::object();
  object["main_desc"] = main_desc.toStdString();
  object["exchange_items"] = exchange_items.is_array() ? exchange_items : Json::array();
  object["mode"] = mode.toStdString();
  object["main_product"] = main_product.toStdString();
  object["main_qty"] = main_qty;
  object["main_depot"] = main_depot.toStdString();
  object["main_total_gram"] = total_gram;
  object["main_karats"] = std::move(karat_list);
  object["barcodes"] = std::move(barcodes);
  return object;
}

Json transfer_description(const QString& main_desc, const QString& mode, const QString& asset_type,
                          double amount, double gram, const QString& karat, const QString& direction,
                          const QString& source_person, const QString& target_person) {
  Json object = Json::object();
  object["main_desc"] = main_desc.toStdString();
  object["mode"] = mode.toStdString();
  object["asset_type"] = asset_type.toStdString();
  object["amount"] = amount;
  object["gram"] = gram;
  object["karat"] = karat.toStdString();
  object["direction"] = direction.toStdString();
  object["source_person"] = source_person.toStdString();
  object["target_person"] = target_person.toStdString();
  return object;
}

Json exchange_description(const QString& main_desc, const Json& source_leg, const Json& dest_leg,
                          const QString& mode) {
  Json object = Json::object();
  object["main_desc"] = main_desc.toStdString();
  object["exchange_items"] = Json::array({source_leg, dest_leg});
  object["mode"] = mode.toStdString();
  return object;
}

Json cash_sale_description(const QString& main_desc, const QString& mode, const std::optional<QString>& main_product,
                           double main_qty, const QString& main_depot, const QStringList& barcodes,
                           const std::optional<Json>& tax_snapshot) {
  Json codes = Json::array();
  for (const QString& code : barcodes) codes.push_back(code.toStdString());
  Json object = Json::object();
  object["main_desc"] = main_desc.toStdString();
  object["mode"] = mode.toStdString();
  object["main_product"] = main_product ? Json(main_product->toStdString()) : Json(nullptr);
  object["main_qty"] = main_qty;
  object["main_depot"] = main_depot.toStdString();
  object["barcodes"] = std::move(codes);
  if (tax_snapshot) object["tax_snapshot"] = *tax_snapshot;
  return object;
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
