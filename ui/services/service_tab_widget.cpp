/*
 * Builds the page for one service definition and keeps its form and job table in step with the job
 * store. The constructor lays out the controls, wires their signals and then loads the jobs; a
 * later reload reads them again, filters by the person picker and sorts them by start date.
 * Selecting a row sets `current_job_id`, fills the form from that job and turns the add button
 * into an update button. The custom columns pass through one filter, so form rows, table headers
 * and cells follow the same order. Clicks, filter changes and selection changes reach their
 * methods through `_run_action`.
 */
#include "ui/services/service_tab_widget.h"

#include "core/clock.h"
#include "core/config.h"
#include "core/json_writer.h"
#include "modules/crm/person_manager.h"
#include "modules/services/service_manager.h"
#include "ui/widgets/header_fit.h"
#include "ui/widgets/name_picker.h"
#include "ui/context/app_services.h"
#include "ui/widgets/number_fields.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using core::db::ServiceDefinition;
using core::db::ServiceJob;

namespace {

// Compared letter for letter with a job's status, so a status spelled differently is not coloured
// as delivered.
const QString kDelivered = QStringLiteral("Teslim Edildi");

// Day and month with one or two digits, as the stored "DD.MM.YYYY" texts may come.
QDate read_display_date(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy")); }

// A button shows "&" as it is written; left alone it would underline the next letter and bind
// Alt plus that letter to the button.
QString literal_label(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Shared by the form's own date and the custom date columns. It starts on the current day of
// core::now(), so an untouched input holds today and not an empty value.
QDateEdit* make_date_edit(QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  edit->setDate(core::now().date());
  return edit;
}

// Custom values sit in a JSON object keyed by the UTF-8 column name. Data that is not an object,
// or a key the job does not have, gives an empty text, so a column added to a type later shows
// blank cells for older jobs.
QString dynamic_value_text(const ServiceJob& job, const QString& column) {
  const auto& values = job.dynamic_data;
  if (!values.is_object()) return QString();
  const auto it = values.find(column.toStdString());
  return it == values.end() ? QString() : core::json::value_text(*it);
}

}  // namespace

// The order of the two calls matters: _load_data reads the filter picker and writes to the table,
// and both are null until _init_ui has made them. Neither call runs under _run_action, so a store
// failure here passes to whoever builds the page.
ServiceTabWidget::ServiceTabWidget(AppServices& app, WindowRequests& requests_in, ServiceDefinition definition,
                                   services::ServiceManager& service_manager)
    : main_app(app), requests(requests_in), service_def(std::move(definition)), manager(service_manager) {
  _init_ui();
  _load_data();
}

QString ServiceTabWidget::text(const QString& key, const QString& default_text) const {
  return main_app.lang.get(key, default_text);
}

// The placeholder is filled after the lookup, so a translation has to keep {service_name} where
// the type's name should stand.
QString ServiceTabWidget::filled(const QString& key, const QString& default_text) const {
  return core::fill_placeholders(text(key, default_text), {{QStringLiteral("service_name"), service_def.name}});
}

// The match is on the whole name: the columns "Tarih", "Marka", "Teslim Tarihi" give "Marka",
// "Teslim Tarihi". The form and the table have a date of their own in a fixed place. Form rows,
// headers and cells all take their order from this list.
QStringList ServiceTabWidget::shown_custom_columns(const ServiceDefinition& definition) {
  QStringList shown;
  for (const QString& column : definition.custom_columns)
    if (column != QLatin1String("Tarih")) shown << column;
  return shown;
}

// A case-sensitive search inside the name: "Teslim Tarihi" gets a date input, "tarih" a plain text
// line.
bool ServiceTabWidget::is_date_column(const QString& column) { return column.contains(QLatin1String("Tarih")); }

// With three stages the index is 3 - 2 = 1, the middle one; with two it is 0, the first. The size
// check keeps an empty or one-entry list from being read at a negative index.
QString ServiceTabWidget::ready_stage(const QStringList& stages) {
  return stages.size() > 1 ? stages.at(stages.size() - 2) : QStringLiteral("Hazir");
}

// Delivered is tested first, so it stays gray even in a type whose last stage but one is "Teslim
// Edildi". For the stages "Alindi", "Hazir", "Teslim Edildi", a job at "Hazir" is green and one at
// "Alindi" is blue.
QString ServiceTabWidget::status_colour(const QString& status, const QStringList& stages) {
  if (status == kDelivered) return QStringLiteral("gray");
  if (status == ready_stage(stages)) return QStringLiteral("green");
  return QStringLiteral("blue");
}

// Runs once, from the constructor. The controls come first, then the signal connections, then the
// person names and button states, because the later steps use pointers set by the earlier ones.
void ServiceTabWidget::_init_ui() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);

