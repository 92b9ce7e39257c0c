/*
 * Builds the table of pieces and keeps its figures in step while the user types or scans. The
 * constructor reads settings and the product definition, fills the rows and only then connects
 * cellChanged. From there an edited gross or milyem recomputes fine grams and price, and in mode
 * "Out" a barcode pulls weight and karat from stock first. The cells themselves hold the state:
 * each calculation reads their text back, and data_rows stays empty until OK. Handlers that write
 * cells block the table's signals, so their own writes do not start the handling again.
 */
#include "ui/gold_entry/advanced_gold_entry_dialog.h"

#include "core/errors.h"
#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"
#include "ui/gold_entry/gold_entry_logging.h"
#include "ui/context/dialog_host.h"
#include "ui/widgets/header_fit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace stock {

namespace {

// QString::number writes a dot whatever the locale, so 12.5 with 3 decimals gives "12.500".
QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Keeps "not readable" apart from zero, so that callers can leave a row alone instead of computing
// with 0.
std::optional<double> number_of(const core::TypedNumber& typed) {
  if (!typed.value) return std::nullopt;
  return typed.value->to_double();
}

// A purity as the milyem rule reads it: the typed figure, or the text itself when it reads as none.
QVariant purity_of(const core::TypedNumber& typed, const QString& text) {
  return typed.value ? QVariant(typed.value->to_double()) : QVariant(text);
}

// The width that shows every shown column of `table` whole, its frame, row numbers and scroll bar
// included; asked once the style sheet is on the table.
int width_for_every_column(const QTableWidget* table) {
  int width = 2 * table->frameWidth() + table->verticalHeader()->sizeHint().width() +
              table->verticalScrollBar()->sizeHint().width();
  // With the barcode system off its column is hidden before this runs and adds no width.
  for (int column = 0; column < table->columnCount(); ++column)
    if (!table->isColumnHidden(column)) width += ui_widgets::header_text_width(table->horizontalHeader(), column);
  return width;
}

}  // namespace

