// The export of the shown report from the reports tab.

#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/reports/excel_report_generator.h"
#include "modules/reports/report_generator.h"
#include "modules/reports/report_types.h"
#include "ui/reports/report_manager.h"
#include "ui/reports/view_contents.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>

#include <exception>

namespace reports {
namespace {

// The wait cursor while the report is read or written; restores only what it set itself, so a
// cursor of the caller is never taken away.
class WaitCursor {
 public:
  // Runs on each way out of the scope, early returns included, so a held cursor can't outlive the
  // export.
  ~WaitCursor() { release(); }
  void hold() {
    // Qt keeps override cursors on a stack, so a second push would need a second restore. The flag
    // keeps this object to one entry at a time, and hold() works again after release().
    if (held_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    held_ = true;
  }
  void release() {
    if (!held_) return;
    QApplication::restoreOverrideCursor();
    held_ = false;
  }

 private:
  bool held_ = false;
};

// A QPointer turns null once its widget is destroyed, so this check covers a widget that was never
// set and one already gone. The throw lands in the export's catch, which names the widget to the
// user.
template <class W>
W* required(const QPointer<W>& widget, const char* name) {
  if (!widget) throw core::RidodaError(QStringLiteral("Rapor ekranında '") + QString::fromLatin1(name) +
                                       QStringLiteral("' bulunamadı."));
  return widget.data();
}

// "ÖZET n" -> "<title>: <value>" for each visible card, in order; a card without its two labels
// ends the summary there.
SummaryData visible_card_summary(const ReportsWidgets& tab) {
  SummaryData summary;
  const QFrame* cards[] = {tab.card1.data(), tab.card2.data(), tab.card3.data()};
  for (int i = 0; i < 3; ++i) {
    const QFrame* card = cards[i];
    if (!card) break;
    // isVisible() is also false while a parent is hidden. A skipped card keeps its number: with
    // the second of three hidden, the keys are "ÖZET 1" and "ÖZET 3".
    if (!card->isVisible()) continue;
    const auto* title = card->findChild<QLabel*>(QStringLiteral("cardTitle"));
    const auto* value = card->findChild<QLabel*>(QStringLiteral("cardValue"));
    if (!title || !value) break;
    summary.insert(QStringLiteral("ÖZET %1").arg(i + 1), title->text() + QStringLiteral(": ") + value->text());
  }
  return summary;
}

// Takes its text by value, so the replacement edits a copy: "01.02.2024" becomes "01-02-2024".
QString dashed_date(QString text) { return text.replace(QLatin1Char('.'), QLatin1Char('-')); }

}  // namespace

// Gathers headers, rows and summary first, then asks for a file name, then hands everything to the
// PDF or Excel generator. A std::exception from any of these steps is logged and ends in one error
// dialog.
void ReportManager::_export_report(const QString& export_type) {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  WaitCursor cursor;
  cursor.hold();
  try {
    const QString report_type_text = required(tab.report_type_combo, "report_type_combo")->currentText();
    if (is_report_heading(app.lang, report_type_text)) {
      // A heading names no report: what the table still shows belongs to the one run before it.
      cursor.release();
      prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"),
                       QStringLiteral("Lütfen dışa aktarmak için listeden bir rapor seçin."));
      return;
    }
    const QString start_date_str = required(tab.report_start_date_entry, "report_start_date_entry")->text();
    const QString end_date_str = required(tab.report_end_date_entry, "report_end_date_entry")->text();
    QString type_part = report_type_text;
    // A slash in the suggested name would read as a folder separator. "A/B C" becomes "A-B_C", and
    // with both dates the base is like "A-B_C_01-02-2024_29-02-2024".
    type_part.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString default_filename_base =
        type_part + QLatin1Char('_') + dashed_date(start_date_str) + QLatin1Char('_') + dashed_date(end_date_str);

    const bool is_general = _is_general_report(report_type_text);
    // The cast gives both branches of the conditional one common pointer type.
    const QAbstractItemView* table =
        is_general ? static_cast<const QAbstractItemView*>(
                         required(tab.general_report_transactions_table, "general_report_transactions_table"))
                   : required(tab.report_transactions_table, "report_transactions_table");
    // _general_report_contents dereferences the held pages, so it is called only when they are
    // set; otherwise the cells are read from the view.
    const ViewContents contents =
        is_general && tab._general_report_rows ? _general_report_contents(*table) : view_contents(*table);
    // The general mode hides the summary cards, so its export carries an empty summary.
    const SummaryData summary_data = is_general ? SummaryData() : visible_card_summary(tab);
    // The file dialog needs the normal pointer; the wait cursor returns for the writing.
    cursor.release();

    const bool pdf = export_type == QLatin1String("pdf");
    // Any other type ends here, with no dialog and no file.
    if (!pdf && export_type != QLatin1String("excel")) return;
    const QString filename = prompts::active().save_file_name(
        app.dialog_parent(), app.lang[pdf ? QStringLiteral("export_pdf") : QStringLiteral("export_excel")],
        default_filename_base + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx")),
        pdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("Excel Files (*.xlsx)"));
    if (filename.isEmpty()) return;
    cursor.hold();
    if (pdf)
      app.pdf_report_generator->generate_report(report_type_text, contents.headers, contents.rows, summary_data,
                                                filename);
    else
      app.excel_report_generator->generate_report(report_type_text, contents.headers, contents.rows, summary_data,
                                                  filename);
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Rapor export hatası: ") + text;
    // The database's own words go to the log only.
    const QString shown = core::is_database_failure(e) ? QStringLiteral("kayıtlar veritabanından okunamadı.") : text;
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"), QStringLiteral("Rapor oluşturulamadı: ") + shown);
  }
}

}  // namespace reports
