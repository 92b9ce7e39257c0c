/*
 * Looks one barcode up in the barcode history and shows the piece in two tables: its properties
 * above, its movements below. Enter in the field and the button both run _search, which reads the
 * record, empties both tables and fills them again. A failed read and an unknown barcode each end
 * in a message box with both tables empty, so what is on screen belongs to the last barcode looked
 * up.
 */
#include "ui/barcodes/barcode_query_dialog.h"

#include "core/errors.h"
#include "core/json_writer.h"
#include "modules/prompts.h"
#include "modules/stock/barcode_history_manager.h"
#include "ui/widgets/enter_key.h"
#include "ui/widgets/header_fit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock {

namespace {

Q_LOGGING_CATEGORY(lc_barcode_query, "ui.barcode_query")

QString value_of(const nlohmann::ordered_json& movement, const char* key) {
  // A movement that is not an object, or that lacks the key, gives an empty cell instead of
  // stopping the whole list.
  if (!movement.is_object()) return QString();
  const auto it = movement.find(key);
  return it == movement.end() ? QString() : core::json::value_text(*it);
}

// Fixed at two decimals, so 1234.5 reads "1234.50".
QString price_text(double value) { return QString::number(value, 'f', 2); }

}  // namespace

BarcodeQueryDialog::BarcodeQueryDialog(stock::StockManager*, sales::SaleManager*, stock::ProductDefinitionManager*,
                                       cash::CurrencyManager*, stock::StockMovementManager*,
                                       stock::BarcodeHistoryManager* history_manager, const core::SafeLangDict&,
                                       QWidget* parent)
    : QDialog(parent), barcode_history_manager(history_manager) {
  _init_ui();
}

void BarcodeQueryDialog::_init_ui() {
  setWindowTitle(QStringLiteral("Barkod Sorgulama"));
  setMinimumWidth(800);
  auto* layout = new QVBoxLayout(this);

  auto* search_row = new QHBoxLayout;
  barcode_input = new QLineEdit(this);
  barcode_input->setPlaceholderText(QStringLiteral("Barkod okutun..."));
  auto* search_button = new QPushButton(QStringLiteral("Sorgula"), this);
  search_button->setDefault(true);
  search_button->setAutoDefault(true);
  // A scanner ends the code with Enter: the field runs the search and keeps the key, so the
  // default button does not run it a second time.
  connect(barcode_input, &QLineEdit::returnPressed, this, &BarcodeQueryDialog::_search);
  ui::keep_enter_in_field(barcode_input);
  connect(search_button, &QPushButton::clicked, this, &BarcodeQueryDialog::_search);
  search_row->addWidget(barcode_input);
  search_row->addWidget(search_button);
  layout->addLayout(search_row);

  // Both tables start without rows; _search sets the row count for each result.
  info_table = new QTableWidget(0, 2, this);
  info_table->setHorizontalHeaderLabels({QStringLiteral("Özellik"), QStringLiteral("Değer")});
  info_table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(info_table);

  history_table = new QTableWidget(0, 4, this);
  history_table->setHorizontalHeaderLabels(
      {QStringLiteral("Tarih"), QStringLiteral("İşlem"), QStringLiteral("Yer"), QStringLiteral("Açıklama")});
  ui_widgets::fit_columns_to_headers(history_table, history_table->horizontalHeader());
  layout->addWidget(history_table);
}

void BarcodeQueryDialog::_search() {
  // Spaces around a typed or scanned code would otherwise become part of the lookup key. Blank
  // input returns before anything is cleared, so the previous result stays.
  const QString barcode = barcode_input->text().trimmed();
  if (barcode.isEmpty()) return;

  // Two outcomes are kept apart: an empty optional means the barcode has no record, while an
  // exception means the lookup itself failed.
  std::optional<core::db::BarcodeHistory> record;
  try {
    // A missing manager is thrown inside the try so that it takes the same path as a failed read:
    // log line, cleared tables and message box.
    if (!barcode_history_manager) throw core::RidodaError(QStringLiteral("Barkod geçmişi açık değil."));
    record = barcode_history_manager->get_history(barcode);
  } catch (const std::exception& error) {
    qCWarning(lc_barcode_query).noquote() << QStringLiteral("Barkod sorgulanamadi (") + barcode +
                                                 QStringLiteral("): ") + QString::fromUtf8(error.what());
    // Cleared before the box opens, so the previous piece is not left standing behind an error
    // about another barcode.
    info_table->setRowCount(0);
    history_table->setRowCount(0);
    // A database failure is shown in the wording made for users; other errors show their own text.
    // The log line above keeps the raw text in both cases.
    const QString reason = core::is_database_failure(error) ? core::database_failure_message(error)
                                                            : QString::fromUtf8(error.what());
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Barkod sorgulanamadı.\n") + reason);
    return;
  }

  // Cleared before the record is tested, so "Kayıt yok." also leaves no earlier piece on screen.
  info_table->setRowCount(0);
  history_table->setRowCount(0);
  if (!record) {
    prompts::warning(this, QStringLiteral("Bulunamadı"), QStringLiteral("Kayıt yok."));
    return;
  }

  // The order here is the order of the rows. The sale price is shown only for a sold piece; one in
  // stock gets "-", so a stored zero is not read as a price.
  const std::pair<QString, QString> properties[] = {
      {QStringLiteral("Barkod"), record->barcode},
      {QStringLiteral("Ürün"), record->product_type},
      {QStringLiteral("Gram"), QString::fromStdString(core::json::format_double(record->gram)) + QStringLiteral(" gr")},
      {QStringLiteral("Ayar"), record->karat},
      {QStringLiteral("Durum"), record->is_sold ? QStringLiteral("SATILDI") : QStringLiteral("STOKTA")},
      {QStringLiteral("Alış Fiyatı"), price_text(record->buy_price)},
      {QStringLiteral("Satış Fiyatı"), record->is_sold ? price_text(record->sell_price) : QStringLiteral("-")},
  };
  // The rows must exist before setItem, which does not place an item outside the table's range.
  // The count follows the array, so a new property needs only a new entry above.
  info_table->setRowCount(static_cast<int>(std::size(properties)));
  int row = 0;
  for (const auto& [name, value] : properties) {
    info_table->setItem(row, 0, new QTableWidgetItem(name));
    info_table->setItem(row, 1, new QTableWidgetItem(value));
    ++row;
  }

  // A stored list that is not a list shows no movements.
  const nlohmann::ordered_json& movements = record->movements;
  // Returning here leaves the property table filled: the piece is still shown, only without
  // movements.
  if (!movements.is_array()) return;
  history_table->setRowCount(static_cast<int>(movements.size()));
  row = 0;
  for (const auto& movement : movements) {
    history_table->setItem(row, 0, new QTableWidgetItem(value_of(movement, "date")));
    history_table->setItem(row, 1, new QTableWidgetItem(value_of(movement, "desc")));
    // A move from "A" to "B" reads "A -> B"; if one side is missing, the arrow stays with that
    // side blank.
    history_table->setItem(
        row, 2, new QTableWidgetItem(value_of(movement, "from") + QStringLiteral(" -> ") + value_of(movement, "to")));
    history_table->setItem(row, 3, new QTableWidgetItem(value_of(movement, "user")));
    ++row;
  }
}

}  // namespace stock
