/*
 * Generates a run of barcodes for a chosen product and puts them on a label sheet. The product
 * list carries each definition's barcode as item data, generate_preview turns that prefix and the
 * quantity into codes in the list widget, and print_labels reads the codes back from that widget.
 * The list is thus the shared state between the two steps, and printing runs the preview itself
 * when the list is empty. Automatic printing also starts a thread that sends Ctrl+P after the PDF
 * has been opened.
 */
#include "ui/labels/bulk_barcode_dialog.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "modules/file_opener.h"
#include "modules/labels/keyboard_automation.h"
#include "modules/labels/label_sheet.h"
#include "modules/labels/pdf_canvas.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/widgets/enter_key.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <thread>

namespace labels {

BulkBarcodeDialog::BulkBarcodeDialog(stock::ProductDefinitionManager* product_manager,
                                     stock::StockManager* stock_manager, const core::SafeLangDict& lang,
                                     QWidget* parent)
    : QDialog(parent), product_manager(product_manager), stock_manager(stock_manager), lang(lang) {
  _init_ui();
}

void BulkBarcodeDialog::_init_ui() {
  setModal(true);
  setWindowTitle(QStringLiteral("Toplu Barkod Basımı"));
  setMinimumSize(450, 550);
  auto* layout = new QVBoxLayout(this);

  auto* settings_group = new QGroupBox(QStringLiteral("Barkod Ayarları"), this);
  auto* form = new QFormLayout(settings_group);
  product_combo = new QComboBox(settings_group);
  product_combo->setEditable(true);
  // Typed text never becomes an entry: only definitions carry a prefix.
  product_combo->setInsertPolicy(QComboBox::NoInsert);
  form->addRow(QStringLiteral("Ürün Seç (Ana Barkodlu):"), product_combo);
  quantity_spin = new QSpinBox(settings_group);
  // Keeps the quantity between 1 and 1000, so generate_preview needs no check for zero or negative
  // numbers.
  quantity_spin->setRange(1, 1000);
  quantity_spin->setValue(10);
  form->addRow(QStringLiteral("Basılacak Adet:"), quantity_spin);
  preview_button = new QPushButton(QStringLiteral("Barkodları Oluştur / Önizle"), settings_group);
  preview_button->setDefault(true);
  preview_button->setAutoDefault(true);
  connect(preview_button, &QPushButton::clicked, this, [this] { generate_preview(); });
  form->addRow(preview_button);
  layout->addWidget(settings_group);

  layout->addWidget(new QLabel(QStringLiteral("Oluşturulacak Barkodlar:"), this));
  list_widget = new QListWidget(this);
  layout->addWidget(list_widget);

  auto* buttons = new QHBoxLayout();
  save_button = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")),
                                QStringLiteral("Etiketleri Kaydet (PDF)"), this);
  auto_print_button = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")),
                                      QStringLiteral("Barkodları Bas (Otomatik)"), this);
  auto_print_button->setStyleSheet(
      QStringLiteral("background-color: #D32F2F; color: white; font-weight: bold; padding: 10px;"));
  close_button = new QPushButton(QStringLiteral("Kapat"), this);
  // Auto-default is switched off so that Enter stays with the preview button and cannot start a
  // print or close the dialog.
  for (QPushButton* button : {save_button, auto_print_button, close_button}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  connect(save_button, &QPushButton::clicked, this, [this] { print_labels(false); });
  connect(auto_print_button, &QPushButton::clicked, this, [this] { print_labels(true); });
  connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(buttons);

  // Enter in the product field previews once; the quantity field's Enter reaches the default
  // button, which is the same preview.
  if (QLineEdit* field = product_combo->lineEdit()) {
    connect(field, &QLineEdit::returnPressed, this, [this] { generate_preview(); });
    ui::keep_enter_in_field(field);
  }
  // Comes last because it needs product_combo to exist.
  _fill_products();
}

// Definitions without a barcode are skipped, as they have no prefix to build on. A failed read is
// only logged: the dialog still opens, with the entries added so far, and a preview without a
// matching entry then asks for a product.
void BulkBarcodeDialog::_fill_products() {
  if (!product_manager) return;
  try {
    for (const auto& definition : product_manager->get_all())
      if (!definition.barcode.isEmpty())
        product_combo->addItem(definition.product_name + QStringLiteral(" (") + definition.barcode + QLatin1Char(')'),
                               definition.barcode);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Barkodlu ürünler okunamadı: ") + QString::fromUtf8(e.what());
  }
}