AdvancedGoldEntryDialog::AdvancedGoldEntryDialog(const QString& mode, const QString& product_name, int quantity,
                                                 StockManager* stock_manager,
                                                 ProductDefinitionManager* product_manager, QWidget* parent)
    : QDialog(parent),
      mode(mode),
      product_name(product_name),
      quantity(quantity),
      stock_manager(stock_manager),
      product_manager(product_manager) {
  lang = _get_ui_lang(parent);
  const HostAttributes host = host_attributes(parent);
  // Without a settings manager use_barcode keeps its default, true. It has to be settled before
  // the rows are filled, because _fill_rows picks the row layout by it.
  if (host.settings_manager)
    use_barcode = setting_is_on(host.settings_manager->get_setting(QStringLiteral("use_barcode_system"), true));
  barcode_history_manager = host.barcode_history_manager;
  // The parent may itself be a dialog without a barcode history; its main_app is then asked
  // instead. If neither has one, OK skips the history check.
  if (!barcode_history_manager && host.main_app)
    barcode_history_manager = host_attributes(host.main_app).barcode_history_manager;

  const QString title_key = mode == QLatin1String("In") ? QStringLiteral("stock_entry_details_title")
                                                         : QStringLiteral("stock_exit_details_title");
  setWindowTitle(core::fill_placeholders(lang.get(title_key, QStringLiteral("{product} Details")),
                                         {{QStringLiteral("product"), product_name}}));
  setMinimumSize(600, 400);

  auto* layout = new QVBoxLayout(this);
  // A negative quantity gives an empty table; the quantity member keeps the value that was passed
  // in.
  table = new QTableWidget(std::max(quantity, 0), 7, this);
  table->setHorizontalHeaderLabels({lang.get(QStringLiteral("barcode"), QStringLiteral("Barkod")),
                                    lang.get(QStringLiteral("gram"), QStringLiteral("Brüt Gram")),
                                    QStringLiteral("Milyem"), QStringLiteral("Has Gram"),
                                    lang.get(QStringLiteral("product_karat"), QStringLiteral("Ayar")),
                                    QStringLiteral("Fiyat"), QStringLiteral("Para Birimi")});
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  layout->addWidget(table);

  // These defaults stand when there is no product manager or no definition of that name: an empty
  // karat and a milyem of "1.000".
  QString default_karat;
  QString default_milyem = QStringLiteral("1.000");
  if (product_manager) {
    if (const auto definition = product_manager->find_by_attribute(QStringLiteral("product_name"), product_name)) {
      default_karat = definition->karat_purity;
      // Pieces going out use the definition's sale milyem, the others its purchase milyem. Four
      // decimals match what _column_places reads back for that column, so 0.916 is written as
      // "0.9160".
      default_milyem = fixed(is_out() ? definition->sale_milyem : definition->purchase_milyem, 4);
    }
  }
  _fill_rows(default_milyem, default_karat);
  // Only now: writing the initial texts must not run the handling.
  connect(table, &QTableWidget::cellChanged, this, &AdvancedGoldEntryDialog::_on_cell_changed);

  btn_remote_scan = new QPushButton(lang.get(QStringLiteral("scan_from_phone"), QStringLiteral("Scan From Phone")), this);
  btn_remote_scan->setStyleSheet(QStringLiteral("background-color: #1976D2; color: white; font-weight: bold; padding: 8px;"));
  connect(btn_remote_scan, &QPushButton::clicked, this, &AdvancedGoldEntryDialog::_start_remote_scan);
  layout->addWidget(btn_remote_scan);
  if (!use_barcode) {
    // Hiding keeps the cells: barcodes that _fill_rows put there are still read by _verify_rows.
    // It must happen before the width is measured below.
    table->setColumnHidden(BARCODE, true);
    btn_remote_scan->setVisible(false);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &AdvancedGoldEntryDialog::verify);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  _set_dialog_button_texts(buttons, lang);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  layout->addWidget(buttons);

  // It opens with every column in sight where the screen is wide enough; past that the table
  // scrolls sideways.
  ensurePolished();
  // The style sheet affects the header widths, so they are measured only after ensurePolished()
  // has applied it.
  const QMargins margins = layout->contentsMargins();
  int width = width_for_every_column(table) + margins.left() + margins.right();
  if (const QScreen* shown_on = screen()) width = std::min(width, shown_on->availableGeometry().width());
  // The screen width caps the wish, but the minimum size is applied last and wins: 1500 wanted on
  // a 1280 screen gives 1280, while 500 wanted gives 600.
  resize(QSize(width, sizeHint().height()).expandedTo(minimumSize()));
}

// Gives each row one of three layouts: a stock piece already filled in, an open "Out" row that
// waits for its barcode, or an "In" row to be typed. The two flag lists passed to _set_row run in
// column order from BARCODE to PRICE, first editable, then greyed.
void AdvancedGoldEntryDialog::_fill_rows(const QString& default_milyem, const QString& default_karat) {
  const int rows = table->rowCount();
  // Without the barcode system nobody can type a code, so the pieces are chosen here from stock.
  if (is_out() && !use_barcode) {
    std::vector<core::db::StockItem> pieces;
    if (stock_manager) {
      for (core::db::StockItem& item : stock_manager->get_by_item_type(product_name)) {
        if (item.item_type == product_name && item.quantity > 0) pieces.push_back(std::move(item));
      }
    }
    // All or nothing: with 3 rows and 5 pieces the first three in the order returned are taken,
    // with 3 rows and 2 pieces none is.
    if (static_cast<int>(pieces.size()) >= rows) {
      for (int row = 0; row < rows; ++row) {
        const core::db::StockItem& piece = pieces[static_cast<std::size_t>(row)];
        // Only milyem and price stay editable, since the weight and the karat belong to the chosen
        // piece. Fine grams come from the stored weight, not from the two-decimal text beside it.
        _set_row(row,
                 {piece.unique_barcode, fixed(piece.quantity_gr, 2), default_milyem,
                  fixed(_gross_to_has_995(piece.quantity_gr, default_milyem), 3), default_karat, QStringLiteral("0.00")},
                 {false, false, true, false, false, true}, {false, true, false, false, true, false});
      }
      return;
    }
    // Too few pieces: the rows stay open like any "Out" row, and OK refuses the drawn codes.
  }
  for (int row = 0; row < rows; ++row) {
    if (is_out()) {
      // Gross and karat start empty and locked, because the barcode lookup fills them. OK refuses
      // a row whose gross is still empty.
      _set_row(row, {QString(), QString(), default_milyem, QStringLiteral("0.000"), QString(), QStringLiteral("0.00")},
               {true, false, true, false, false, true}, {false, true, false, false, true, false});
    } else {
      // A new piece has no stock record to draw on, so everything but the computed fine grams can
      // be typed.
      _set_row(row,
               {QString(), QStringLiteral("0.00"), default_milyem, QStringLiteral("0.000"), default_karat,
                QStringLiteral("0.00")},
               {true, true, true, false, true, true}, {false, false, false, false, false, false});
    }
  }
}

