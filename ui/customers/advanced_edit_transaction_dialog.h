#pragma once

// The editor of one past line of a customer's running account: the stored event is read as a
// cash movement (account, amount, currency) or a stock movement (depot, product, quantity), shown
// pre-filled, and handed back corrected by get_data. It writes nothing itself.

#include "core/config.h"
#include "core/records/records_people.h"
#include "ui/customers/excel_style_transaction_dialog.h"

#include "ui/widgets/number_fields.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class AppServices;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace cash {

class AdvancedEditTransactionDialog : public QDialog {
 public:
  // Over the main window the account and depot lists hold only what the signed-in user may use;
  // over anything else, what the managers list. A manager that fails while the lists are filled
  // raises to the opener.
  AdvancedEditTransactionDialog(const core::db::CustomerHistoryEvent& event_data,
                                const QuickTransactionManagers& managers, const core::SafeLangDict& lang,
                                QWidget* parent = nullptr);

  QString _detect_mode_from_event(const core::db::CustomerHistoryEvent& event_data) const;
  static double _safe_to_float(const QVariant& value, double default_value = 0.0);
  void _set_combo_text_or_add(QComboBox* combo, const QString& text);
  void _build_cash_account_combo();
  void _build_product_combo();
  void _init_ui();
  void _pre_fill_data();
  void _toggle_inputs();
  void accept_save();
  void accept_payment();
  // "date", "description" and "type" ("Cash" or "Product"), then "account_data", "amount" and
  // "currency" for cash or "depot", "product" and "quantity" for stock.
  QVariantMap get_data() const;

  QuickTransactionManagers managers;
  core::SafeLangDict lang;
  core::db::CustomerHistoryEvent event_data;
  AppServices* main_app = nullptr;
  QString person_name;
  QString mode;
  QString action_type;

  QDateEdit* date_edit = nullptr;
  QLineEdit* desc_edit = nullptr;
  QComboBox* type_combo = nullptr;
  QGroupBox* cash_widget = nullptr;
  QComboBox* account_combo = nullptr;
  ui::NumberField* cash_amount = nullptr;
  QComboBox* cash_curr = nullptr;
  QGroupBox* prod_widget = nullptr;
  QComboBox* depot_combo = nullptr;
  QComboBox* prod_combo = nullptr;
  ui::NumberField* qty_edit = nullptr;
  QPushButton* btn_save = nullptr;
  QPushButton* btn_cancel = nullptr;
};

}  // namespace cash
