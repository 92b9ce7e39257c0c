// The counter's print button: the kind of document, the A4 invoice or receipt through the document
// service, and the 80 mm thermal receipt drawn here. Nothing is posted and the cart stays.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <exception>

#include "core/clock.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "modules/documents/document_service.h"
#include "modules/documents/thermal_receipt.h"
#include "modules/file_opener.h"
#include "modules/prompts.h"
#include "modules/sales/counter_documents.h"
#include "modules/sales/pos_cart.h"
#include "ui/counter/counter_page.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_workers.h"

namespace {

// A warning with the language's "OK" as its one button.
void warn_with_ok(ZivazezEdovaRaz& window, const QString& text) {
  prompts::Message box;
  box.icon = prompts::Icon::Warning;
  box.title = window.lang.get(QStringLiteral("warning"), QStringLiteral("Warning"));
  box.text = text;
  box.parent = &window;
  box.buttons = {window.lang.get(QStringLiteral("ok"), QStringLiteral("OK"))};
  prompts::active().message(box);
}

// A missing box and a throwing lookup both end in the empty string, so callers need no error
// handling for the party and cannot tell the two cases apart.
QString party_name(const QVariantMap& widgets) {
  try {
    if (auto* combo = ZivazezEdovaRaz::registry_widget<QComboBox>(widgets, QStringLiteral("person_combo")))
      return combo->currentText().trimmed();
  } catch (const std::exception&) {
  }
  return QString();
}

}  // namespace

// Reads the cart and widgets of one counter page, lets the user pick the kind of document, and
// sends a record built from the tax snapshot to the document service. Each failed check returns
// before the service is called, and the "legacy" kind is handed to _print_pos_invoice_legacy
// instead.
void ZivazezEdovaRaz::_print_pos_invoice(const QString& stock_type, const QString& transaction_type) {
  sales::Cart* cart = pos_carts->find(sales::pos_key(stock_type, transaction_type));
  // A page without a record becomes an empty map here, so this lookup does not stop the print; the
  // cart check below does.
  const QVariantMap widgets = counter::page_record(*this, stock_type, transaction_type).value_or(QVariantMap());
  if (!cart || cart->empty()) {
    warn_with_ok(*this, lang.get(QStringLiteral("empty_cart_no_document"),
                                 QStringLiteral("Cart is empty, document cannot be created.")));
    return;
  }

  // Keep this list parallel to document_kinds(): one text for each kind, in the same order, with
  // none left out.
  QStringList kind_texts;
  for (const sales::DocumentKind& kind : sales::document_kinds())
    kind_texts << lang.get(QString::fromLatin1(kind.lang_key), QString::fromLatin1(kind.default_text));
  const std::optional<QString> chosen = prompts::active().item_choice(
      this, lang.get(QStringLiteral("document_type_title"), QStringLiteral("Document Type")),
      lang.get(QStringLiteral("document_type_prompt"), QStringLiteral("Select the document type to print:")),
      kind_texts, 0, false);
  if (!chosen) return;
  // Maps the translated text back to its kind. If the first text is chosen the index is 0 and the
  // code comes from document_kinds()[0]; two kinds with equal texts would both lead to the earlier
  // one.
  const qsizetype index = kind_texts.indexOf(*chosen);
  // Guards the cast below, as a text not found gives -1 and std::size_t has no negative values.
  if (index < 0) return;
  const QString doc_type = QString::fromLatin1(sales::document_kinds()[static_cast<std::size_t>(index)].code);
  // Branches off before the snapshot, because the receipt does not use it.
  if (doc_type == QLatin1String("legacy")) {
    _print_pos_invoice_legacy(stock_type, transaction_type);
    return;
  }

  const QString customer_name = party_name(widgets);
  // Has to stay above the snapshot call, which can change the currency of the cart's lines. It
  // serves document_currency() below, next to the snapshot and the display currency.
  const QString cart_currency = _get_cart_currency(cart);
  const QString note = sales::snapshot_note(stock_type, transaction_type);
  const sales::Json snapshot = _build_pos_tax_snapshot(stock_type, transaction_type, cart, widgets);
  // The engine's untaxed fallback stands only when no tax was chosen; a document must not leave
  // out taxes the user asked for.
  const auto* tax_box = registry_widget<QCheckBox>(widgets, QStringLiteral("apply_taxes_checkbox"));
  // Both conditions are needed: version 1 alone is a valid untaxed document, and a ticked box with
  // any other version has its taxes computed. The default of 2 lets a snapshot without a version
  // pass.
  if (tax_box && tax_box->isChecked() && snapshot.value("version", 2) == 1) {
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Vergiler hesaplanamadı; belge oluşturulmadı."));
    return;
  }
  const QString currency = sales::document_currency(snapshot, cart_currency, display_currency);
  const sales::Json record = sales::document_record(sales::document_source(stock_type, transaction_type),
                                                    customer_name, currency, note, snapshot);
  // The service may be null, so it is tested before the call that dereferences it.
  if (!document_service) {
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Belge servisi başlatılamadı (document_service yok)."));
    return;
  }
  document_service->create_document_from_transaction(core::json::to_variant(record).toMap(), doc_type);
}

