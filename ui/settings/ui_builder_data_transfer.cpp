// The data transfer page of the settings tab: target profile and action, the record packages and
// the money transfer. It only lays the page out; the window's transfer members fill and run it.

#include "core/config.h"
#include "ui/profiles/transfer_widgets.h"
#include "ui/settings/settings_screen.h"
#include "ui/context/app_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

QString text(const AppServices& w, const char* key, const char* default_text) {
  return w.lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
}

QLabel* row_label(const AppServices& w, const char* key, const char* default_text) {
  auto* label = new QLabel(QStringLiteral("<b>") + text(w, key, default_text).toHtmlEscaped() + QStringLiteral(":</b>"));
  label->setTextFormat(Qt::RichText);
  return label;
}

QHBoxLayout* frame_row(QFrame* frame) {
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(0, 0, 0, 0);
  return row;
}

}  // namespace

QWidget* SettingsScreen::build_data_transfer_page() {
  const AppServices& w = app;
  TransferWidgets& fields = transfer_widgets;
  if (w.current_user.value(QStringLiteral("role")).toString() != QLatin1String("admin")) return nullptr;

  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(15);

  auto* step1 = new QGroupBox(text(w, "step1_transfer", "Step 1: Select Target Profile and Action Type"));
  auto* step1_form = new QFormLayout(step1);
  auto* target = new QComboBox;
  fields.transfer_target_profile_combo = target;
  step1_form->addRow(row_label(w, "target_profile", "Target Profile"), target);
  auto* action = new QComboBox;
  action->addItem(text(w, "copy_transfer", "Copy (Keep at source)"));
  action->addItem(text(w, "move_transfer", "Move (Delete from source)"));
  fields.transfer_action_combo = action;
  step1_form->addRow(row_label(w, "action_type", "Action Type"), action);
  layout->addWidget(step1);

  auto* step2 = new QGroupBox(text(w, "step2_transfer", "Step 2: Select Data Packages to Transfer"));
  auto* step2_layout = new QVBoxLayout(step2);
  fields.transfer_chk_customers = new QCheckBox(text(w, "all_customer_defs", "All Customer Definitions"));
  step2_layout->addWidget(fields.transfer_chk_customers);

  auto* definitions = new QFrame;
  QHBoxLayout* definitions_row = frame_row(definitions);
  definitions_row->addWidget(row_label(w, "product_defs", "Product Definitions"));
  const auto checked_box = [&](const char* key, const char* default_text) {
    auto* box = new QCheckBox(text(w, key, default_text));
    box->setChecked(true);
    definitions_row->addWidget(box);
    return box;
  };
  fields.transfer_chk_def_product = checked_box("gold", "Gold");
  fields.transfer_chk_def_scrap = checked_box("scrap", "Scrap");
  fields.transfer_chk_def_ziynet = checked_box("ziynet", "Ziynet");
  definitions_row->addStretch();
  step2_layout->addWidget(definitions);

  auto* single_customer = new QFrame;
  QHBoxLayout* single_customer_row = frame_row(single_customer);
  fields.transfer_chk_single_customer = new QCheckBox(
      text(w, "specific_customer_data", "All Data of a Specific Customer (including Current Account)"));
  single_customer_row->addWidget(fields.transfer_chk_single_customer);
  auto* customer_combo = new QComboBox;
  customer_combo->setEditable(true);
  customer_combo->setEnabled(false);
  fields.transfer_customer_select_combo = customer_combo;
  single_customer_row->addWidget(customer_combo, 1);
  step2_layout->addWidget(single_customer);

  auto* depot_stock = new QFrame;
  QHBoxLayout* depot_stock_row = frame_row(depot_stock);
  fields.transfer_chk_stock = new QCheckBox(text(w, "transfer_depot_stocks", "Transfer Stocks in Depot"));
  depot_stock_row->addWidget(fields.transfer_chk_stock);
  auto* depot_combo = new QComboBox;
  depot_combo->setEnabled(false);
  fields.transfer_stock_depot_combo = depot_combo;
  depot_stock_row->addWidget(depot_combo, 1);
  step2_layout->addWidget(depot_stock);

  fields.transfer_chk_services = new QCheckBox(text(w, "all_service_defs", "All Service Definitions and Job Records"));
  step2_layout->addWidget(fields.transfer_chk_services);
  layout->addWidget(step2);

  auto* finance = new QGroupBox(text(w, "financial_transfer_between_profiles", "Financial Transfer Between Profiles"));
  finance->setToolTip(QStringLiteral("Bu işlem, yukarıdaki veri paketlerinden bağımsız olarak sadece para transferi yapar."));
  fields.transfer_grp_finance = finance;
  auto* finance_form = new QFormLayout(finance);
  fields.transfer_finance_source_combo = new QComboBox;
  finance_form->addRow(row_label(w, "from_source", "From Source"), fields.transfer_finance_source_combo);
  auto* amount_row = new QHBoxLayout;
  auto* amount = new QLineEdit(QStringLiteral("0.00"));
  QValidator* validator = AppServices::_create_float_validator();
  validator->setParent(amount);
  amount->setValidator(validator);
  fields.transfer_finance_amount = amount;
  amount_row->addWidget(amount);
  auto* currency = new QComboBox;
  currency->addItems(core::SUPPORTED_CURRENCIES());
  fields.transfer_finance_currency = currency;
  amount_row->addWidget(currency);
  finance_form->addRow(row_label(w, "amount", "Amount"), amount_row);
  fields.transfer_finance_target_combo = new QComboBox;
  finance_form->addRow(row_label(w, "to_target", "To Target"), fields.transfer_finance_target_combo);
  layout->addWidget(finance);

  auto* start = new QPushButton(text(w, "start_transfer", "Start Transfer"));
  start->setObjectName(QStringLiteral("primaryButton"));
  start->setMinimumHeight(40);
  start->setIcon(w._get_icon(QStringLiteral("SP_DialogApplyButton")));
  layout->addWidget(start);
  layout->addStretch();

  QObject::connect(fields.transfer_chk_single_customer, &QCheckBox::toggled, customer_combo, &QWidget::setEnabled);
  QObject::connect(fields.transfer_chk_stock, &QCheckBox::toggled, depot_combo, &QWidget::setEnabled);
  QObject::connect(start, &QPushButton::clicked, this, &SettingsScreen::transfer_started);
  QObject::connect(target, &QComboBox::currentIndexChanged, this, &SettingsScreen::transfer_target_changed);
  return page;
}
