/*
 * Turns a ledger line's JSON description into table rows. The constructor creates the table before
 * it calls _parse_and_fill, which writes into it. That fill ends in one of two ways: a row per
 * element of exchange_items, with texts from item_cells, or a single message row from _show_empty.
 */
#include "ui/widgets/bedel_details_dialog.h"

#include "core/config.h"
#include "modules/crm/history_description.h"
#include "modules/crm/value_readers.h"
#include "ui/widgets/header_fit.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace crm {
namespace {

using Json = nlohmann::ordered_json;

// The dialog's own reading: "," becomes "." and nothing else is forgiven ("1.234,5" is 0).
double dialog_number(const Json* value) {
  if (!value) return 0.0;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return 0.0;
  // "12,5" turns into "12.5" and reads as 12.5; "1.234,5" turns into "1.234.5", which is no
  // number, so the 0.0 fallback applies.
  return _safe_to_float(json_text(*value).replace(QLatin1Char(','), QLatin1Char('.')), 0.0);
}

// Null when the key is absent or `object` is not a JSON object. A key that holds JSON null still
// gives a pointer, so callers test is_null themselves. The pointer refers into `object` and must
// not outlive it.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::array<QString, 4> item_cells(const Json& item) {
  const QString dash = QStringLiteral("-");
  // An element that is not an object still takes its row, so the table has as many rows as the
  // list has elements.
  if (!item.is_object()) return {QStringLiteral("0"), dash, dash, dash};
  const double amount = dialog_number(member(item, "amount"));
  const double gram = dialog_number(member(item, "gram"));
  const Json* type = member(item, "type");
  const QString karat = exchange_item_karat(item);
  // A missing or unreadable amount is still shown as a formatted 0, while a gram of 0 or less,
  // unreadable text included, becomes a dash.
  return {core::format_number(QVariant(amount)),
          type && !type->is_null() ? json_text(*type) : dash,
          gram > 0 ? core::format_number(QVariant(gram), 2) + QStringLiteral(" gr") : dash,
          karat.isEmpty() ? dash : karat};
}

}  // namespace

BedelDetailsDialog::BedelDetailsDialog(const QString& description_json, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("İşlem Bedelleri / Karşılıkları"));
  setMinimumWidth(560);
  setMinimumHeight(300);
  auto* layout = new QVBoxLayout(this);

  auto* heading = new QLabel(QStringLiteral("Bu işlem karşılığında alınan/verilen bedeller:"), this);
  heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
  layout->addWidget(heading);

  table = new QTableWidget(0, 4, this);
  table->setHorizontalHeaderLabels(
      {QStringLiteral("Miktar"), QStringLiteral("Tür (TL/Altın vb.)"), QStringLiteral("Gram"), QStringLiteral("Ayar")});
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(table);

  _parse_and_fill(description_json);

  auto* close_button = new QPushButton(QStringLiteral("Kapat"), this);
  close_button->setDefault(true);
  close_button->setAutoDefault(true);
  connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(close_button);
}

void BedelDetailsDialog::_parse_and_fill(const QString& json_str) {
  const HistoryDescription description = HistoryDescription::read(json_str);
  if (!description.is_json()) return _show_empty(QStringLiteral("Bu işlem detaylandırılamadı."));
  const Json* items = member(description.object(), "exchange_items");
  // A missing, null or empty list means there are no counter-values and gets its own message. This
  // comes before the array test below, which would otherwise report an absent or null list as
  // unreadable.
  if (!items || items->is_null() || (items->is_array() && items->empty()))
    return _show_empty(QStringLiteral("Bu işlem bedelsizdir (Nakit/Cari işlem)."));
  if (!items->is_array()) return _show_empty(QStringLiteral("Bu işlem detaylandırılamadı."));

  // The rows must exist first: setItem does nothing for a row outside the table.
  table->setRowCount(static_cast<int>(items->size()));
  int row = 0;
  for (const Json& item : *items) {
    const auto cells = item_cells(item);
    for (int column = 0; column < 4; ++column) table->setItem(row, column, new QTableWidgetItem(cells[column]));
    ++row;
  }
}

void BedelDetailsDialog::_show_empty(const QString& message) {
  // Going through zero rows deletes the items of an earlier fill before the message row is made.
  table->setRowCount(0);
  table->setRowCount(1);
  const QString cells[] = {QStringLiteral("-"), message, QStringLiteral("-"), QStringLiteral("-")};
  for (int column = 0; column < 4; ++column) table->setItem(0, column, new QTableWidgetItem(cells[column]));
}

}  // namespace crm