  form_group = new QGroupBox(filled(QStringLiteral("new_service_record"), QStringLiteral("New {service_name} Record")));
  form_group->setStyleSheet(QStringLiteral(
      "QGroupBox { font-weight: bold; border: 1px solid #aaa; border-radius: 5px; margin-top: 10px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top center; padding: 0 5px; }"));
  auto* form = new QFormLayout(form_group);

  // Made without a parent, like most controls here; adding it to the form layout hands it to
  // form_group, which then deletes it.
  customer_combo = new QComboBox;
  customer_combo->setEditable(true);
  customer_combo->lineEdit()->setPlaceholderText(
      text(QStringLiteral("customer_name_ph"), QStringLiteral("Customer Name (Type or Select)")));
  form->addRow(text(QStringLiteral("customer_name_colon"), QStringLiteral("Customer Name:")), customer_combo);

  desc_edit = new QLineEdit;
  desc_edit->setPlaceholderText(text(QStringLiteral("general_desc_ph"), QStringLiteral("General description...")));
  form->addRow(text(QStringLiteral("description_colon"), QStringLiteral("Description:")), desc_edit);

  date_edit = make_date_edit(form_group);
  form->addRow(text(QStringLiteral("date_colon"), QStringLiteral("Date:")), date_edit);

  auto* fee_row = new QHBoxLayout;
  fee_spin = new QDoubleSpinBox;
  ui::use_point_decimals(fee_spin);
  // The spin box clamps whatever it is given, so setValue in _fill_form follows these limits too:
  // -5 would show as 0.00. Values are also rounded to the two decimals set below.
  fee_spin->setRange(0, 99999999);
  fee_spin->setDecimals(2);
  fee_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
  currency_combo = new QComboBox;
  currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  // This picker is not editable, so a display currency outside the supported list changes nothing
  // and the first entry stays chosen.
  currency_combo->setCurrentText(main_app.display_currency);
  currency_combo->setFixedWidth(70);
  fee_row->addWidget(fee_spin);
  fee_row->addWidget(currency_combo);
  form->addRow(text(QStringLiteral("estimated_fee_colon"), QStringLiteral("Estimated Fee:")), fee_row);

  // Kept for the whole method: the form rows below and the table headers further down must come
  // from the same list.
  const QStringList columns = shown_custom_columns(service_def);
  for (const QString& column : columns) {
    QWidget* input = nullptr;
    if (is_date_column(column)) {
      input = make_date_edit(form_group);
    } else {
      auto* line = new QLineEdit;
      line->setPlaceholderText(column + QStringLiteral(" giriniz..."));
      input = line;
    }
    form->addRow(column + QLatin1Char(':'), input);
    // A linear search in a vector keeps the inputs in column order, which a map sorted by name
    // would lose. For columns A, B, A the result is A with the third input, then B.
    const auto same = std::find_if(dynamic_inputs.begin(), dynamic_inputs.end(),
                                   [&](const auto& entry) { return entry.first == column; });
    if (same != dynamic_inputs.end()) {
      same->second = input;
    } else {
      dynamic_inputs.emplace_back(column, input);
    }
  }