// Fills a ThermalReceipt from settings, widgets and cart, asks for a path, then writes the PDF and
// opens it. Cart and page are looked up anew, so the method does not depend on checks made by its
// caller.
void ZivazezEdovaRaz::_print_pos_invoice_legacy(const QString& stock_type, const QString& transaction_type) {
  if (!HAS_PDF_CANVAS) {
    prompts::critical(this, QStringLiteral("Hata"),
                      QStringLiteral("Fiş basmak için PDF çizim desteği gerekir; bu kurulumda yok."));
    return;
  }
  const sales::Cart* cart = pos_carts->find(sales::pos_key(stock_type, transaction_type));
  const QVariantMap widgets = counter::page_record(*this, stock_type, transaction_type).value_or(QVariantMap());
  // The null test has to come first, since empty() is called through the pointer.
  if (!cart || cart->empty()) {
    warn_with_ok(*this, lang.get(QStringLiteral("empty_cart_no_receipt"),
                                 QStringLiteral("Cart is empty, receipt cannot be created.")));
    return;
  }

  documents::ThermalReceipt receipt;
  // The second argument is the value used when the shop has stored no name; the phone below falls
  // back to an empty text.
  receipt.shop_name = settings_manager->get_setting(QStringLiteral("shop_name"),
                                                    QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI"))
                          .toString();
  receipt.shop_phone = settings_manager->get_setting(QStringLiteral("shop_phone"), QString()).toString();
  receipt.customer_name = party_name(widgets);
  // Takes the label's text as it stands, with whatever number format and currency it shows, so no
  // amount is calculated for the receipt.
  if (auto* total = registry_widget<QLabel>(widgets, QStringLiteral("total_amount_label")))
    receipt.total_text = total->text();
  // Any type other than "Sale" is printed as not being a sale.
  receipt.is_sale = transaction_type == QLatin1String("Sale");

  const QString path =
      prompts::active().save_file_name(this, QStringLiteral("Fiş Kaydet"), documents::proposed_receipt_name(core::now()),
                                       QStringLiteral("PDF Files (*.pdf)"));
  // A cancelled save dialog gives an empty path and ends the print silently.
  if (path.isEmpty()) return;
  try {
    // The steps depend on this order: the lines must be in the receipt before it is written, and
    // the file must exist before it is opened. An exception from any of the three is logged and
    // shown below.
    receipt.lines = documents::receipt_lines(*cart);
    documents::write_thermal_receipt(path, receipt);
    file_opener::open_saved(this, path, QStringLiteral("Fiş"));
  } catch (const std::exception& e) {
    // what() returns plain bytes; reading them as UTF-8 keeps Turkish letters intact in the log
    // and the box.
    const QString error = QString::fromUtf8(e.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Fis basma hatasi: ") + error;
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Fis olusturulamadi: ") + error);
  }
}
