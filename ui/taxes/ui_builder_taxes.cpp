// The taxes page of the settings category: the definitions table with its buttons above, the
// ledger of the latest applications below; both fill a moment after the page is built.

#include "ui/taxes/taxes_screen.h"

#include "ui/taxes/taxes_widgets.h"
#include "ui/widgets/header_fit.h"
#include "ui/context/app_services.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// The page is returned without a parent, so whoever places it in a layout or tab takes ownership.
// The handlers reach the two tables only through taxes_widgets, whose pointers turn null by
// themselves when the page is destroyed.
QWidget* TaxesScreen::build_page() {
  AppServices& w = app;
  // Texts are looked up once, while the page is built; a later language change shows only on a
  // newly built page. The lambda holds w by reference and is not kept beyond this call.
  const auto text_or = [&w](const char* key, const char* fallback) {
    return w.lang.get(QString::fromLatin1(key), QString::fromUtf8(fallback));
  };
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(15);
  layout->setContentsMargins(15, 15, 15, 15);

  auto* definitions_group = new QGroupBox(text_or("tax_definitions", "Tax Definitions"));
  auto* definitions_layout = new QVBoxLayout(definitions_group);
  // The table starts with headers and no rows. The column count has to match the number of labels
  // below.
  auto* definitions = new QTableWidget(0, 3);
  taxes_widgets.tax_definitions_table = definitions;
  definitions->setHorizontalHeaderLabels(
      {text_or("tax_name", "Tax Name"), text_or("type", "Type"), text_or("tax_value", "Value (Rate/Amount)")});
  ui_widgets::fit_columns_to_headers(definitions, definitions->horizontalHeader());
  // A click on any cell selects its whole row, and single selection replaces the previous one, so
  // the selection never stands for more than one definition.
  definitions->setSelectionBehavior(QAbstractItemView::SelectRows);
  definitions->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be typed into; a definition changes through the buttons below.
  definitions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  definitions->setAlternatingRowColors(true);
  definitions_layout->addWidget(definitions);

  auto* add_btn = new QPushButton(w._get_icon(QStringLiteral("SP_DialogApplyButton")), text_or("add_tax", "Add Tax"));
  auto* edit_btn = new QPushButton(w._get_icon(QStringLiteral("SP_FileDialogDetailedView")), text_or("edit", "Edit"));
  auto* delete_btn = new QPushButton(w._get_icon(QStringLiteral("SP_TrashIcon")), text_or("delete", "Delete"));
  // A style sheet can address this one button by its object name, with the selector #dangerButton.
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  // With this screen as the receiver, Qt drops the connection when either the button or the screen
  // is destroyed.
  QObject::connect(add_btn, &QPushButton::clicked, this, &TaxesScreen::_add_tax_definition);
  QObject::connect(edit_btn, &QPushButton::clicked, this, &TaxesScreen::_edit_tax_definition);
  QObject::connect(delete_btn, &QPushButton::clicked, this, &TaxesScreen::_delete_tax_definition);
  auto* definition_buttons = new QHBoxLayout;
  definition_buttons->addWidget(add_btn);
  definition_buttons->addWidget(edit_btn);
  definition_buttons->addWidget(delete_btn);
  definitions_layout->addLayout(definition_buttons);
  // Stretch 1 here against 2 for the ledger: of 900 spare pixels the definitions get about 300 and
  // the ledger 600, as far as their minimum sizes allow.
  layout->addWidget(definitions_group, 1);

  auto* ledger_group = new QGroupBox(text_or("tax_ledger", "Tax Ledger (Recent Transactions)"));
  auto* ledger_layout = new QVBoxLayout(ledger_group);
  auto* ledger = new QTableWidget(0, 7);
  taxes_widgets.tax_ledger_table = ledger;
  ledger->setHorizontalHeaderLabels({text_or("date", "Date"), text_or("transaction_source", "Source"),
                                     text_or("customer", "Customer"), text_or("applied_taxes", "Applied Taxes"),
                                     text_or("tax_base_amount", "Base Amount"), text_or("tax_amount_col", "Tax Amount"),
                                     text_or("grand_total", "Grand Total")});
  ui_widgets::fit_columns_to_headers(ledger, ledger->horizontalHeader());
  ledger->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ledger->setAlternatingRowColors(true);
  ledger_layout->addWidget(ledger);
  auto* refresh_row = new QHBoxLayout;
  refresh_row->addStretch();
  auto* refresh_btn = new QPushButton(w._get_icon(QStringLiteral("SP_BrowserReload")), text_or("refresh_table", "Refresh Table"));
  QObject::connect(refresh_btn, &QPushButton::clicked, this, &TaxesScreen::_refresh_taxes_ui);
  refresh_row->addWidget(refresh_btn);
  ledger_layout->addLayout(refresh_row);
  layout->addWidget(ledger_group, 2);

  // The first fill waits for the event loop, so it runs after this function has returned the page;
  // until then both tables are empty. The timer is tied to this screen and does not fire once the
  // screen is gone.
  QTimer::singleShot(100, this, &TaxesScreen::_refresh_taxes_ui);
  return page;
}
