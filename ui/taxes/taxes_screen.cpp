// The taxes page of the settings tab: the profile's tax definitions with their editor, and the
// ledger of the latest tax applications. The page's builder wires its buttons to these members.

#include "ui/taxes/taxes_screen.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QTableWidget>

#include <exception>
#include <utility>

#include "core/config.h"
#include "core/json_writer.h"
#include "core/records/data_manager.h"
#include "core/stored_json.h"
#include "modules/prompts.h"
#include "modules/tax/tax_managers.h"
#include "ui/widgets/user_action.h"
#include "ui/taxes/tax_definition_editor_dialog.h"
#include "ui/taxes/taxes_widgets.h"
#include "ui/context/app_services.h"

namespace {

// The %s is a placeholder for the profile id that fetch_all receives as a separate argument. The
// newest rows come first, and the limit keeps the page to 50 of them.
const QString kLedgerQuery = QStringLiteral(
    "SELECT id, source_table, source_id, currency, subtotal, tax_total, grand_total, snapshot_json, created_at\n"
    "FROM tax_applications\n"
    "WHERE profile_id = %s\n"
    "ORDER BY created_at DESC\n"
    "LIMIT 50");

const QString kDateFormat = QStringLiteral("dd.MM.yyyy HH:mm");

// A stored date-time, or ISO text of one, as "DD.MM.YYYY HH:MM"; other text as it is.
QString ledger_date_text(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  // A real date-time needs no parsing; the steps below are for values that arrive as text.
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toString(kDateFormat);
  const QString text = value.toString();
  QString iso = text.trimmed();
  // Text with a space at index 10, between day and time, gets a T there, so both spellings are
  // parsed alike. A bare ten-character day has no index 10 and passes unchanged.
  if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
  if (const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs); parsed.isValid())
    return parsed.toString(kDateFormat);
  // Text that fails as a date-time but reads as a day shows the start of that day, normally 00:00.
  if (const QDate day = QDate::fromString(iso, Qt::ISODate); day.isValid())
    return day.startOfDay().toString(kDateFormat);
  // This returns the text as stored, without the trimming and the T applied to the working copy.
  return text;
}

// A snapshot member as the ledger shows it; absent, null, empty, false or zero show "-".
QString snapshot_member(const nlohmann::ordered_json& snapshot, const char* key) {
  const auto found = snapshot.find(key);
  if (found == snapshot.end()) return QStringLiteral("-");
  const nlohmann::ordered_json& value = *found;
  // Numbers are compared as doubles, so 0 and 0.0 both count as empty. The string "0" does not,
  // since only a string of length zero is treated as empty.
  const bool empty = value.is_null() || (value.is_boolean() && !value.get<bool>()) ||
                     (value.is_number() && value.get<double>() == 0.0) ||
                     (value.is_string() && value.get_ref<const std::string&>().empty()) ||
                     ((value.is_array() || value.is_object()) && value.empty());
  return empty ? QStringLiteral("-") : core::json::value_text(value);
}

// Customer and applied taxes of a stored snapshot; "-" for both when it is no JSON object.
std::pair<QString, QString> snapshot_columns(const QVariant& stored) {
  const std::pair<QString, QString> none{QStringLiteral("-"), QStringLiteral("-")};
  if (!stored.isValid() || stored.isNull()) return none;
  nlohmann::ordered_json snapshot;
  // Text and bytes are parsed as JSON; any other type is taken as an already structured value and
  // converted.
  if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
    // Unreadable text becomes a JSON null here, which the object test below turns into the two
    // dashes.
    snapshot = core::stored_json::read(stored.toString()).value_or(nlohmann::ordered_json());
  } else {
    try {
      snapshot = core::json::from_variant(stored);
    } catch (const std::exception&) {
      return none;
    }
  }
  // Valid JSON that is an array or a bare number also ends here, because only an object has
  // members to look up.
  if (!snapshot.is_object()) return none;
  return {snapshot_member(snapshot, "customer_name"), snapshot_member(snapshot, "applied_taxes_summary")};
}

QString ledger_amount(const QVariant& value) {
  return core::format_number(value.isNull() ? 0.0 : value.toDouble());
}

}  // namespace

// Both arguments are kept as references, so the services and the widgets must outlive this object.
TaxesScreen::TaxesScreen(AppServices& app_, TaxesWidgets& widgets, QObject* parent)
    : QObject(parent), app(app_), taxes_widgets(widgets) {}

