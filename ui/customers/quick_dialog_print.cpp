// An A4 invoice or receipt of the entry on screen, before or without saving it: one document line
// from the form, its taxes from the tax engine, numbered and drawn by the document service.

#include "core/json_writer.h"
#include "modules/crm/crm_logging.h"
#include "modules/documents/document_service.h"
#include "modules/prompts.h"
#include "modules/sales/counter_documents.h"
#include "modules/tax/tax_engine.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/widgets/user_action.h"
#include "ui/context/app_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <exception>

namespace cash {

namespace {

using Json = nlohmann::ordered_json;

// Keyed by the exact mode code, so a paid mode such as "CashPaidIn" has a label of its own and
// never falls back to that of "CashIn". The labels are UTF-8 bytes and have to be read with
// fromUtf8, or the Turkish letters break.
const std::pair<const char*, const char*> CASH_LINE_LABELS[] = {
    {"CashIn", "Nakit Giriş (Tahsilat)"},
    {"CashOut", "Nakit Çıkış (Ödeme)"},
    {"CashPaidIn", "Bedelli Nakit Giriş"},
    {"CashPaidOut", "Bedelli Nakit Çıkış"},
};

// Compares whole codes one after another. A mode that is not in the table gives an empty string,
// and _document_request would then use that as both the line name and the first part of the note.
QString cash_line_label(const QString& mode) {
  for (const auto& [code, label] : CASH_LINE_LABELS)
    if (mode == QLatin1String(code)) return QString::fromUtf8(label);
  return QString();
}

// The snapshot of a line whose taxes could not be computed: its plain total, unrounded.
Json untaxed_snapshot(const QString& currency, const Json& line) {
  // Reads back the keys that document_line writes, so the two functions must agree on "name",
  // "qty" and "unit_price". With a quantity of 3 and a unit price of 12.345 the subtotal is
  // 37.035, and that figure is kept as it is in every total.
  const double qty = line["qty"].get<double>();
  const double unit_price = line["unit_price"].get<double>();
  const double subtotal = qty * unit_price;
  Json out_line = Json::object();
  out_line["name"] = line["name"];
  out_line["qty"] = qty;
  out_line["unit_price"] = unit_price;
  out_line["line_subtotal"] = subtotal;
  out_line["line_tax_total"] = 0.0;
  out_line["line_total"] = subtotal;
  // An empty array rather than a missing key, so whoever walks the tax items of a line finds a
  // list with nothing in it.
  out_line["tax_items"] = Json::array();
  Json snapshot = Json::object();
  snapshot["version"] = 1;
  snapshot["apply_taxes"] = false;
  snapshot["currency"] = currency.toStdString();
  snapshot["subtotal"] = subtotal;
  snapshot["tax_total"] = 0.0;
  snapshot["grand_total"] = subtotal;
  snapshot["taxes"] = Json::array();
  snapshot["lines"] = Json::array({out_line});
  return snapshot;
}

Json document_line(const QString& name, double qty, double unit_price) {
  Json line = Json::object();
  line["name"] = name.toStdString();
  line["qty"] = qty;
  line["unit_price"] = unit_price;
  return line;
}

}  // namespace

// Works in two stages: _document_request checks the form and builds the record, then the document
// service gets the record and the kind. An empty request ends the action without a further
// message, since a cancelled choice needs none and the refusals that need one have shown it.
void ExcelStyleTransactionDialog::_print_document() {
  const std::optional<std::pair<QVariantMap, QString>> request = _document_request();
  if (!request) return;
  if (!main_app || !main_app->document_service) {
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Belge oluşturulamadı: belge servisi yok."));
    return;
  }
  main_app->document_service->create_document_from_transaction(request->first, request->second);
}

// Builds the record from whichever fields the window has, without closing the window or changing
// the entry's action. The result pairs the record with "invoice" or "receipt"; nullopt means that
// nothing is to be printed.
std::optional<std::pair<QVariantMap, QString>> ExcelStyleTransactionDialog::_document_request() {
  // Must come first: it replaces person_name with the stored name, which the tax engine and the
  // document record are given further down.
  if (!_validate_person_context()) return std::nullopt;
  const QStringList kinds{QStringLiteral("Fatura (A4)"), QStringLiteral("Perakende Fişi (A4)")};
  const std::optional<QString> chosen = prompts::active().item_choice(
      this, QStringLiteral("Belge Türü"), QStringLiteral("Yazdırılacak belge türünü seçin:"), kinds, 0, false);
  if (!chosen) return std::nullopt;
  // The kind is read from the start of the chosen label, so the wording of the invoice entry and
  // this prefix have to change together. Any other choice counts as a receipt.
  const QString kind = chosen->startsWith(QLatin1String("Fatura")) ? QStringLiteral("invoice") : QStringLiteral("receipt");
  const QString description = desc_edit->text().trimmed();
  const QString date = date_edit->date().toString(QStringLiteral("dd.MM.yyyy"));

  QString currency;
  QString payment_method;
  QStringList note;
  Json line;
  // The form is recognised by the fields that were built, not by the mode: an amount field with a
  // currency means a cash entry, a product with quantity and price a stock entry.
  if (amount_edit && currency_combo) {
    const double amount = _plain_field_value(amount_edit);
    if (!(amount > 0)) {
      prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Tutar 0'dan büyük olmalıdır."));
      return std::nullopt;
    }
    currency = currency_combo->currentText();
    payment_method = type_combo ? type_combo->currentText() : QString();
    const QString label = cash_line_label(mode);
    // A cash entry becomes a line of quantity 1 with the amount as its unit price, so an amount of
    // 250 gives a subtotal of 250.
    line = document_line(label, 1.0, amount);
    note << label << date;
  } else if (product_combo && quantity_edit && price_edit && currency_combo) {
    const QString product = product_combo->currentText().trimmed();
    const double quantity = _plain_field_value(quantity_edit);
    const double unit_price = _plain_field_value(price_edit);
    if (product.isEmpty()) {
      prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen ürün seçin."));
      return std::nullopt;
    }
    if (!(quantity > 0)) {
      prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Miktar 0'dan büyük olmalıdır."));
      return std::nullopt;
    }
    currency = currency_combo->currentText();
    line = document_line(product, quantity, unit_price);
    note << windowTitle();
    const QString depot = depot_combo ? depot_combo->currentText().trimmed() : QString();
    if (!depot.isEmpty()) note << QStringLiteral("Depo: ") + depot;
    note << date;
  } else {
    // Neither set of fields is there, so there is no line to print and the request ends without a
    // message.
    return std::nullopt;
  }
  if (!description.isEmpty()) note << description;
  const QString note_text = note.join(QStringLiteral(" | "));

  const bool apply_taxes = apply_taxes_checkbox && apply_taxes_checkbox->isChecked();
  Json snapshot;
  try {
    // A missing tax engine is thrown as an error so that it takes the same path as a failed
    // computation: logged, then either refused or printed without taxes.
    if (!main_app || !main_app->tax_engine) throw core::RidodaError(QStringLiteral("Vergi motoru yok."));
    snapshot = main_app->tax_engine->compute_snapshot(Json::array({line}), currency,
                                                      core::json::from_variant(selected_taxes), person_name,
                                                      note_text, apply_taxes);
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("[TAX] Belge yazdırma hatası: ") + QString::fromUtf8(error.what());
    // A document must not leave out taxes the user asked for; no number is taken for it.
    if (apply_taxes && !selected_taxes.isEmpty()) {
      prompts::critical(this, QStringLiteral("Hata"),
                        QStringLiteral("Belge oluşturulamadı: ") + definitions::failure_text(error, definitions::kReadFailed));
      return std::nullopt;
    }
    // Reached when the tax box is off or no tax is selected. The plain total then leaves out
    // nothing the user asked for, so the document can still be made.
    snapshot = untaxed_snapshot(currency, line);
  }
  Json record = sales::document_record(QStringLiteral("cari"), person_name, currency, note_text, snapshot);
  // Stays empty for a stock entry, because only the cash branch sets it.
  record["payment_method"] = payment_method.toStdString();
  return std::pair<QVariantMap, QString>(core::json::to_variant(record).toMap(), kind);
}

}  // namespace cash
