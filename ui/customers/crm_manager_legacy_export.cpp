// The older accounts screen's statement export (what the screen shows, handed to the window's
// report writers) and the wiring of its widgets to the customer manager.

#include "ui/customers/crm_manager.h"

#include "core/clock.h"
#include "modules/crm/crm_logging.h"
#include "modules/prompts.h"
#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace crm {
namespace {

// Holds the texts in which the two exports differ. Extension and filter are converted as Latin-1
// and must stay within it, while caption and the two error texts are converted as UTF-8 and may
// hold Turkish letters. Both error texts end in a colon and a space because the failure text is
// appended directly.
struct ExportKind {
  const char* extension;
  const char* caption;
  const char* filter;
  const char* log_text;
  const char* box_text;
};

constexpr ExportKind kPdf{".pdf", "PDF Kaydet", "PDF Files (*.pdf)", "PDF oluşturma hatası: ", "PDF oluşturulamadı: "};
constexpr ExportKind kExcel{".xlsx", "Excel Kaydet", "Excel Files (*.xlsx)", "Excel oluşturma hatası: ",
                            "Excel oluşturulamadı: "};

// Turns a widget that no host has set into an exception naming it, for example
// 'acc_tab_start_date' bulunamadı. Callers can then use the result without a null check, but must
// stand inside a try that reports the error.
template <class Widget>
Widget* required(const QPointer<Widget>& widget, const char* name) {
  if (!widget) throw std::runtime_error(std::string("'") + name + "' bulunamadı");
  return widget.data();
}

// Gathers the statement from the widgets and not from the database, so the report matches the
// screen, including its date filter. Asking for the path comes last, and the writer passed in is
// the only step that differs between the formats.
void export_statement(CRMManager& crm, const ExportKind& kind,
                      const std::function<void(const QString&, const QStringList&, const reports::ReportRows&,
                                               const reports::SummaryData&, const QString&)>& write) {
  AppServices& app = *crm.main_app;
  const CustomersWidgets& w = crm.customers_widgets;
  const QString person = w.acc_tab_person_combo ? w.acc_tab_person_combo->currentText().trimmed() : QString();
  if (person.isEmpty()) {
    prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"), QStringLiteral("Lütfen bir kişi seçin."));
    return;
  }
  // The headings are fixed here, while the cells are copied column by column from the table. The
  // table's columns therefore have to keep this order, or figures would end up under the wrong
  // heading.
  const QStringList headers{QStringLiteral("İŞLEM TÜRÜ"), QStringLiteral("TARİH"),       QStringLiteral("AÇIKLAMA"),
                            QStringLiteral("ÖDEME TÜRÜ"), QStringLiteral("BORÇ"), QStringLiteral("ALACAK")};
  try {
    const QTableWidget* table = required(w.acc_tab_history_table_legacy, "acc_tab_history_table_legacy");
    reports::ReportRows rows;
    for (int row = 0; row < table->rowCount(); ++row) {
      reports::ReportRow cells;
      for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        // A cell without an item becomes an empty text instead of being left out, which keeps the
        // cells after it in their own columns.
        cells << (item ? item->text() : QString());
      }
      rows << cells;
    }
    const QString date_format = QStringLiteral("dd.MM.yyyy");
    reports::SummaryData summary;
    summary.insert(QStringLiteral("Müşteri"), person);
    // The two totals are the label texts, which the refresh computes from the whole history, while
    // the rows cover only the chosen dates. The rows of a short range therefore need not add up to
    // these totals.
    summary.insert(QStringLiteral("Borçlu"), required(w.acc_tab_borclu_label, "acc_tab_borclu_label")->text());
    summary.insert(QStringLiteral("Alacaklı"), required(w.acc_tab_alacakli_label, "acc_tab_alacakli_label")->text());
    // Both date fields are required here, whereas the refresh falls back to the current month
    // without them.
    summary.insert(QStringLiteral("Tarih Aralığı"),
                   required(w.acc_tab_start_date, "acc_tab_start_date")->date().toString(date_format) +
                       QStringLiteral(" - ") +
                       required(w.acc_tab_end_date, "acc_tab_end_date")->date().toString(date_format));
    // For a person shown as ABC on 5 March 2024, the PDF export suggests
    // cari_ekstre_ABC_20240305.pdf.
    const QString suggested = QStringLiteral("cari_ekstre_") + person + QLatin1Char('_') +
                              core::now().toString(QStringLiteral("yyyyMMdd")) + QString::fromLatin1(kind.extension);
    const QString path = prompts::active().save_file_name(app.dialog_parent(), QString::fromUtf8(kind.caption),
                                                          suggested, QString::fromLatin1(kind.filter));
    // An empty path means that the user cancelled, so the export ends without a message.
    if (path.isEmpty()) return;
    // The writer runs inside the try, so a file that cannot be written is logged and shown with
    // the texts of its format.
    write(QStringLiteral("CARİ EKSTRE - ") + person, headers, rows, summary, path);
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QString::fromUtf8(kind.log_text) + QString::fromUtf8(error.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QString::fromUtf8(kind.box_text) + shown_failure_text(error));
  }
}