// The definitions are read before either table is touched, so a failure there goes to run_action
// and leaves the old rows on screen. The ledger comes second and has its own handler, which keeps
// its failure from disturbing the definitions.
void TaxesScreen::_refresh_taxes_ui() {
  definitions::run_action(app.dialog_parent(), QStringLiteral("_refresh_taxes_ui"), definitions::kReadFailed, [this] {
    if (!app.tax_definition_manager) return;
    const std::vector<core::db::TaxDefinition> taxes = app.tax_definition_manager->get_all();
    if (taxes_widgets.tax_definitions_table) {
      // Shrinking from five definitions to three drops the last two rows; in the rows that remain,
      // setItem() replaces the old items and deletes them.
      taxes_widgets.tax_definitions_table->setRowCount(static_cast<int>(taxes.size()));
      for (int row = 0; row < static_cast<int>(taxes.size()); ++row) {
        const core::db::TaxDefinition& tax = taxes[static_cast<std::size_t>(row)];
        auto* name_item = new QTableWidgetItem(tax.name);
        // The id travels unseen with the item in column 0, so a row can be traced back to its
        // definition without displaying the id. Moving the name to another column would move the
        // id too.
        name_item->setData(Qt::UserRole, tax.id);
        taxes_widgets.tax_definitions_table->setItem(row, 0, name_item);
        // Only the exact type "percent" gives the first label; any other value shows the second.
        taxes_widgets.tax_definitions_table->setItem(
            row, 1, new QTableWidgetItem(tax.type == QLatin1String("percent") ? QStringLiteral("Yüzde") : QStringLiteral("Sabit")));
        taxes_widgets.tax_definitions_table->setItem(row, 2,
                                       new QTableWidgetItem(QString::fromStdString(core::json::format_double(tax.rate))));
      }
    }
    // Without a ledger table on the page, the query is not run at all.
    if (!taxes_widgets.tax_ledger_table) return;

    core::Rows rows;
    try {
      rows = app.data_manager->db.fetch_all(kLedgerQuery, {app.data_manager->profile_id});
    } catch (const std::exception&) {
      // An unreadable ledger shows empty; the definitions above are what the page is for.
      rows.clear();
    }
    // After a failed read the row count is zero, so this also clears whatever an earlier refresh
    // had shown.
    taxes_widgets.tax_ledger_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const core::Row& row = rows.at(r);
      const auto [customer, applied] = snapshot_columns(row.value(QStringLiteral("snapshot_json")));
      // The position in this list is the column number, from the date in column 0 to the grand
      // total in column 6, so the order must match the table's headers.
      const QStringList cells{ledger_date_text(row.value(QStringLiteral("created_at"))),
                              row.value(QStringLiteral("source_table")).toString(),
                              customer,
                              applied,
                              ledger_amount(row.value(QStringLiteral("subtotal"))),
                              ledger_amount(row.value(QStringLiteral("tax_total"))),
                              ledger_amount(row.value(QStringLiteral("grand_total")))};
      for (int c = 0; c < cells.size(); ++c)
        taxes_widgets.tax_ledger_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
  });
}

// `written` is set only after add_item has returned, so a cancel or an exception leaves the table
// alone. The refresh runs after run_action has ended, so a failure to read is reported as such and
// not as a failed write.
void TaxesScreen::_add_tax_definition() {
  bool written = false;
  definitions::run_action(app.dialog_parent(), QStringLiteral("_add_tax_definition"), definitions::kWriteFailed, [&] {
    tax::TaxDefinitionEditorDialog dialog(std::nullopt, app.dialog_parent());
    if (dialog.exec() != QDialog::Accepted || !app.tax_definition_manager) return;
    app.tax_definition_manager->add_item(core::db::from_map<core::db::TaxDefinition>(dialog.get_data().to_map()));
    written = true;
  });
  if (written) _refresh_taxes_ui();
}

// The definition is read again by its id instead of being taken from the table cells, so the
// editor opens with the stored values even if the table is out of date. If the definition no
// longer exists, no editor opens.
void TaxesScreen::_edit_tax_definition() {
  bool written = false;
  definitions::run_action(app.dialog_parent(), QStringLiteral("_edit_tax_definition"), definitions::kWriteFailed, [&] {
    const QString tax_id = app._get_selected_row_id(taxes_widgets.tax_definitions_table);
    if (tax_id.isEmpty() || !app.tax_definition_manager) return;
    const std::optional<core::db::TaxDefinition> tax = app.tax_definition_manager->find_by_id(tax_id);
    if (!tax) return;
    tax::TaxDefinitionEditorDialog dialog(tax, app.dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    // A false result (row gone, write failed) is logged by the manager; the refresh shows the row as it is.
    app.tax_definition_manager->update_item(tax_id, dialog.get_data());
    // This is reached whatever update_item returned, so a refused update still leads to a refresh.
    written = true;
  });
  if (written) _refresh_taxes_ui();
}

// This follows the same pattern as adding and editing: the action runs inside run_action, and the
// refresh follows outside it.
void TaxesScreen::_delete_tax_definition() {
  bool confirmed = false;
  definitions::run_action(app.dialog_parent(), QStringLiteral("_delete_tax_definition"), definitions::kWriteFailed, [&] {
    QTableWidget* table = taxes_widgets.tax_definitions_table;
    // Testing the selection and the manager first means the user is not asked to confirm a
    // deletion that could not take place.
    if (!table || table->selectedItems().isEmpty() || !app.tax_definition_manager) return;
    if (!prompts::confirm(app.dialog_parent(), QStringLiteral("Sil"), QStringLiteral("Vergi tanımı silinsin mi?"),
                          app.lang.get(QStringLiteral("yes"), QStringLiteral("Evet")),
                          app.lang.get(QStringLiteral("no"), QStringLiteral("Hayır"))))
      return;
    // A definition a tax profile still names is kept by the database; the manager logs the refusal.
    app.tax_definition_manager->delete_item(app._get_selected_row_id(table));
    // The flag records that the user agreed and delete_item returned, not that the row is gone; a
    // definition that was kept simply shows up again after the refresh.
    confirmed = true;
  });
  if (confirmed) _refresh_taxes_ui();
}
