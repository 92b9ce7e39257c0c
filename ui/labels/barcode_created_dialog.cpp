/*
 * Shows freshly created barcodes in a list and prints them either as a PDF sheet or as thermal
 * tags. Both constructors end in the list form, which fixes the language and the settings before
 * the widgets are built from them. Each print button works on the whole of barcode_data, whatever
 * row is selected, and reports its outcome in a message box or by opening the file. Only OK or
 * closing the window ends the dialog.
 */
#include "ui/labels/barcode_created_dialog.h"

#include "core/clock.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "modules/file_opener.h"
#include "modules/labels/label_sheet.h"
#include "modules/labels/pdf_canvas.h"
#include "modules/labels/thermal_labels.h"
#include "modules/prompts.h"
#include "ui/context/app_services.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace labels {
namespace {

// The wait cursor while tags go out one by one (a silent network printer holds each for seconds).
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
  // destructor gives it even when sending throws, and copying is deleted because a copy would
  // restore a second time.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Climbs from the parent through its owners and takes the first that is an AppServices. For a
// dialog opened over another dialog of the main window, the first step fails and a later one finds
// the window. A null parent skips the loop and loads the active language.
core::SafeLangDict _get_ui_lang(QWidget* parent) {
  // A dialog over another dialog of the window speaks the window's language too.
  for (QObject* owner = parent; owner; owner = owner->parent())
    if (const auto* window = dynamic_cast<const AppServices*>(owner)) return window->lang;
  return core::load_language(core::get_active_language_code());
}

BarcodeCreatedDialog::BarcodeCreatedDialog(const QString& barcode, QWidget* parent)
    : BarcodeCreatedDialog(QStringList{barcode}, parent) {}

BarcodeCreatedDialog::BarcodeCreatedDialog(const QStringList& barcode_data, QWidget* parent)
    : QDialog(parent), barcode_data(barcode_data), lang(_get_ui_lang(parent)) {
  // Here only the parent itself is asked, not its owners; if it is no AppServices the pointer
  // stays null and _print_thermal stops at its printer warning.
  if (const auto* window = dynamic_cast<const AppServices*>(parent)) settings_manager = window->settings_manager;
  _init_ui();
}

void BarcodeCreatedDialog::_init_ui() {
  setModal(true);
  setWindowTitle(lang.get(QStringLiteral("generated_barcodes_title"), QStringLiteral("Generated Barcodes")));
  setMinimumSize(500, 400);
  auto* layout = new QVBoxLayout(this);

  // With three codes the default text becomes "3 barcodes created:".
  const QString info = core::fill_placeholders(
      lang.get(QStringLiteral("generated_barcodes_info"), QStringLiteral("{count} barcodes created:")),
      {{QStringLiteral("count"), int(barcode_data.size())}});
  auto* info_label = new QLabel(QStringLiteral("<b>") + info + QStringLiteral("</b>"), this);
  info_label->setTextFormat(Qt::RichText);
  layout->addWidget(info_label);

  list_widget = new QListWidget(this);
  list_widget->addItems(barcode_data);
  layout->addWidget(list_widget);

  auto* buttons = new QHBoxLayout();
  pdf_button = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")),
                               lang.get(QStringLiteral("print_pdf"), QStringLiteral("Print (PDF)")), this);
  thermal_button = new QPushButton(lang.get(QStringLiteral("print_thermal"), QStringLiteral("Print (Thermal)")), this);
  ok_button = new QPushButton(lang.get(QStringLiteral("ok"), QStringLiteral("OK")), this);
  // Only OK answers Enter; the print buttons take a click or Space.
  pdf_button->setAutoDefault(false);
  thermal_button->setAutoDefault(false);
  ok_button->setDefault(true);
  ok_button->setAutoDefault(true);
  connect(pdf_button, &QPushButton::clicked, this, [this] { _print_barcodes(); });
  connect(thermal_button, &QPushButton::clicked, this, [this] { _print_thermal(); });
  connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(pdf_button);
  buttons->addWidget(thermal_button);
  buttons->addStretch();
  buttons->addWidget(ok_button);
  layout->addLayout(buttons);
}

void BarcodeCreatedDialog::_print_barcodes() {
  // Tested before the file dialog, so the user is not asked for a name that could not be used.
  if (!HAS_PDF_CANVAS) {
    prompts::critical(this, QStringLiteral("Hata"),
                      QStringLiteral("PDF etiket çizimi bu kurulumda yok. Terminalden \"scripts/setup\" ile "
                                     "gerekli paketleri kurun."));
    return;
  }
  const QString path = prompts::active().save_file_name(
      this, QStringLiteral("Etiketleri Kaydet"), proposed_sheet_name(QStringLiteral("Barkodlar_"), core::now()),
      QStringLiteral("PDF (*.pdf)"));
  // An empty path means the user cancelled, which ends quietly.
  if (path.isEmpty()) return;
  try {
    // The file is written in full before it is opened. An exception from either step lands in the
    // handler below, which logs it and shows it, so none escapes into the Qt event loop.
    write_label_sheet(path, barcode_data, QStringLiteral("RIDODA"));
    file_opener::open_saved(this, path, QStringLiteral("Etiketler"));
  } catch (const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Barkod basma hatası: ") + error;
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Yazdırma işlemi başarısız: ") + error);
  }
}

void BarcodeCreatedDialog::_print_thermal() {
  QString printer_type = QStringLiteral("ZPL");
  QString printer_name;
  if (settings_manager) {
    printer_type = settings_manager->get_setting(QStringLiteral("printer_type"), QStringLiteral("ZPL")).toString();
    // The default above covers a missing setting; this line gives a setting stored as empty text
    // the same ZPL.
    if (printer_type.isEmpty()) printer_type = QStringLiteral("ZPL");
    // Trimmed so that a name of blanks alone counts as not set and leads to the warning.
    printer_name = settings_manager->get_setting(QStringLiteral("printer_name"), QString()).toString().trimmed();
  }
  if (printer_name.isEmpty()) {
    prompts::warning(this, QStringLiteral("Uyari"),
                     QStringLiteral("Termal yazici adi/IP tanimli degil. Ayarlardan yazici bilgisini girin."));
    return;
  }
  QStringList failed;
  {
    // The inner block ends the wait cursor before a message box opens; otherwise the box would
    // show under the hourglass.
    const WaitCursor wait;
    failed = send_thermal_tags(barcode_data, printer_type, classify_printer_value(printer_name));
  }
  // A partial failure does not stop the run: with 5 codes and 2 failures the box says 2, and
  // failed holds those entries.
  if (!failed.isEmpty())
    prompts::warning(this, QStringLiteral("Uyari"),
                     QStringLiteral("Bazi barkodlar yazdirilamadi: ") + QString::number(failed.size()) +
                         QStringLiteral(" adet."));
  else
    prompts::information(this, QStringLiteral("Basarili"), QStringLiteral("Barkodlar termal yaziciya gonderildi."));
}

}  // namespace labels