  auto* buttons = new QHBoxLayout;
  add_update_btn = new QPushButton(literal_label(text(QStringLiteral("add"), QStringLiteral("Add"))));
  add_update_btn->setObjectName(QStringLiteral("primaryButton"));
  add_update_btn->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
  add_update_btn->setMinimumHeight(40);
  clear_btn = new QPushButton(literal_label(text(QStringLiteral("clear_form"), QStringLiteral("Clear Form"))));
  clear_btn->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
  clear_btn->setMinimumHeight(40);
  buttons->addWidget(add_update_btn);
  buttons->addWidget(clear_btn);
  form->addRow(buttons);
  // Stretch 0 here and 1 for the list group below give the extra height of a taller window to the
  // table.
  layout->addWidget(form_group, 0);

  auto* list_group =
      new QGroupBox(filled(QStringLiteral("service_tracking_module"), QStringLiteral("{service_name} Tracking Module")));
  auto* list_layout = new QVBoxLayout(list_group);

  auto* filter_row = new QHBoxLayout;
  filter_row->addWidget(new QLabel(text(QStringLiteral("filter_by_person"), QStringLiteral("Filter by Person:"))));
  filter_combo = new QComboBox;
  filter_combo->setEditable(true);
  filter_row->addWidget(filter_combo);
  auto* pdf_btn = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")),
                                  literal_label(text(QStringLiteral("export_pdf"), QStringLiteral("Export PDF"))));
  auto* excel_btn = new QPushButton(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")),
                                    literal_label(text(QStringLiteral("export_excel"), QStringLiteral("Export Excel"))));
  filter_row->addWidget(pdf_btn);
  filter_row->addWidget(excel_btn);
  filter_row->addStretch();
  list_layout->addLayout(filter_row);

  QStringList headers{text(QStringLiteral("customer_name"), QStringLiteral("Customer Name")),
                      text(QStringLiteral("description"), QStringLiteral("Description")),
                      text(QStringLiteral("date"), QStringLiteral("Date")),
                      text(QStringLiteral("estimated_fee"), QStringLiteral("Estimated Fee"))};
  // Four fixed columns, the custom ones, then the status. _fill_row writes its cells by this
  // order, so a column added here needs a cell there. With two custom columns there are seven
  // headers and the status is at index 6.
  headers << columns << text(QStringLiteral("status_col"), QStringLiteral("Status"));
  table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  // Whole rows are selected because the actions work on a job, not a cell. Cells cannot be typed
  // into; changes go through the form.
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setAlternatingRowColors(true);
  list_layout->addWidget(table);

  auto* action_row = new QHBoxLayout;
  action_row->addWidget(new QLabel(text(QStringLiteral("change_status_lbl"), QStringLiteral("Change Status:"))));
  status_action_combo = new QComboBox;
  // Taken from the page's own copy of the definition, so changed stages appear once the page is
  // built again.
  status_action_combo->addItems(service_def.stages);
  action_row->addWidget(status_action_combo);
  change_status_btn =
      new QPushButton(literal_label(text(QStringLiteral("change_status_btn"), QStringLiteral("Change Status"))));
  action_row->addWidget(change_status_btn);
  action_row->addStretch();
  deliver_btn =
      new QPushButton(literal_label(text(QStringLiteral("deliver_collect_btn"), QStringLiteral("Deliver & Collect"))));
  deliver_btn->setObjectName(QStringLiteral("primaryButton"));
  delete_btn = new QPushButton(literal_label(text(QStringLiteral("delete"), QStringLiteral("Delete"))));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  action_row->addWidget(deliver_btn);
  action_row->addWidget(delete_btn);
  list_layout->addLayout(action_row);
  layout->addWidget(list_group, 1);

  // Wraps a method into a slot that runs it under _run_action. The slot takes no arguments, so Qt
  // drops those of clicked(bool) and currentIndexChanged(int). `name` and `what_failed` are kept
  // as bare pointers until the signal fires, so they must be string literals and not the data of a
  // temporary. The sentences hold Turkish letters, hence fromUtf8.
  const auto action = [this](const char* name, const char* what_failed, void (ServiceTabWidget::*fn)()) {
    return [this, name, what_failed, fn] {
      _run_action(name, QString::fromUtf8(what_failed), [this, fn] { (this->*fn)(); });
    };
  };
  const char* unread = "Servis kayıtları okunamadı.";
  connect(add_update_btn, &QPushButton::clicked, this,
          action("_save_record", "Kayıt kaydedilemedi.", &ServiceTabWidget::_save_record));
  connect(clear_btn, &QPushButton::clicked, this, action("_clear_form", unread, &ServiceTabWidget::_clear_form));
  // Follows the index and not the typed text, so the store is not read again for each letter typed
  // into the filter.
  connect(filter_combo, &QComboBox::currentIndexChanged, this,
          action("_load_data", unread, &ServiceTabWidget::_load_data));
  connect(pdf_btn, &QPushButton::clicked, this,
          action("_export_pdf", "PDF oluşturulamadı.", &ServiceTabWidget::_export_pdf));
  connect(excel_btn, &QPushButton::clicked, this,
          action("_export_excel", "Excel dosyası oluşturulamadı.", &ServiceTabWidget::_export_excel));
  connect(table, &QTableWidget::itemSelectionChanged, this,
          action("_on_row_selected", unread, &ServiceTabWidget::_on_row_selected));
  connect(change_status_btn, &QPushButton::clicked, this,
          action("_change_status", "Durum değiştirilemedi.", &ServiceTabWidget::_change_status));
  connect(deliver_btn, &QPushButton::clicked, this,
          action("_deliver_and_pay", "Teslimat kaydedilemedi.", &ServiceTabWidget::_deliver_and_pay));
  connect(delete_btn, &QPushButton::clicked, this,
          action("_delete_record", "Kayıt silinemedi.", &ServiceTabWidget::_delete_record));

  // The names come after the table is made, because a change of the filter's index runs
  // _load_data, which writes to it.
  _refresh_customers();
  _update_button_states();
}

