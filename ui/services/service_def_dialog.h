#pragma once

// Defines a new service type: its name, the extra fields asked of the customer for each job, and
// its ordered stages. The closing stage "Teslim Edildi" stays in every definition. Stores nothing;
// the opener reads get_data after acceptance.

#include "core/config.h"
#include "core/records/records_people.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

class ServiceDefDialog : public QDialog {
 public:
  explicit ServiceDefDialog(QWidget* parent = nullptr);

  core::SafeLangDict lang;
  QLineEdit* name_edit = nullptr;
  QListWidget* col_list = nullptr;
  QListWidget* stage_list = nullptr;

  void _add_column();
  void _del_column();
  // New stages go in front of a trailing "Teslim Edildi".
  void _add_stage();
  void _del_stage();
  // Name trimmed; "Teslim Edildi" appended when no stage carries it.
  core::db::ServiceDefinition get_data() const;

 private:
  QString text(const char* key, const char* default_text) const;
};
