/*
 * Turns the tab's choices into a single report run. The period shortcuts write the two date fields
 * and then call _filter_report, which a change of type also ends in. It matches the type list's
 * text to a report kind, hides the cards and calls that kind's generator. Generators read the
 * period back from the widgets, fill the table through _start_report_table and bring cards back
 * through _update_card. An exception thrown on the way travels up to _run_action, which logs it
 * and picks the text for the user.
 */
#include "ui/reports/report_manager.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "modules/prompts.h"
#include "modules/stock/depot_manager.h"
#include "ui/context/backup_work.h"
#include "ui/reports/report_table_model.h"
#include "ui/reports/summary_card.h"
#include "ui/reports/reports_widgets.h"
#include "ui/context/app_services.h"
#include "ui/widgets/header_fit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>

#include <exception>

namespace reports {
namespace {

// What the "Hata" box says about a failed report: our own refusals as they are written, never a
// database's or a library's words (those go to the log).
QString action_failure_text(const std::exception& error) {
  // Tested before the RidodaError case, so a failure that counts as a database failure gets this
  // fixed sentence even if it is a RidodaError too.
  if (core::is_database_failure(error))
    return QStringLiteral("Rapor hazırlanamadı: kayıtlar veritabanından okunamadı.");
  // Only this type's own text reaches the user, so a message given to RidodaError must be readable
  // as it stands, such as the one _report_table_model throws.
  if (dynamic_cast<const core::RidodaError*>(&error)) return QString::fromUtf8(error.what());
  return QStringLiteral("Rapor hazırlanamadı: beklenmeyen bir hata oluştu.");
}

}  // namespace

// Only pointers and a reference are kept, so the services, the requests and the widgets must
// outlive the controller. The currency manager is taken once here: a different one set in the
// services later would not be picked up.
ReportManager::ReportManager(AppServices& app, WindowRequests& requests_in, ReportsWidgets& reports_widgets_in)
    : main_app(&app),
      requests(&requests_in),
      reports_widgets(reports_widgets_in),
      currency_manager(app.currency_manager) {}

void ReportManager::run_work(const QString& message,
                             const std::function<void(const core::backup_service::BackupProgress&)>& work) {
  run_backup_work(*main_app, *requests, message, work);
}

// ---------------------------------------------------------------------------------------------
// Period

void ReportManager::_report_today() { _set_report_date_range(0, 0); }

// The offset is the day of the month less one: on the 17th it is 16, which lands on the 1st. On
// the 1st it is 0 and both fields show today.
void ReportManager::_report_this_month() {
  const QDate today = core::now().date();
  _set_report_date_range(today.day() - 1, 0);
}

// Sets the first of January directly instead of counting days back, and ends at today, not at 31
// December.
void ReportManager::_report_this_year() {
  ReportsWidgets& tab = reports_widgets;
  const QDate today = core::now().date();
  if (tab.report_start_date_entry) tab.report_start_date_entry->setDate(QDate(today.year(), 1, 1));
  if (tab.report_end_date_entry) tab.report_end_date_entry->setDate(today);
  _filter_report();
}

// Positive offsets go back in time: (6, 0) gives the last seven days with today included. One
// clock reading serves both fields, so midnight passing between the two calls cannot shift one
// against the other.
void ReportManager::_set_report_date_range(int start_delta_days, int end_delta_days) {
  ReportsWidgets& tab = reports_widgets;
  const QDateTime now = core::now();
  if (tab.report_start_date_entry) tab.report_start_date_entry->setDate(now.addDays(-start_delta_days).date());
  if (tab.report_end_date_entry) tab.report_end_date_entry->setDate(now.addDays(-end_delta_days).date());
  _filter_report();
}

// The pair is both set or both empty, so a caller can stop on either. The second value is the
// start of the last day, not its end: comparing timestamps against it directly would drop that
// day's records.
std::pair<std::optional<QDateTime>, std::optional<QDateTime>> ReportManager::_get_report_date_range() const {
  const ReportsWidgets& tab = reports_widgets;
  // The start field is looked at first, so when both are gone the log names that one.
  const char* missing = !tab.report_start_date_entry ? "report_start_date_entry"
                        : !tab.report_end_date_entry ? "report_end_date_entry"
                                                     : nullptr;
  if (missing) {
    qCCritical(lc_config).noquote() << QStringLiteral("Tarih alma hatası: ") + QString::fromLatin1(missing) +
                                           QStringLiteral(" bulunamadı");
    return {};
  }
  const QDate first = tab.report_start_date_entry->date();
  const QDate last = tab.report_end_date_entry->date();
  if (!first.isValid() || !last.isValid()) {
    qCCritical(lc_config).noquote() << QStringLiteral("Tarih alma hatası: geçersiz tarih");
    return {};
  }
  return {first.startOfDay(), last.startOfDay()};
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void ReportManager::_report_type_changed() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  if (!tab.report_type_combo) return;
  const QString text = tab.report_type_combo->currentText();
  const core::SafeLangDict& lang = app.lang;
  // The filters are switched before the run because _filter_report sets their final state only
  // after the generator returns. Without this the former type's filters would stay on screen
  // during the run, and after a generator that throws.
  if (tab.report_customer_combo)
    tab.report_customer_combo->setVisible(text == lang[QStringLiteral("customer_statement_report")]);
  const bool stock = text == lang[QStringLiteral("product_stock_report")] ||
                     text == lang[QStringLiteral("scrap_stock_report")] ||
                     text == lang[QStringLiteral("ziynet_stock_report")];
  if (tab.report_date_filter_widget) tab.report_date_filter_widget->setVisible(!stock);
  _set_report_display_mode(_is_general_report(text));
  _filter_report();
}

void ReportManager::_filter_report() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  // Leaves before anything is hidden or switched, so the page stays as it was when either list is
  // missing.
  if (!tab.report_depot_combo || !tab.report_type_combo) return;
  const QString report_type = tab.report_type_combo->currentText();
  // Repeated here because the period shortcuts come straight to this method without passing
  // through _report_type_changed.
  _set_report_display_mode(_is_general_report(report_type));
  // Hidden up front so that a generator which returns early or throws leaves no figures of the
  // previous report; _update_card shows each card again as it is filled.
  _hide_cards();

