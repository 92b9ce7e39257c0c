#pragma once

#include "core/config.h"
#include "core/records/change_capture.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTreeWidget;

namespace stock {
class DepotManager;
}
namespace cash {
class CashAccountManager;
class CardAccountManager;
}  // namespace cash

// The staff editor: display name, password, sub-tab permission codes and the depots, cash accounts
// and card accounts a staff member may use. It only collects entries; the caller reads get_data
// after OK and writes through the user store.
class EmployeeEditorDialog : public QDialog {
  Q_OBJECT

 public:
  // The records a scope group lists, in display order: maps with "id" and "name", or plain texts
  // that serve as both.
  using RecordSource = std::function<QVariantList()>;
  // Ordered id -> check box.
  using CheckMap = QList<QPair<QString, QCheckBox*>>;

  // Each source is read once, while the dialog is built (depots, then cash, then card accounts);
  // its errors reach the caller. Empty employee data means a new staff member.
  EmployeeEditorDialog(const core::SafeLangDict& lang, RecordSource depot_manager,
                       RecordSource cash_account_manager, RecordSource card_account_manager,
                       const QVariantMap& employee_data = QVariantMap(), QWidget* parent = nullptr);
  // The main window's managers, listed through their get_all.
  EmployeeEditorDialog(const core::SafeLangDict& lang, stock::DepotManager& depot_manager,
                       cash::CashAccountManager& cash_account_manager,
                       cash::CardAccountManager& card_account_manager,
                       const QVariantMap& employee_data = QVariantMap(), QWidget* parent = nullptr);

  static RecordSource records_of(stock::DepotManager& manager);
  static RecordSource records_of(cash::CashAccountManager& manager);
  static RecordSource records_of(cash::CardAccountManager& manager);

  core::SafeLangDict lang;
  RecordSource depot_manager;
  RecordSource cash_account_manager;
  RecordSource card_account_manager;
  QVariantMap employee_data;

  QLineEdit* name_edit = nullptr;
  QLineEdit* pass_edit = nullptr;
  QTreeWidget* tree = nullptr;
  CheckMap depot_checks;
  CheckMap cash_checks;
  CheckMap card_checks;

  // name, password, permissions (ticked codes in tree order, then "dashboard"), allowed_depots,
  // allowed_cash_accounts, allowed_card_accounts.
  core::db::OrderedRow get_data() const;

 private:
  void _build();
  QPair<QGroupBox*, CheckMap> create_scope_group(const QString& title, const QVariantList& items,
                                                 const QStringList& existing_ids);
  QString _text(const char* key, const char* default_text) const;
};
