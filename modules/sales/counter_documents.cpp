/*
 * Holds the fixed table of document kinds and the small rules that settle a document's source and
 * currency, two of the values from which document_record builds the transaction record.
 */
#include "modules/sales/counter_documents.h"

namespace sales {

const std::array<DocumentKind, 3>& document_kinds() {
  static const std::array<DocumentKind, 3> kinds{{
      {"invoice", "document_type_invoice_a4", "Invoice (A4)"},
      {"receipt", "document_type_receipt_a4", "Retail Receipt (A4)"},
      {"legacy", "document_type_thermal_legacy", "Thermal Receipt (Legacy)"},
  }};
  return kinds;
}

QString document_source(const QString& stock_type, const QString& transaction_type) {
  // Matches are exact and case-sensitive. Scrap is decided before the direction is looked at, and
  // any transaction text other than "Sale" counts as a purchase.
  if (stock_type == QLatin1String("Scrap")) return QStringLiteral("scrap");
  return transaction_type == QLatin1String("Sale") ? QStringLiteral("gold") : QStringLiteral("stock");
}

QString document_currency(const Json& snapshot, const QString& cart_currency, const QString& display_currency) {
  if (snapshot.is_object()) {
    // A currency that is missing, empty or not a text falls through: {"currency": ""} with a cart
    // in EUR gives EUR.
    const auto code = snapshot.find("currency");
    if (code != snapshot.end() && code->is_string() && !code->get_ref<const std::string&>().empty())
      return QString::fromStdString(code->get<std::string>());
  }
  return cart_currency.isEmpty() ? display_currency : cart_currency;
}

Json document_record(const QString& source, const QString& party_name, const QString& currency, const QString& note,
                     const Json& snapshot) {
  Json record = Json::object();
  record["source"] = source.toStdString();
  Json customer = Json::object();
  if (!party_name.isEmpty()) customer["name"] = party_name.toStdString();
  record["customer"] = std::move(customer);
  record["currency"] = currency.toStdString();
  record["payment_method"] = "";
  record["note"] = note.toStdString();
  // Stored as given, so a null snapshot still leaves the key in the record.
  record["tax_snapshot"] = snapshot;
  return record;
}

}  // namespace sales