void ServiceTabWidget::_refresh_customers() {
  // While the window opens its refresh of the pickers brings the names.
  if (main_app._startup_phase) return;
  set_customer_names(main_app.person_manager->get_person_names());
}

void ServiceTabWidget::set_customer_names(const QStringList& names) {
  // Both pickers are null until _init_ui has made them; a call before that does nothing.
  if (!filter_combo || !customer_combo) return;
  // The blank first entry lets the form stand without a customer. It is in the entries but not in
  // the plain name list passed last.
  set_picker_names(customer_combo, QStringList{QString()} + names, names);
  const QStringList filter_entries = QStringList{text(QStringLiteral("show_all"), QStringLiteral("Show All"))} + names;
  set_picker_names(filter_combo, filter_entries, filter_entries);
  // Without a signal: the list stays as it is until the next reload.
  const QSignalBlocker block(filter_combo);
  // The filter then reads "Show All", so the next _load_data lists every person's jobs.
  filter_combo->setCurrentIndex(0);
}

// Rebuilds the whole table from the store, newest start date first.
void ServiceTabWidget::_load_data() {
  const QString show_all = text(QStringLiteral("show_all"), QStringLiteral("Show All"));
  const QString filter = filter_combo->currentText();
  // An empty filter counts as everyone, which covers a picker that has no names yet. Otherwise the
  // text is compared with the same translated label that set_customer_names puts first, so both
  // must use the same key and default.
  const bool everyone = filter.isEmpty() || filter == show_all;

  std::vector<ServiceJob> jobs = manager.get_jobs_by_def_id(service_def.id);
  // The pointers lead into `jobs`, so that vector must not grow, be sorted or go away before the
  // rows are filled.
  std::vector<std::pair<QDate, const ServiceJob*>> dated;
  dated.reserve(jobs.size());
  for (const ServiceJob& job : jobs) {
    // Compares the full name with exact case; part of a name matches no job.
    if (!everyone && job.customer_name != filter) continue;
    // An empty or unreadable start date sorts as the earliest day: undated jobs come last.
    const QDate day = read_display_date(job.start_date);
    // "5.3.2024" and "05.03.2024" give the same day.
    dated.emplace_back(day.isValid() ? day : QDate(1, 1, 1), &job);
  }
  // Stable, so jobs of one day keep the order the manager gave them. Start dates 12.01.2024, empty
  // and 03.02.2024 come out as 03.02.2024, 12.01.2024, empty.
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  // Going to zero rows first deletes the old items and drops the selection, so no cell or selected
  // row of the former list carries over.
  table->setRowCount(0);
  table->setRowCount(static_cast<int>(dated.size()));
  const QStringList columns = shown_custom_columns(service_def);
  table->setUpdatesEnabled(false);
  for (int row = 0; row < static_cast<int>(dated.size()); ++row) _fill_row(row, *dated[row].second, columns);
  table->setUpdatesEnabled(true);
}

