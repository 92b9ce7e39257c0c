#pragma once

// The older accounts screen's editor of one ledger line: day, description, amount and currency.
// It writes nothing; the caller applies get_data.

#include "core/config.h"
#include "core/records/records_people.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QString>
#include <QVariantMap>

class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLineEdit;

namespace crm {

class EditHistoryEventDialog : public QDialog {
 public:
  EditHistoryEventDialog(const core::db::CustomerHistoryEvent& event, const core::SafeLangDict& lang,
                         QWidget* parent = nullptr);

  core::db::CustomerHistoryEvent event;
  core::SafeLangDict lang;

  QDateEdit* date_entry = nullptr;
  QLineEdit* description_entry = nullptr;
  ui::NumberField* amount_entry = nullptr;
  QComboBox* currency_combo = nullptr;
  QDialogButtonBox* buttons = nullptr;

  // event_date (ISO text: the chosen day at the line's time of day), description (trimmed),
  // amount (0 when unreadable), currency, update_main (true), and amount_changed: whether the
  // amount text or the currency differ from what the dialog first showed.
  QVariantMap get_data() const;

 private:
  QString shown_amount_;
  QString shown_currency_;
};

}  // namespace crm
