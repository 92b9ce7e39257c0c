#pragma once

// The bold "<person> - TRANSACTION" group of the quick window and the past event editor: the date
// and description rows, in that order; each dialog adds its own rows to the returned form.

#include "core/config.h"

class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QString;
class QWidget;

namespace cash {

struct TransactionHeader {
  QGroupBox* box = nullptr;
  QFormLayout* form = nullptr;
  QDateEdit* date_edit = nullptr;
  QLineEdit* desc_edit = nullptr;
};

TransactionHeader build_transaction_header(QWidget* parent, const core::SafeLangDict& lang, const QString& person_name);

}  // namespace cash