// Each list needs six entries, one for every column from BARCODE to PRICE. The table takes
// ownership of the items and of the currency box.
void AdvancedGoldEntryDialog::_set_row(int row, const QStringList& texts, const QList<bool>& editable,
                                       const QList<bool>& greyed) {
  for (int column = BARCODE; column <= PRICE; ++column) {
    auto* item = new QTableWidgetItem(texts[column]);
    if (!editable[column]) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (column == HAS) item->setBackground(Qt::yellow);
    // Set after the yellow of the fine grams, so grey would win where both apply.
    if (greyed[column]) item->setBackground(Qt::lightGray);
    table->setItem(row, column, item);
  }
  auto* currency = new QComboBox(table);
  currency->addItems(core::SUPPORTED_CURRENCIES());
  // The currency lives in a cell widget, not in an item, so _cell_text gives an empty string for
  // this column and the box must be read through cellWidget().
  table->setCellWidget(row, CURRENCY, currency);
}

double AdvancedGoldEntryDialog::_normalize_milyem_value(const QVariant& value) { return normalize_milyem_value(value); }

double AdvancedGoldEntryDialog::_gross_to_has_995(const QVariant& gram_value, const QVariant& milyem_value) {
  return gross_to_has_995(gram_value, milyem_value);
}

// Writes the results of one row and expects the caller to have blocked the table's signals. With a
// rate of 0 or below the price keeps whatever was typed. Pricing from the unrounded figure
// matters: 9.1624 fine grams at 4000 give 36649.60, while the shown "9.162" would give 36648.00.
void AdvancedGoldEntryDialog::_update_row_has_and_price(int row, double gram_value, double milyem_value) {
  const double has = _gross_to_has_995(gram_value, milyem_value);
  if (QTableWidgetItem* has_cell = table->item(row, HAS)) has_cell->setText(fixed(has, 3));
  if (passed_live_rate <= 0) return;
  // The unrounded fine grams, not their three-decimal text.
  if (QTableWidgetItem* price = table->item(row, PRICE)) price->setText(fixed(has * passed_live_rate, 2));
}

// Takes passed_live_rate as it stands, so the rate has to be set before the call. Rows without a
// positive gross and milyem are skipped and keep their price, as a new "In" row at "0.00" does.
void AdvancedGoldEntryDialog::apply_live_rate_to_all_rows() {
  const QSignalBlocker blocker(table);
  for (int row = 0; row < table->rowCount(); ++row) {
    QTableWidgetItem* gross_cell = table->item(row, GROSS);
    QTableWidgetItem* milyem_cell = table->item(row, MILYEM);
    if (!gross_cell || !milyem_cell) continue;
    // An empty gross counts as 0 and an unreadable one as nothing; the test below skips the row
    // for both.
    const std::optional<double> gross =
        gross_cell->text().trimmed().isEmpty() ? 0.0 : number_of(_cell_number(row, GROSS));
    const double milyem = _normalize_milyem_value(purity_of(_cell_number(row, MILYEM), milyem_cell->text()));
    if (!gross || *gross <= 0 || milyem <= 0) continue;
    _update_row_has_and_price(row, *gross, milyem);
  }
}

QString AdvancedGoldEntryDialog::_cell_text(int row, int column) const {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text() : QString();
}

