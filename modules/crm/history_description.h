#pragma once

// The description of a customer ledger line: plain text, or a JSON object (exactly when the
// trimmed text begins with "{") carrying the goods, the mode and the consideration of the line.
// Readers never fail on what they find there: broken JSON reads as plain text, and every key is
// read with a default and a tolerant conversion.

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace crm {

class HistoryDescription {
 public:
  static HistoryDescription read(const QString& description);

  bool is_json() const { return is_json_; }
  // The description as stored; the whole of it for a plain line.
  const QString& raw_text() const { return raw_; }
  // The parsed object (an empty object for a plain line).
  const nlohmann::ordered_json& object() const { return object_; }

  bool has(const char* key) const;
  // A text member: "" when absent or null; a number or boolean reads as its text form.
  QString text(const char* key) const;
  // A number member: numbers as they are, texts read with either decimal mark, else 0.
  double number(const char* key) const;

  // main_desc of a JSON line; the plain text itself for a plain line.
  QString main_desc() const;
  QString mode() const { return text("mode"); }
  QString main_product() const { return text("main_product"); }
  double main_qty() const { return number("main_qty"); }
  QString main_depot() const { return text("main_depot"); }
  double main_total_gram() const { return number("main_total_gram"); }
  // Counted only when stored as a list; karats given as numbers read as their text.
  QStringList main_karats() const;
  QStringList barcodes() const;
  // List of maps; a text holding a JSON list is parsed. Anything else gives an empty list.
  QList<nlohmann::ordered_json> details_json() const;
  // The consideration: a non-list counts as none, elements that are not maps are skipped.
  QList<nlohmann::ordered_json> exchange_items() const;
  // The stored tax snapshot or summary; an empty object when absent or not a map.
  nlohmann::ordered_json tax_snapshot() const;

  QString asset_type() const { return text("asset_type"); }
  double amount() const { return number("amount"); }
  double gram() const { return number("gram"); }
  QString karat() const { return text("karat"); }
  QString direction() const { return text("direction"); }
  QString source_person() const { return text("source_person"); }
  QString target_person() const { return text("target_person"); }

 private:
  QString raw_;
  bool is_json_ = false;
  nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
};

// Tolerant reads of one JSON value, as the description reader applies them (also to the members
// of an exchange item or a detail row).
QString json_text(const nlohmann::ordered_json& value);
double json_number(const nlohmann::ordered_json& value, double default_value = 0.0);
QString json_member_text(const nlohmann::ordered_json& object, const char* key);
double json_member_number(const nlohmann::ordered_json& object, const char* key,
                          double default_value = 0.0);
// A list of texts from a JSON list (numbers as their text); anything else gives an empty list.
QStringList json_text_list(const nlohmann::ordered_json& value);

// The stored form of a description object: compact, members in insertion order, ", " and ": "
// as separators, characters outside ASCII written as themselves.
QString write_history_description(const nlohmann::ordered_json& object);

// Mode vocabulary of the ledger descriptions.
bool is_outgoing_mode(const QString& mode);  // contains "Out" or "Sale"
bool is_incoming_mode(const QString& mode);  // contains "In" or "Purchase"
bool is_bedelli_mode(const QString& mode);   // contains "PaidOut" or "PaidIn"

}  // namespace crm