void BulkBarcodeDialog::generate_preview() {
  // Typed text that names no entry carries no prefix, whatever entry was chosen before.
  const int index = product_combo->findText(product_combo->currentText(), Qt::MatchExactly);
  // The prefix comes from the entry whose full text matches. For an entry "Ring (AB)", typing just
  // "Ring" finds nothing, the index is -1 and the empty prefix leads to the warning.
  const QString prefix = index >= 0 ? product_combo->itemData(index).toString() : QString();
  if (prefix.isEmpty()) {
    prompts::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen barkodu tanımlı bir ürün seçin."));
    return;
  }
  const int quantity = quantity_spin->value();
  QStringList codes;
  try {
    // Thrown inside the try so that a missing stock manager is logged and shown by the same
    // handler as a failed generation.
    if (!stock_manager) throw core::RidodaError(QStringLiteral("Stok bilgisi yok."));
    codes = stock_manager->generate_bulk_barcodes(prefix, quantity);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Toplu barkod hatası: ") + QString::fromUtf8(e.what());
    // Database failures get their own wording for the user, while the log line above keeps the raw
    // text.
    const QString reason = core::is_database_failure(e) ? core::database_failure_message(e) : QString::fromUtf8(e.what());
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Barkodlar oluşturulamadı. ") + reason);
    return;
  }
  // Cleared only once the new codes are there, so a failed generation leaves the earlier list as
  // it was.
  list_widget->clear();
  list_widget->addItems(codes);
}

void BulkBarcodeDialog::print_labels(bool auto_print) {
  if (list_widget->count() == 0) {
    generate_preview();
    // The preview may have been refused or have failed and has already told the user why, so this
    // returns without another box.
    if (list_widget->count() == 0) return;
  }
  if (!HAS_PDF_CANVAS) {
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("PDF etiket çizimi bu kurulumda yok."));
    return;
  }
  QString path;
  if (auto_print) {
    // Automatic printing asks for no file name; the path is derived from the current time.
    path = auto_print_path(core::now());
  } else {
    path = prompts::active().save_file_name(this, QStringLiteral("Etiketleri Kaydet"),
                                            proposed_sheet_name(QStringLiteral("Barkodlar_A4_"), core::now()),
                                            QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
  }
  try {
    const QString heading = sheet_heading(product_combo->currentText());
    QStringList codes;
    const int total_barcodes = list_widget->count();
    // Takes the codes from the list and does not generate them again, so the sheet carries exactly
    // what the user saw.
    for (int i = 0; i < total_barcodes; ++i) codes << list_widget->item(i)->text();
    write_label_sheet(path, codes, heading, auto_print);
    // If the file could not be opened, no keystroke is sent, since Ctrl+P would go to whatever
    // window has the focus. The success message is skipped too.
    if (!file_opener::open_saved(this, path, QStringLiteral("Etiketler"))) return;
    if (auto_print) {
      // The automation object and the delay are fetched here on the calling thread and captured by
      // value. The thread holds no pointer to the dialog, so it may outlive it, and the wait does
      // not block the interface.
      start_keystroke_thread([automation = keyboard_automation(), delay = keystroke_delay()] {
        _delayed_ctrl_p(automation, delay);
      });
      return;
    }
    prompts::information(this, QStringLiteral("Başarılı"), QStringLiteral("Etiketler A4 formatında PDF olarak kaydedildi."));
  } catch (const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Yazdırma hatası: ") + error;
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("İşlem başarısız: ") + error);
  }
}

// Runs on the keystroke thread and touches no widget. The shared pointer keeps the automation
// object alive until the key press is done.
void BulkBarcodeDialog::_delayed_ctrl_p(const std::shared_ptr<KeyboardAutomation>& automation,
                                        std::chrono::milliseconds delay) {
  // Checked before the sleep, so a setup without keyboard automation ends the thread at once.
  if (!automation || !automation->available()) return;
  // The wait gives the opened PDF time to take the focus, as the key press goes to the active
  // window.
  std::this_thread::sleep_for(delay);
  automation->press_ctrl_p();
}

}  // namespace labels
