// The cash and card pages' movement list and balance summary for the account picked in the
// page's selector, and the edit and delete buttons that act on the picked account.

#include "ui/money/finance_manager.h"

#include "core/config.h"
#include "modules/cash/financial_transaction_manager.h"
#include "ui/money/transaction_list_model.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/money/money_widgets.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QTableView>

namespace cash {

namespace {

struct ListSide {
  QPointer<QComboBox> MoneyWidgets::*selector;
  QPointer<QTableView> MoneyWidgets::*table;
  QPointer<QWidget> MoneyWidgets::*summary;
  AppServices::TransactionManagers* AppServices::*managers;
  const char* table_name;
};

const ListSide kCashList{&MoneyWidgets::cash_account_selector_combo, &MoneyWidgets::cash_transaction_table,
                         &MoneyWidgets::cash_summary_widget, &AppServices::cash_managers, "cash_transaction_table"};
const ListSide kCardList{&MoneyWidgets::card_account_selector_combo, &MoneyWidgets::card_transaction_table,
                         &MoneyWidgets::card_summary_widget, &AppServices::card_managers, "card_transaction_table"};

// The manager of the account picked in the side's selector; nullptr when none is picked or the
// account has no manager.
FinancialTransactionManager* picked_manager(FinanceManager& fm, const ListSide& side) {
  QComboBox* selector = (fm.money_widgets.*side.selector).data();
  AppServices::TransactionManagers* managers = fm.main_app.*side.managers;
  if (!selector || !managers) return nullptr;
  const QString id = selector->currentData().toString();
  if (id.isEmpty()) return nullptr;
  return managers->value(id, nullptr);
}

QString bold_label(const QString& text) { return QStringLiteral("<b>") + text + QStringLiteral(":</b>"); }

void add_row(QFormLayout* form, const QString& label, const QString& value) {
  form->addRow(new QLabel(label), new QLabel(value));
}

// One row per currency in code order; one "0.00" row when nothing is left; one "—" row when the
// balance could not be read (the manager has logged why), so an unknown balance never reads as 0.
QWidget* summary_of(AppServices& w, FinancialTransactionManager* manager) {
  auto* widget = new QWidget;
  auto* form = new QFormLayout(widget);
  const QString net = w.lang[QStringLiteral("net")];
  if (!manager) {
    add_row(form, bold_label(net), QStringLiteral("0.00"));
    return widget;
  }
  QMap<QString, double> balances;
  try {
    // Ten years of an account are a million rows to add up: summed on a worker while the window
    // keeps painting.
    run_while_painting([&balances, manager] { balances = manager->calculate_balance(); });
  } catch (const std::exception&) {
    add_row(form, bold_label(net), QStringLiteral("—"));
    return widget;
  }
  if (balances.isEmpty()) add_row(form, bold_label(net), QStringLiteral("0.00"));
  for (auto it = balances.cbegin(); it != balances.cend(); ++it)
    add_row(form, bold_label(it.key() + QLatin1Char(' ') + net), core::format_number(it.value()));
  return widget;
}

void replace_summary(FinanceManager& fm, const ListSide& side, QWidget* fresh) {
  QPointer<QWidget>& slot = fm.money_widgets.*side.summary;
  QWidget* old = slot.data();
  if (!old) {
    // Nowhere to show it: the page was not built.
    delete fresh;
    return;
  }
  if (old->parentWidget() && old->parentWidget()->layout()) {
    // The layout hands back the item that held the old summary; it is ours to delete.
    delete old->parentWidget()->layout()->replaceWidget(old, fresh);
  } else {
    fresh->setParent(fm.main_app.dialog_parent());
  }
  slot = fresh;
  old->deleteLater();
}

void display(FinanceManager& fm, const ListSide& side) {
  QTableView* table = (fm.money_widgets.*side.table).data();
  if (!(fm.money_widgets.*side.selector) || !table) return;
  FinancialTransactionManager* manager = picked_manager(fm, side);
  if (manager) {
    emit fm.transaction_list_requested(table, manager);
  } else if (auto* model = qobject_cast<TransactionListModel*>(table->model())) {
    model->clear();
  }
  // Without an account both pages show the single zero row: a deleted account's balance must
  // not stay on screen.
  replace_summary(fm, side, summary_of(fm.main_app, manager));
}

}  // namespace

void FinanceManager::update_cash_transaction_display() { display(*this, kCashList); }

void FinanceManager::update_card_transaction_display() { display(*this, kCardList); }

void FinanceManager::_edit_cash_transaction() {
  if (FinancialTransactionManager* manager = picked_manager(*this, kCashList))
    _edit_transaction(manager, QString::fromLatin1(kCashList.table_name));
}

void FinanceManager::_delete_cash_transaction() {
  if (FinancialTransactionManager* manager = picked_manager(*this, kCashList))
    _delete_transaction(manager, QString::fromLatin1(kCashList.table_name));
}

void FinanceManager::_edit_card_transaction() {
  if (FinancialTransactionManager* manager = picked_manager(*this, kCardList))
    _edit_transaction(manager, QString::fromLatin1(kCardList.table_name));
}

void FinanceManager::_delete_card_transaction() {
  if (FinancialTransactionManager* manager = picked_manager(*this, kCardList))
    _delete_transaction(manager, QString::fromLatin1(kCardList.table_name));
}

QTableView* FinanceManager::transaction_table(const QString& table_attr_name) const {
  if (table_attr_name == QLatin1String(kCashList.table_name)) return money_widgets.cash_transaction_table;
  if (table_attr_name == QLatin1String(kCardList.table_name)) return money_widgets.card_transaction_table;
  return nullptr;
}

}  // namespace cash