void ServiceTabWidget::_fill_row(int row, const ServiceJob& job, const QStringList& columns) {
  auto* name = new QTableWidgetItem(job.customer_name);
  // The id travels with the row's first cell, so a selected row leads back to its job whatever its
  // place after sorting. Code that replaces this item must set the id again.
  name->setData(Qt::UserRole, job.id);
  table->setItem(row, 0, name);
  table->setItem(row, 1, new QTableWidgetItem(job.description));
  table->setItem(row, 2, new QTableWidgetItem(job.start_date));
  table->setItem(row, 3, new QTableWidgetItem(core::format_number(job.fee) + QLatin1Char(' ') + job.currency));
  // Starts behind the four fixed cells and ends on the status: with two custom columns they take 4
  // and 5, and `column` is 6 after the loop.
  int column = 4;
  for (const QString& name_of_column : columns)
    table->setItem(row, column++, new QTableWidgetItem(dynamic_value_text(job, name_of_column)));
  auto* status = new QTableWidgetItem(job.status);
  QFont bold = status->font();
  bold.setBold(true);
  status->setFont(bold);
  status->setForeground(QColor(status_colour(job.status, service_def.stages)));
  table->setItem(row, column, status);
}

void ServiceTabWidget::_on_row_selected() {
  // Losing the selection only updates the buttons. `current_job_id` and the form keep what they
  // hold, so a job being edited is not dropped when the table is emptied by a reload.
  if (table->selectedItems().isEmpty()) {
    _update_button_states();
    return;
  }
  const std::optional<ServiceJob> job = _get_selected_job();
  if (!job) return;
  // From here the page is in edit mode: the stored id, the group title and the button's text and
  // icon change together and must be put back together.
  current_job_id = job->id;
  _fill_form(*job);
  form_group->setTitle(QStringLiteral("Kaydi Duzenle: ") + job->customer_name);
  add_update_btn->setText(QStringLiteral("Guncelle"));
  add_update_btn->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
  _update_button_states();
}

void ServiceTabWidget::_fill_form(const ServiceJob& job) {
  // Sets the text without choosing an entry, so a customer who is not among the picker's names
  // still shows.
  customer_combo->setEditText(job.customer_name);
  desc_edit->setText(job.description);
  fee_spin->setValue(job.fee);
  if (currency_combo->findText(job.currency) >= 0) currency_combo->setCurrentText(job.currency);
  if (const QDate start = read_display_date(job.start_date); start.isValid()) date_edit->setDate(start);
  // The kind of input decides how the text is used: _init_ui made a QDateEdit for names containing
  // "Tarih" and a QLineEdit for the others.
  for (const auto& [column, input] : dynamic_inputs) {
    const QString value = dynamic_value_text(job, column);
    if (auto* date = qobject_cast<QDateEdit*>(input)) {
      // An empty or unreadable value leaves the date the input showed.
      if (const QDate day = read_display_date(value); day.isValid()) date->setDate(day);
    } else if (auto* line = qobject_cast<QLineEdit*>(input)) {
      line->setText(value);
    }
  }
}