// A user action from a signal: whatever it raises is logged and shown, never left to Qt.
void guarded(QWidget* window, const char* name, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    // Actions that report their own failures do not get this far; this handler is for what they
    // let through, and the name tells the log which widget was used.
    qCCritical(lc_crm).noquote() << QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(error.what());
    prompts::critical(window, QStringLiteral("Hata"), shown_failure_text(error));
  }
}

}  // namespace

// The generator is reached through the window services when the writer runs, after the path has
// been chosen.
void CRMManager::_acc_tab_print_pdf() {
  export_statement(*this, kPdf, [this](const QString& title, const QStringList& headers, const reports::ReportRows& rows,
                                       const reports::SummaryData& summary, const QString& path) {
    main_app->pdf_report_generator->generate_report(title, headers, rows, summary, path);
  });
}

void CRMManager::_acc_tab_print_excel() {
  export_statement(*this, kExcel, [this](const QString& title, const QStringList& headers,
                                         const reports::ReportRows& rows, const reports::SummaryData& summary,
                                         const QString& path) {
    main_app->excel_report_generator->generate_report(title, headers, rows, summary, path);
  });
}

// Meant to run once per set of widgets, after the host has set them: a second run would connect
// everything again, and each click would act twice. The first missing widget throws and ends the
// wiring at that point, with the error shown to the user.
void CRMManager::_connect_accounts_tab_actions() {
  CustomersWidgets& w = customers_widgets;
  QWidget* window = main_app->dialog_parent();
  // All four refresh triggers share this one callback, which goes through the window's own guarded
  // call instead of the local one.
  const auto refresh = [this] {
    main_app->_safe_ui_call(QStringLiteral("_update_new_accounts_tab_view"),
                            &CRMManager::_update_new_accounts_tab_view, this);
  };
  // The outer lambda is used only during this method, so capturing by reference is enough. The
  // connected one outlives it and must copy window, name and action; name has to be a string
  // literal, since only the pointer is copied.
  const auto on_click = [&](const QPointer<QPushButton>& button, const char* name, std::function<void()> action) {
    QObject::connect(required(button, name), &QPushButton::clicked, window,
                     [window, name, action = std::move(action)] { guarded(window, name, action); });
  };
  try {
    // The window is the context object of the connections, so Qt drops them when it is destroyed.
    QObject::connect(required(w.acc_tab_person_combo, "acc_tab_person_combo"), &QComboBox::currentIndexChanged, window,
                     refresh);
    QObject::connect(required(w.acc_tab_filter_btn, "acc_tab_filter_btn"), &QPushButton::clicked, window, refresh);
    QObject::connect(required(w.acc_tab_start_date, "acc_tab_start_date"), &QDateEdit::dateChanged, window, refresh);
    QObject::connect(required(w.acc_tab_end_date, "acc_tab_end_date"), &QDateEdit::dateChanged, window, refresh);
    on_click(w.acc_tab_nakit_giris_btn, "acc_tab_nakit_giris_btn", [this] { _acc_tab_tahsilat_yap(); });
    on_click(w.acc_tab_nakit_cikis_btn, "acc_tab_nakit_cikis_btn", [this] { _acc_tab_odeme_yap(); });
    // The record types cross over between goods and money: goods coming in are posted as "Payable"
    // and goods going out as "Receivable", while money coming in is handled as "Receivable" and
    // money going out as "Payable".
    on_click(w.acc_tab_urun_giris_btn, "acc_tab_urun_giris_btn",
             [this] { _acc_tab_show_add_debt_dialog(QStringLiteral("Payable")); });
    on_click(w.acc_tab_urun_cikis_btn, "acc_tab_urun_cikis_btn",
             [this] { _acc_tab_show_add_debt_dialog(QStringLiteral("Receivable")); });
    on_click(w.acc_tab_print_pdf_btn, "acc_tab_print_pdf_btn", [this] { _acc_tab_print_pdf(); });
    on_click(w.acc_tab_print_excel_btn, "acc_tab_print_excel_btn", [this] { _acc_tab_print_excel(); });
    on_click(w.acc_tab_edit_btn, "acc_tab_edit_btn", [this] { _acc_tab_edit_record(); });
    on_click(w.acc_tab_delete_btn, "acc_tab_delete_btn", [this] { _acc_tab_delete_record(); });
    QObject::connect(required(w.acc_tab_history_table_legacy, "acc_tab_history_table_legacy"),
                     &QTableWidget::itemSelectionChanged, window, [window, this] {
                       guarded(window, "_acc_tab_update_manage_buttons", [this] { _acc_tab_update_manage_buttons(); });
                     });
    // Starting state: the entry buttons stay locked until a refresh shows a person, and edit and
    // delete follow the current selection.
    _acc_tab_set_buttons_enabled(false);
    _acc_tab_update_manage_buttons();
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Sinyal bağlama hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Bağlantı hatası: ") + QString::fromUtf8(error.what()));
  }
}

}  // namespace crm
