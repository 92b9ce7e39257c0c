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
#include "ui/widgets/counter_page.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/widgets/widget_registry.h"
#include "ui/context/app_services.h"
#include "modules/labels/pdf_canvas.h"

namespace {

// A warning with the language's "OK" as its one button.
void warn_with_ok(AppServices& app, const QString& text) {
  prompts::Message box;
  box.icon = prompts::Icon::Warning;
  box.title = app.lang.get(QStringLiteral("warning"), QStringLiteral("Warning"));
  box.text = text;
  box.parent = app.dialog_parent();
  box.buttons = {app.lang.get(QStringLiteral("ok"), QStringLiteral("OK"))};
  prompts::active().message(box);
}

// Gives the trimmed text of the party box, or an empty string when the page has no such box or its
// lookup throws, so a document without a party name is still made.
QString party_name(const QVariantMap& widgets) {
  try {
    if (auto* combo = ui_widgets::registry_widget<QComboBox>(widgets, QStringLiteral("person_combo")))
      return combo->currentText().trimmed();
  } catch (const std::exception&) {
  }
  return QString();
}

}  // namespace

// Works as a chain of early returns: cart, kind of document, tax check and service are tested in
// turn, and the document is requested in the last line only. The receipt kind leaves the chain
// before any tax snapshot is built.
void CounterScreen::_print_pos_invoice(const QString& stock_type, const QString& transaction_type) {
  sales::Cart* cart = counter_widgets.pos_carts->find(sales::pos_key(stock_type, transaction_type));
  const QVariantMap widgets = counter::page_record(pages, stock_type, transaction_type).value_or(QVariantMap());
  // A cart that was never made and a cart without lines are treated alike.
  if (!cart || cart->empty()) {
    warn_with_ok(app, app.lang.get(QStringLiteral("empty_cart_no_document"),
                                 QStringLiteral("Cart is empty, document cannot be created.")));
    return;
  }

  // Filled in the order of document_kinds(), because the position of the chosen text is used below
  // as the index into that same list.
  QStringList kind_texts;
  for (const sales::DocumentKind& kind : sales::document_kinds())
    kind_texts << app.lang.get(QString::fromLatin1(kind.lang_key), QString::fromLatin1(kind.default_text));
  // No value means the user closed the choice, which ends the print without a message.
  const std::optional<QString> chosen = prompts::active().item_choice(
      app.dialog_parent(), app.lang.get(QStringLiteral("document_type_title"), QStringLiteral("Document Type")),
      app.lang.get(QStringLiteral("document_type_prompt"), QStringLiteral("Select the document type to print:")),
      kind_texts, 0, false);
  if (!chosen) return;
  // The prompt gives back the text, not its position. The third text, for example, gives index 2
  // and so document_kinds()[2].code. indexOf() stops at the first match, so the kinds need texts
  // that differ in each language.
  const qsizetype index = kind_texts.indexOf(*chosen);
  // A text that is not in the list gives -1, which the cast to std::size_t would turn into a huge
  // index.
  if (index < 0) return;
  const QString doc_type = QString::fromLatin1(sales::document_kinds()[static_cast<std::size_t>(index)].code);
  if (doc_type == QLatin1String("legacy")) {
    _print_pos_invoice_legacy(stock_type, transaction_type);
    return;
  }

  const QString customer_name = party_name(widgets);
  // Read before the snapshot is built, since that call gets the cart through a non-const pointer
  // and may rewrite its lines into the display currency.
  const QString cart_currency = _get_cart_currency(cart);
  const QString note = sales::snapshot_note(stock_type, transaction_type);
  const sales::Json snapshot = _build_pos_tax_snapshot(stock_type, transaction_type, cart, widgets);
  // The engine's untaxed fallback stands only when no tax was chosen; a document must not leave
  // out taxes the user asked for.
  const auto* tax_box = ui_widgets::registry_widget<QCheckBox>(widgets, QStringLiteral("apply_taxes_checkbox"));
  // Version 1 marks the untaxed fallback. With the box ticked it stops the document, with the box
  // clear it goes through; a snapshot without a version counts as 2 and passes.
  if (tax_box && tax_box->isChecked() && snapshot.value("version", 2) == 1) {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Vergiler hesaplanamadı; belge oluşturulmadı."));
    return;
  }
  const QString currency = sales::document_currency(snapshot, cart_currency, app.display_currency);
  const sales::Json record = sales::document_record(sales::document_source(stock_type, transaction_type),
                                                    customer_name, currency, note, snapshot);
  // Tested just before its one use; the kind has been chosen and the snapshot built by then.
  if (!app.document_service) {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Belge servisi başlatılamadı (document_service yok)."));
    return;
  }
  app.document_service->create_document_from_transaction(core::json::to_variant(record).toMap(), doc_type);
}

// Looks up the cart and the page again instead of taking them from the caller, so it keeps its own
// empty-cart check. It builds no tax snapshot: the lines come from the cart and the total from the
// page's label.
void CounterScreen::_print_pos_invoice_legacy(const QString& stock_type, const QString& transaction_type) {
  // Comes first so that nobody is asked for a file name when no PDF can be drawn.
  if (!HAS_PDF_CANVAS) {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Fiş basmak için PDF çizim desteği gerekir; bu kurulumda yok."));
    return;
  }
  const sales::Cart* cart = counter_widgets.pos_carts->find(sales::pos_key(stock_type, transaction_type));
  const QVariantMap widgets = counter::page_record(pages, stock_type, transaction_type).value_or(QVariantMap());
  if (!cart || cart->empty()) {
    warn_with_ok(app, app.lang.get(QStringLiteral("empty_cart_no_receipt"),
                                 QStringLiteral("Cart is empty, receipt cannot be created.")));
    return;
  }

  documents::ThermalReceipt receipt;
  receipt.shop_name = app.settings_manager->get_setting(QStringLiteral("shop_name"),
                                                    QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI"))
                          .toString();
  receipt.shop_phone = app.settings_manager->get_setting(QStringLiteral("shop_phone"), QString()).toString();
  receipt.customer_name = party_name(widgets);
  // The total is copied as the text on screen, not computed here, so the receipt shows what the
  // page shows. Without the label the field keeps its initial value.
  if (auto* total = ui_widgets::registry_widget<QLabel>(widgets, QStringLiteral("total_amount_label")))
    receipt.total_text = total->text();
  receipt.is_sale = transaction_type == QLatin1String("Sale");

  // An empty path means the save dialog was cancelled; nothing has been written at that point.
  const QString path =
      prompts::active().save_file_name(app.dialog_parent(), QStringLiteral("Fiş Kaydet"), documents::proposed_receipt_name(core::now()),
                                       QStringLiteral("PDF Files (*.pdf)"));
  if (path.isEmpty()) return;
  try {
    // Built inside the try, so a line that cannot be formed ends in the same error box as a failed
    // write.
    receipt.lines = documents::receipt_lines(*cart);
    documents::write_thermal_receipt(path, receipt);
    file_opener::open_saved(app.dialog_parent(), path, QStringLiteral("Fiş"));
  } catch (const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Fis basma hatasi: ") + error;
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Fis olusturulamadi: ") + error);
  }
}