  bool show_dates = true;
  bool show_customer = false;
  bool show_depot = false;
  const ReportChoice choice = match_report_type(app.lang, report_type);
  switch (choice.kind) {
    case ReportKind::General:
      _refresh_general_report_filter_sources();
      _generate_general_report();
      break;
    case ReportKind::ProfitLoss:
      _generate_profit_loss_report();
      break;
    case ReportKind::CashFlow:
      _generate_cash_flow_report();
      break;
    case ReportKind::Tax:
      _generate_tax_report();
      break;
    case ReportKind::Stock:
      show_dates = false;
      show_depot = true;
      // Refilled before the run, so the generator finds the current depot names in the list.
      _refill_report_depot_combo();
      // The depot list is shown only after the run: a stock report chosen right after another
      // type still finds it hidden and reads that as no depot chosen.
      _generate_stock_report(choice.stock_type);
      break;
    case ReportKind::CustomerStatement:
      show_customer = true;
      _generate_customer_statement_report();
      break;
    case ReportKind::Service:
      _generate_service_report();
      break;
    // A text that matches no report runs nothing: the table keeps its rows, the cards stay hidden
    // and the date filter is shown.
    case ReportKind::None:
      break;
  }

  if (tab.report_date_filter_widget) tab.report_date_filter_widget->setVisible(show_dates);
  if (tab.report_customer_combo) tab.report_customer_combo->setVisible(show_customer);
  if (tab.report_depot_combo) tab.report_depot_combo->setVisible(show_depot);
}

void ReportManager::_refill_report_depot_combo() {
  AppServices& app = *main_app;
  ReportsWidgets& tab = reports_widgets;
  QComboBox* combo = tab.report_depot_combo;
  if (!combo) return;
  // Read before clear(), which empties the current text.
  const QString remembered = combo->currentText();
  const QSignalBlocker blocker(combo);
  combo->clear();
  combo->addItem(app.lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster")));
  if (app.depot_manager) combo->addItems(app.depot_manager->get_depot_names());
  // findText gives -1 for a depot that is gone, which falls back to the show-all entry at 0. With
  // show-all, A and B listed, a remembered B gives 2; once B is removed it gives -1 and then 0. A
  // show-all text remembered from another language ends at 0 the same way.
  const int index = remembered.isEmpty() ? 0 : combo->findText(remembered);
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

void ReportManager::_run_action(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    // The raw error text goes to the log; the box gets the wording chosen by action_failure_text.
    qCCritical(lc_config).noquote() << QStringLiteral("Rapor hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"), action_failure_text(e));
  }
}

// ---------------------------------------------------------------------------------------------
// Summary cards

QFrame* ReportManager::create_summary_card() const {
  return make_summary_card(summary_card_colour(*main_app->settings_manager, main_app->all_themes));
}

// The labels are found by object name, so a card must contain "cardTitle" and "cardValue" for its
// texts to change. A missing label is skipped and the card is still shown.
void ReportManager::_update_card(QFrame* card, const QString& title, const QString& value,
                                 const std::optional<QString>& color) {
  if (!card) return;
  if (auto* label = card->findChild<QLabel*>(QStringLiteral("cardTitle"))) label->setText(title);
  if (auto* label = card->findChild<QLabel*>(QStringLiteral("cardValue"))) {
    label->setText(value);
    // Without a colour the label keeps the style of an earlier call.
    if (color && !color->isEmpty()) label->setStyleSheet(summary_card_value_style(*color));
  }
  card->show();
}

void ReportManager::_hide_cards() {
  ReportsWidgets& tab = reports_widgets;
  for (QFrame* card : {tab.card1.data(), tab.card2.data(), tab.card3.data()})
    if (card) card->hide();
}

// ---------------------------------------------------------------------------------------------
// The standard reports' table

ReportTableModel& ReportManager::_report_table_model() const {
  // A missing view and a view with some other model end in the same error, so callers get a usable
  // reference or an exception, never null.
  QTableView* view = reports_widgets.report_transactions_table;
  auto* model = view ? qobject_cast<ReportTableModel*>(view->model()) : nullptr;
  if (!model) throw core::RidodaError(QStringLiteral("Rapor tablosu bulunamadı."));
  return *model;
}

ReportTableModel& ReportManager::_start_report_table(const QStringList& headers) const {
  ReportTableModel& model = _report_table_model();
  model.set_headers(headers);
  QTableView* view = reports_widgets.report_transactions_table;
  // Comes after set_headers because the fit is made from the titles the header now shows.
  ui_widgets::fit_columns_to_headers(view, view->horizontalHeader());
  return model;
}

// ---------------------------------------------------------------------------------------------
// General report

QString ReportManager::_general_report_name() const { return general_report_name(main_app->lang); }

bool ReportManager::_is_general_report(const std::optional<QString>& report_type) const {
  QString type = report_type.value_or(QString());
  // With an empty type and no list the empty text itself is compared, which is no match as long as
  // the report has a name.
  if (type.isEmpty() && reports_widgets.report_type_combo) type = reports_widgets.report_type_combo->currentText();
  return type == _general_report_name();
}

}  // namespace reports
