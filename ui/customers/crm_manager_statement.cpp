// The customer controller's statement members: filling the older history rows, the balance lines and the
// texts of ledger lines (computed in modules/crm/statement), and the counter-value details.

#include "ui/customers/crm_manager.h"

#include "core/records/records_people.h"
#include "modules/crm/statement/reverse_depot.h"
#include "modules/crm/statement/statement_balance.h"
#include "modules/crm/statement/statement_rows.h"
#include "modules/crm/statement/statement_texts.h"
#include "ui/widgets/bedel_details_dialog.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"

#include <QPushButton>
#include <QTableWidget>

#include <exception>
#include <functional>
#include <iostream>

namespace crm {
namespace {

// The tooltip repeats the text so that a value cut off by a narrow column can be read on hover.
// The item has no owner yet: the caller must give it to a table with setItem, which takes it over.
QTableWidgetItem* text_item(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setToolTip(text);
  return item;
}

// A "Detay" button that runs `open`, or "-".
void put_detail_cell(QTableWidget* table, int row, int column, bool has_details, std::function<void()> open) {
  if (!has_details) {
    table->setItem(row, column, text_item(QStringLiteral("-")));
    return;
  }
  auto* button = new QPushButton(QStringLiteral("Detay"));
  // The table is the connection's context object, so the handler is dropped when the table goes,
  // and also when the button itself is deleted.
  QObject::connect(button, &QPushButton::clicked, table, std::move(open));
  // The table takes ownership of the button here and deletes it when the cell's widget is replaced
  // or the table is destroyed.
  table->setCellWidget(row, column, button);
}

}  // namespace

// The layout follows the table's column count. Up to five columns hold texts only; with six,
// column 5 is the detail cell; with seven, column 5 is the balance and column 6 the detail cell.
// The last two are counted from the right edge, so a wider table keeps them at its end.
void CRMManager::_fill_acc_history_row(int row, const core::db::CustomerHistoryEvent& event,
                                       const QMap<QString, double>& balance_at_event, QTableWidget* table) {
  // A null table means the history table of the accounts tab; if that does not exist either,
  // nothing is filled.
  if (!table) table = customers_widgets.acc_tab_history_table;
  if (!table) return;
  try {
    const int columns = table->columnCount();
    const StatementRowTexts texts = acc_history_row_texts(main_app->lang, event);
    const QString cells[] = {texts.title, texts.date, texts.description, texts.type, texts.amount};
    for (int column = 0; column < 5 && column < columns; ++column) table->setItem(row, column, text_item(cells[column]));
    // The event's id travels with the first cell, so a row can be traced back to its event without
    // reading its texts. The item is null when the table has no columns.
    if (QTableWidgetItem* first = table->item(row, 0)) first->setData(Qt::UserRole, event.id);

    const int detail_column = columns > 5 ? columns - 1 : -1;
    if (columns > 6) {
      QTableWidgetItem* balance = text_item(acc_history_balance_text(balance_at_event));
      balance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(row, detail_column - 1, balance);
    }
    // The description is copied into the handler because the event is only a reference here and
    // may be gone by the time the button is clicked.
    if (detail_column >= 0)
      put_detail_cell(table, row, detail_column, texts.has_details,
                      [this, raw = event.description] { _open_bedel_dialog(raw); });
  } catch (const std::exception& error) {
    // The error stays within this row, which may be left partly filled, so a caller filling many
    // rows can go on with the next one.
    std::cout << "Satır doldurma hatası: " << error.what() << std::endl;
  }
}

QString CRMManager::_format_excel_account_balance_amount(double value) {
  return crm::_format_excel_account_balance_amount(value);
}

QString CRMManager::_format_main_product_label(const QVariant& product, const QString& mode) {
  return crm::_format_main_product_label(product, mode);
}

QString CRMManager::_get_display_event_type(const core::db::CustomerHistoryEvent& event) const {
  return crm::_get_display_event_type(main_app->lang, event);
}

QString CRMManager::_build_bedelli_desc(const core::db::CustomerHistoryEvent& event) const {
  return crm::_build_bedelli_desc(event);
}

// Adds the controller's depot manager to the caller's arguments. The pointer is dereferenced
// without a check, so it must be set before this is called.
QString CRMManager::_resolve_event_reverse_depot(stock::StockManager& stock_mgr, const QVariant& main_product,
                                                 const QVariant& main_qty, const QVariant& preferred_depot,
                                                 bool is_out) {
  return crm::_resolve_event_reverse_depot(*depot_manager, stock_mgr, main_product, main_qty, preferred_depot, is_out);
}

// The dialog lives on the stack and exec() blocks until it is closed, so nothing outlives the
// call.
void CRMManager::_open_bedel_dialog(const QString& json_desc) {
  BedelDetailsDialog dialog(json_desc, main_app->dialog_parent());
  dialog.exec();
}

}  // namespace crm