// Weights are read with three decimals although the gross is filled in with two, so a more exact
// weight can be typed. The same number also goes into the refusal text on OK.
int AdvancedGoldEntryDialog::_column_places(int column) {
  switch (column) {
    case GROSS:
    case HAS:
      return 3;
    case MILYEM:
      return 4;
    default:
      return 2;
  }
}

core::TypedNumber AdvancedGoldEntryDialog::_cell_number(int row, int column) const {
  return core::read_unsigned_number(_cell_text(row, column), _column_places(column));
}

void AdvancedGoldEntryDialog::_on_cell_changed(int row, int column) {
  if (column == GROSS || column == MILYEM) {
    // The update writes other cells of this row, and each write would raise cellChanged again.
    const QSignalBlocker blocker(table);
    // Only a missing cell counts as 0. An emptied one reads as no number and ends at the return
    // below.
    const std::optional<double> gross = table->item(row, GROSS) ? number_of(_cell_number(row, GROSS)) : 0.0;
    const QVariant milyem = table->item(row, MILYEM) ? purity_of(_cell_number(row, MILYEM), _cell_text(row, MILYEM))
                                                     : QVariant(QStringLiteral("1"));
    // No default here: a gross that is not a number leaves the row as it is.
    if (!gross) return;
    _update_row_has_and_price(row, *gross, _normalize_milyem_value(milyem));
    return;
  }
  // In mode "In" a typed barcode is not looked up here; it is checked for being new on OK.
  if (column == BARCODE && is_out() && use_barcode) _lookup_barcode_row(row);
}

// A piece of another product or one with no quantity left counts as not found, just like an
// unknown code. A failing read is thrown on to the caller.
std::optional<core::db::StockItem> AdvancedGoldEntryDialog::_stock_piece(const QString& barcode) {
  if (!stock_manager) return std::nullopt;
  // The returned list lives until the loop ends, so the matching item can be moved out of it.
  for (core::db::StockItem& item : stock_manager->get_by_barcodes({barcode})) {
    // The server's match ignores case and trailing blanks; a piece is its exact code.
    if (item.unique_barcode == barcode && item.item_type == product_name && item.quantity > 0) return std::move(item);
  }
  return std::nullopt;
}

void AdvancedGoldEntryDialog::_lookup_barcode_row(int row) {
  const QString barcode = _cell_text(row, BARCODE).trimmed();
  if (barcode.isEmpty()) return;
  // Both reads finish before a cell is touched, so a failure shows its warning and leaves the row
  // as it was.
  std::optional<core::db::StockItem> piece;
  QString karat;
  try {
    piece = _stock_piece(barcode);
    if (piece && product_manager) {
      const auto definition = product_manager->find_by_attribute(QStringLiteral("product_name"), piece->item_type);
      if (definition) karat = definition->karat_purity;
    }
  } catch (const std::exception& error) {
    qCWarning(lc_gold_entry).noquote() << "Barkod stokta aranamadı: " + QString::fromUtf8(error.what());
    const QString text = core::is_database_failure(error) ? core::database_failure_message(error)
                                                          : QString::fromUtf8(error.what());
    prompts::warning(this, QStringLiteral("Hata"), text);
    return;
  }
  QTableWidgetItem* gross_cell = table->item(row, GROSS);
  QTableWidgetItem* karat_cell = table->item(row, KARAT);
  if (!gross_cell || !karat_cell) return;
  // Without the blocker, writing the gross would run _on_cell_changed, which would compute from
  // the rounded text.
  const QSignalBlocker blocker(table);
  if (!piece) {
    // Clears the weight and karat of an earlier code, so they cannot pass for those of the new
    // one.
    gross_cell->setText(QString());
    karat_cell->setText(QString());
    return;
  }
  // A stored 12.348 is shown as "12.35", while the fine grams below are computed from 12.348.
  gross_cell->setText(fixed(piece->quantity_gr, 2));
  karat_cell->setText(karat);
  const QVariant milyem = table->item(row, MILYEM) ? purity_of(_cell_number(row, MILYEM), _cell_text(row, MILYEM))
                                                   : QVariant(QStringLiteral("1"));
  // The stored weight, not its two-decimal text.
  _update_row_has_and_price(row, piece->quantity_gr, _normalize_milyem_value(milyem));
}

}  // namespace stock
