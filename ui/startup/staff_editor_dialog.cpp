#include "ui/startup/staff_editor_dialog.h"

#include "modules/cash/account_managers.h"
#include "modules/stock/depot_manager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

template <class Manager>
EmployeeEditorDialog::RecordSource source_of(Manager& manager) {
  return [&manager]() {
    QVariantList out;
    for (const auto& record : manager.get_all())
      out.append(QVariantMap{{QStringLiteral("id"), record.id}, {QStringLiteral("name"), record.name}});
    return out;
  };
}

QStringList checked_ids(const EmployeeEditorDialog::CheckMap& checks) {
  QStringList out;
  for (const auto& [id, box] : checks)
    if (box->isChecked()) out.append(id);
  return out;
}

}  // namespace

EmployeeEditorDialog::RecordSource EmployeeEditorDialog::records_of(stock::DepotManager& manager) {
  return source_of(manager);
}
EmployeeEditorDialog::RecordSource EmployeeEditorDialog::records_of(cash::CashAccountManager& manager) {
  return source_of(manager);
}
EmployeeEditorDialog::RecordSource EmployeeEditorDialog::records_of(cash::CardAccountManager& manager) {
  return source_of(manager);
}

EmployeeEditorDialog::EmployeeEditorDialog(const core::SafeLangDict& language, RecordSource depots,
                                           RecordSource cash_accounts, RecordSource card_accounts,
                                           const QVariantMap& data, QWidget* parent)
    : QDialog(parent),
      lang(language),
      depot_manager(std::move(depots)),
      cash_account_manager(std::move(cash_accounts)),
      card_account_manager(std::move(card_accounts)),
      employee_data(data) {
  _build();
}

EmployeeEditorDialog::EmployeeEditorDialog(const core::SafeLangDict& language, stock::DepotManager& depots,
                                           cash::CashAccountManager& cash_accounts,
                                           cash::CardAccountManager& card_accounts, const QVariantMap& data,
                                           QWidget* parent)
    : EmployeeEditorDialog(language, records_of(depots), records_of(cash_accounts), records_of(card_accounts), data,
                           parent) {}

QString EmployeeEditorDialog::_text(const char* key, const char* default_text) const {
  return lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
}

QPair<QGroupBox*, EmployeeEditorDialog::CheckMap> EmployeeEditorDialog::create_scope_group(
    const QString& title, const QVariantList& items, const QStringList& existing_ids) {
  auto* group = new QGroupBox(title);
  auto* layout = new QVBoxLayout(group);
  CheckMap checks;
  const bool editing = !employee_data.isEmpty();
  for (const QVariant& item : items) {
    QString id;
    QString label;
    if (item.metaType().id() == QMetaType::QVariantMap) {
      const QVariantMap record = item.toMap();
      id = record.value(QStringLiteral("id")).toString();
      label = record.value(QStringLiteral("name")).toString();
    } else {
      id = label = item.toString();
    }
    auto* box = new QCheckBox(label, group);
    box->setChecked(editing && existing_ids.contains(id));
    checks.append({id, box});
    layout->addWidget(box);
  }
  return {group, checks};
}

void EmployeeEditorDialog::_build() {
  const bool editing = !employee_data.isEmpty();
  setWindowTitle(_text("emp_management_title", "Staff Management"));
  setMinimumSize(800, 600);
  auto* main_layout = new QVBoxLayout(this);

  auto* personal = new QGroupBox(_text("emp_personal_info", "Personal Information"), this);
  auto* form = new QFormLayout(personal);
  name_edit = new QLineEdit(personal);
  if (editing) name_edit->setText(employee_data.value(QStringLiteral("full_name")).toString());
  pass_edit = new QLineEdit(personal);
  pass_edit->setEchoMode(QLineEdit::Password);
  pass_edit->setPlaceholderText(editing ? _text("emp_password_edit_ph", "Type to change")
                                        : _text("emp_password_ph", "Password"));
  form->addRow(_text("emp_name", "Staff Name:"), name_edit);
  form->addRow(_text("emp_password", "Password:"), pass_edit);
  main_layout->addWidget(personal);

  auto* row = new QHBoxLayout();
  auto* tabs_group = new QGroupBox(_text("emp_accessible_tabs", "Accessible Sub-Tabs"), this);
  auto* tabs_layout = new QVBoxLayout(tabs_group);
  tree = new QTreeWidget(tabs_group);
  tree->setColumnCount(1);
  tree->setHeaderLabels({_text("tabs_header", "Tabs")});
  tabs_layout->addWidget(tree);
  row->addWidget(tabs_group, 1);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* scopes = new QWidget(scroll);
  auto* scopes_layout = new QVBoxLayout(scopes);
  scroll->setWidget(scopes);
  row->addWidget(scroll, 1);
  main_layout->addLayout(row);

  const QStringList existing_codes =
      editing ? employee_data.value(QStringLiteral("permissions")).toStringList() : QStringList();
  for (const auto& [category, codes] : core::SUB_TAB_PERMISSIONS()) {
    auto* category_item = new QTreeWidgetItem(tree);
    category_item->setText(0, lang[category]);
    category_item->setFlags(category_item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    category_item->setCheckState(0, Qt::Unchecked);
    category_item->setExpanded(true);
    for (const auto& [code, label] : codes) {
      auto* code_item = new QTreeWidgetItem(category_item);
      code_item->setText(0, lang.get(code, label));
      code_item->setData(0, Qt::UserRole, code);
      code_item->setFlags(code_item->flags() | Qt::ItemIsUserCheckable);
      code_item->setCheckState(0, existing_codes.contains(code) ? Qt::Checked : Qt::Unchecked);
    }
  }

  auto ids = [this](const char* key) { return employee_data.value(QString::fromLatin1(key)).toStringList(); };
  auto [depot_group, depots] =
      create_scope_group(_text("emp_depot_access", "Depot Access"), depot_manager(), ids("allowed_depots"));
  depot_checks = depots;
  auto [cash_group, cash] = create_scope_group(_text("emp_cash_access", "Cash Account Access"),
                                               cash_account_manager(), ids("allowed_cash_accounts"));
  cash_checks = cash;
  auto [card_group, card] = create_scope_group(_text("emp_card_access", "Bank/Card Access"), card_account_manager(),
                                               ids("allowed_card_accounts"));
  card_checks = card;
  for (QGroupBox* group : {depot_group, cash_group, card_group}) {
    group->setParent(scopes);
    scopes_layout->addWidget(group);
  }
  scopes_layout->addStretch();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  main_layout->addWidget(buttons);
}

core::db::OrderedRow EmployeeEditorDialog::get_data() const {
  QStringList permissions;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* category = tree->topLevelItem(i);
    for (int j = 0; j < category->childCount(); ++j) {
      const QTreeWidgetItem* item = category->child(j);
      const QString code = item->data(0, Qt::UserRole).toString();
      if (item->checkState(0) == Qt::Checked && !code.isEmpty()) permissions.append(code);
    }
  }
  permissions.append(QStringLiteral("dashboard"));
  return core::db::OrderedRow{{QStringLiteral("name"), name_edit->text().trimmed()},
                              {QStringLiteral("password"), pass_edit->text()},
                              {QStringLiteral("permissions"), permissions},
                              {QStringLiteral("allowed_depots"), checked_ids(depot_checks)},
                              {QStringLiteral("allowed_cash_accounts"), checked_ids(cash_checks)},
                              {QStringLiteral("allowed_card_accounts"), checked_ids(card_checks)}};
}
