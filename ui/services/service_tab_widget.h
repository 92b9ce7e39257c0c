#pragma once

// The page of one service type: a form that takes in or edits a job, and the type's job list with
// a person filter, exports and the actions on the selected job. Built from the type's definition:
// one form row and one table column per shown custom column.

#include "core/records/records_people.h"
#include "ui/context/dialog_host.h"

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class AppServices;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class WindowRequests;

namespace services {
class ServiceManager;
}

class ServiceTabWidget : public QWidget, public stock::DialogHost {
  Q_OBJECT
  // The window's services refresh repaints the current page's table through this name.
  Q_PROPERTY(QObject* table READ table_object)

 public:
  ServiceTabWidget(AppServices& main_app, WindowRequests& requests, core::db::ServiceDefinition service_def,
                   services::ServiceManager& manager);

  AppServices& main_app;
  WindowRequests& requests;
  core::db::ServiceDefinition service_def;
  services::ServiceManager& manager;
  std::optional<QString> current_job_id;
  // Column name -> its input (a QDateEdit or a QLineEdit), in column order; a name given twice
  // keeps its first place and its later input.
  std::vector<std::pair<QString, QWidget*>> dynamic_inputs;

  QGroupBox* form_group = nullptr;
  QComboBox* customer_combo = nullptr;
  QLineEdit* desc_edit = nullptr;
  QDateEdit* date_edit = nullptr;
  QDoubleSpinBox* fee_spin = nullptr;
  QComboBox* currency_combo = nullptr;
  QPushButton* add_update_btn = nullptr;
  QPushButton* clear_btn = nullptr;
  QComboBox* filter_combo = nullptr;
  QTableWidget* table = nullptr;
  QComboBox* status_action_combo = nullptr;
  QPushButton* change_status_btn = nullptr;
  QPushButton* deliver_btn = nullptr;
  QPushButton* delete_btn = nullptr;

  QObject* table_object() const { return table; }
  // Dialogs opened here (the payment dialog) reach the window's services through `main_app`.
  stock::HostAttributes host_attributes() const override;

  void _init_ui();
  // Store failures pass to the caller (the window's refresh logs them; the page's own controls
  // show them in a box).
  Q_INVOKABLE void _refresh_customers();
  // Both person pickers over `names`: the customer picker keeps its typed text, the filter goes
  // back to its first entry (everyone).
  void set_customer_names(const QStringList& names);
  Q_INVOKABLE void _load_data();
  void _on_row_selected();

  void _save_record();
  void _clear_form();
  void _update_button_states();
  // The job of the first selected row, looked up by the id its first cell carries.
  std::optional<core::db::ServiceJob> _get_selected_job();
  void _change_status();
  void _delete_record();

  // Hands the selected job back and books its fee through the payment dialog; every failure is
  // logged and shown in a "Hata" box, nothing of a failed delivery stays stored.
  void _deliver_and_pay();
  void _export_pdf();
  void _export_excel();
  // What the exports hand the report writers: the table's headers and cell texts as shown.
  QStringList _export_headers() const;
  QList<QVariantList> _export_rows() const;

  // The type's custom columns that the form and the table show: all but one named exactly "Tarih".
  static QStringList shown_custom_columns(const core::db::ServiceDefinition& definition);
  static bool is_date_column(const QString& column);
  // The stage before the closing one, or "Hazir" for a type with fewer than two stages.
  static QString ready_stage(const QStringList& stages);
  // Qt colour name of a status: delivered gray, ready green, anything else blue.
  static QString status_colour(const QString& status, const QStringList& stages);

 private:
  QString text(const QString& key, const QString& default_text) const;
  QString filled(const QString& key, const QString& default_text) const;
  void _fill_row(int row, const core::db::ServiceJob& job, const QStringList& columns);
  void _fill_form(const core::db::ServiceJob& job);
  // A user action: a failure is logged and shown in a "Hata" box (`what_failed`, or the text of a
  // refusal of our own rules), and the page stays usable.
  void _run_action(const char* name, const QString& what_failed, const std::function<void()>& action);
  // The list after a committed write; a failed reload never reports the write as failed.
  void _reload_after_write();

  // Steps after the payment dialog: the posting, the refreshes, the closing box.
  void _post_delivery(const core::db::ServiceJob& job, const nlohmann::ordered_json& breakdown);
  // After a committed delivery (`paid`: also the money and account screens); failures are logged.
  void _refresh_after_delivery(bool paid);
  void _export(bool pdf);

};
