#pragma once

// The description of a customer ledger line: plain text, or a JSON object carrying the goods, the
// mode and the consideration of the line. It is a record exactly when the text, past leading white
// space, begins with "{" and is one whole object by the stored-JSON reader (core/stored_json.h):
// JSON's white space may follow it, nothing else. Readers never fail on what they find there:
// anything else reads as plain text, and every key is read with a default and a tolerant
// conversion.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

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
  // List of maps; a text holding a JSON list is read by the same stored-JSON reader. Anything else
  // gives an empty list.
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
// of an exchange item or a detail row). An integer past 64 bits reads as its digits.
QString json_text(const nlohmann::ordered_json& value);
double json_number(const nlohmann::ordered_json& value, double default_value = 0.0);
QString json_member_text(const nlohmann::ordered_json& object, const char* key);
double json_member_number(const nlohmann::ordered_json& object, const char* key,
                          double default_value = 0.0);
// A list of texts from a JSON list (numbers as their text); anything else gives an empty list.
QStringList json_text_list(const nlohmann::ordered_json& value);
// The karat an exchange item names, trimmed: its `karat`, else its `karats` joined with ", " (the
// counter posting lists the karats of a trade-in's pieces there).
QString exchange_item_karat(const nlohmann::ordered_json& item);

// The stored form of a description object: compact, members in insertion order, ", " and ": "
// as separators, characters outside ASCII written as themselves.
QString write_history_description(const nlohmann::ordered_json& object);

// ---- What the writers put into a description ----

// Quick stock entry: "<qty, 3 decimals> <label>[ (<gross> Brüt gr[ / <fine> Has gr])][ - <text>]".
QString stock_entry_main_desc(double quantity, const QString& product_label, double gross_grams,
                              double fine_grams, const QString& entered_description);
// Transfer: "VİRMAN ÇIKIŞ -> <receiver>" on the sender's line, "VİRMAN GİRİŞ <- <sender>" on the
// receiver's.
QString transfer_main_desc(bool sender_line, const QString& other_person);
// Cash sale or purchase on the customer screen: "<qty as given> <product> (Satış|Alış) - Peşin".
QString cash_sale_main_desc(const QVariant& quantity, const QString& product, bool outgoing);
// Plain description of a quick cash entry kept in fine gold:
// "[<text> | ]<amount> <cur> / <rate> <cur> = <grams> gr Has".
QString fine_gold_entry_description(const QString& entered_text, double amount,
                                    const QString& currency, double rate, double fine_grams);

// Description objects, with the keys in the order each writer writes them.
// Quick stock entry: main_total_gram, main_karats (sorted, distinct, non-empty) and barcodes are
// taken from the pieces the gold entry dialog returned (maps with gram, karat and barcode).
nlohmann::ordered_json stock_entry_description(const QString& main_desc,
                                               const nlohmann::ordered_json& exchange_items,
                                               const QString& mode, const QString& main_product,
                                               double main_qty, const QString& main_depot,
                                               const nlohmann::ordered_json& pieces);
nlohmann::ordered_json transfer_description(const QString& main_desc, const QString& mode,
                                            const QString& asset_type, double amount, double gram,
                                            const QString& karat, const QString& direction,
                                            const QString& source_person,
                                            const QString& target_person);
// Exchange: the "source" leg, then the "dest" leg.
nlohmann::ordered_json exchange_description(const QString& main_desc,
                                            const nlohmann::ordered_json& source_leg,
                                            const nlohmann::ordered_json& dest_leg,
                                            const QString& mode);
// Cash sale or purchase on the customer screen; main_product null without a product, tax_snapshot
// only when given.
nlohmann::ordered_json cash_sale_description(
    const QString& main_desc, const QString& mode, const std::optional<QString>& main_product, double main_qty,
    const QString& main_depot, const QStringList& barcodes,
    const std::optional<nlohmann::ordered_json>& tax_snapshot = std::nullopt);

// Mode vocabulary of the ledger descriptions.
bool is_outgoing_mode(const QString& mode);  // contains "Out" or "Sale"
bool is_incoming_mode(const QString& mode);  // contains "In" or "Purchase"
bool is_bedelli_mode(const QString& mode);   // contains "PaidOut" or "PaidIn"

}  // namespace crm
