#pragma once

// The editor of one tax definition: name, percent or fixed, and the rate or amount. It writes
// nothing; its caller stores get_data().

#include "core/config.h"
#include "core/records/change_capture.h"
#include "core/records/records_money.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace tax {

class TaxDefinitionEditorDialog : public QDialog {
 public:
  // The texts come from the parent window's language table; without one, from the defaults.
  explicit TaxDefinitionEditorDialog(const std::optional<core::db::TaxDefinition>& tax = std::nullopt,
                                     QWidget* parent = nullptr);

  // The taxes table holds at most this many characters of a name.
  static constexpr int kNameLimit = 120;

  core::SafeLangDict lang;
  QLineEdit* name_edit = nullptr;
  QComboBox* type_combo = nullptr;
  QDoubleSpinBox* rate_spin = nullptr;

  // name, type, rate, country ("TR") and active (true), in that order; readable whether or not
  // accepted.
  core::db::ColumnMap get_data() const;
};

}  // namespace tax
