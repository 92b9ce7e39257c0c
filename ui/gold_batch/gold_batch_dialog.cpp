#include "ui/gold_batch/gold_batch_dialog.h"

#include "core/errors.h"
#include "core/records/settings_manager.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/row_values.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_rules.h"
#include "ui/gold_entry/cloud_check.h"
#include "ui/gold_entry/gold_entry_logging.h"
#include "ui/context/dialog_host.h"
#include "ui/widgets/header_fit.h"
#include "core/decimal_mark.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace stock {

namespace {

const QColor kGrey(240, 240, 240);

QString two_decimals(double value) { return QString::number(value, 'f', 2); }

// "1,234.50": groups of thousands with ",", two decimals.
QString grouped_two_decimals(double value) {
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::NumberOptions());
  return c.toString(value, 'f', 2);
}

// A typed cell read for a column of `places` decimals; empty text gives `empty`, a text that
// reads as no one figure nothing.
std::optional<double> cell_number(const QString& text, int places, std::optional<double> empty = std::nullopt) {
  if (text.trimmed().isEmpty()) return empty;
  const core::TypedNumber typed = core::read_typed_number(text, places);
  if (!typed.value || !std::isfinite(typed.value->to_double())) return std::nullopt;
  return typed.value->to_double();
}

}  // namespace

GoldBatchDialog::GoldBatchDialog(const QString& mode, StockManager* stock_manager,
                                 ProductDefinitionManager* product_manager, const QStringList& depot_list,
                                 QWidget* parent)
    : QDialog(parent),
      mode(mode),
      stock_manager(stock_manager),
      product_manager(product_manager),
      depot_list(depot_list) {
  if (core::db::SettingsManager* settings = host_attributes(parent).settings_manager)
    use_barcode = setting_is_on(settings->get_setting(QStringLiteral("use_barcode_system"), true));
  setWindowTitle(QStringLiteral("Hizli Altin ") + (is_sale() ? QStringLiteral("Satis") : QStringLiteral("Alis")));
  setMinimumSize(950, 600);
  _build();
}

void GoldBatchDialog::_build() {
  auto* layout = new QVBoxLayout(this);

  auto* settings_box = new QGroupBox(QStringLiteral("Islem Ayarlari"), this);
  auto* row = new QHBoxLayout(settings_box);
  depot_combo = new QComboBox(settings_box);
  depot_combo->addItems(depot_list);
  product_combo = new QComboBox(settings_box);
  product_combo->setEditable(true);
  QStringList names;
  if (product_manager) {
    for (const core::db::ProductDefinition& definition : product_manager->get_all()) names << definition.product_name;
  }
  std::sort(names.begin(), names.end());
  product_combo->addItems(names);
  product_combo->lineEdit()->setPlaceholderText(QStringLiteral("Urun Turu Secin"));
  qty_spin = new QSpinBox(settings_box);
  qty_spin->setRange(1, 500);
  qty_spin->setValue(1);
  qty_spin->setSuffix(QStringLiteral(" Adet"));
  btn_create = new QPushButton(QStringLiteral("Listeyi Hazirla"), settings_box);
  btn_create->setStyleSheet(QStringLiteral("font-weight: bold;"));
  connect(btn_create, &QPushButton::clicked, this, &GoldBatchDialog::_create_table_rows);
  row->addWidget(new QLabel(QStringLiteral("Depo:"), settings_box));
  row->addWidget(depot_combo, 1);
  row->addWidget(new QLabel(QStringLiteral("Urun:"), settings_box));
  row->addWidget(product_combo, 2);
  row->addWidget(new QLabel(QStringLiteral("Adet:"), settings_box));
  row->addWidget(qty_spin, 1);
  row->addWidget(btn_create);
  layout->addWidget(settings_box);

  table = new QTableWidget(0, 5, this);
  table->setHorizontalHeaderLabels({QStringLiteral("Barkod (Okut)"), QStringLiteral("Gram"), QStringLiteral("Ayar"),
                                    QStringLiteral("Birim Fiyat"), QStringLiteral("Durum / Bilgi")});
  ui_widgets::fit_columns_to_headers(table, table->horizontalHeader());
  connect(table, &QTableWidget::cellChanged, this, &GoldBatchDialog::_on_cell_changed);
  layout->addWidget(table);

  btn_remote_scan = new QPushButton(QStringLiteral("📱 Secili Satir Icin Telefondan Okut"), this);
  btn_remote_scan->setStyleSheet(
      QStringLiteral("background-color: #1976D2; color: white; font-weight: bold; padding: 8px;"));
  connect(btn_remote_scan, &QPushButton::clicked, this, &GoldBatchDialog::_start_remote_scan);
  layout->addWidget(btn_remote_scan);

  auto* bottom = new QHBoxLayout();
  lbl_summary = new QLabel(QStringLiteral("Toplam: 0 Adet | 0.00 Gram | 0.00 Tutar"), this);
  lbl_summary->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #333;"));
  btn_save = new QPushButton(
      QStringLiteral("Islemi Onayla (") + (is_sale() ? QStringLiteral("Satis") : QStringLiteral("Alis")) + QLatin1Char(')'),
      this);
  btn_save->setStyleSheet(QStringLiteral("font-weight: bold; padding: 12px; background-color: ") +
                          (is_sale() ? QStringLiteral("#C62828") : QStringLiteral("#2E7D32")) +
                          QStringLiteral("; color: white;"));
  btn_save->setEnabled(false);
  connect(btn_save, &QPushButton::clicked, this, &GoldBatchDialog::_save_transaction);
  auto* cancel = new QPushButton(QStringLiteral("Iptal"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  bottom->addWidget(lbl_summary);
  bottom->addStretch();
  bottom->addWidget(btn_save);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);

  if (!use_barcode) {
    table->setColumnHidden(BARCODE, true);
    btn_remote_scan->setVisible(false);
  }
}

QString GoldBatchDialog::_cell_text(int row, int column) const {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text() : QString();
}

void GoldBatchDialog::_set_cell(int row, int column, const QString& text, bool editable, bool greyed) {
  auto* item = new QTableWidgetItem(text);
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  if (greyed) item->setBackground(kGrey);
  table->setItem(row, column, item);
}

void GoldBatchDialog::_set_status(int row, const QString& text, Qt::GlobalColor colour) {
  _set_cell(row, STATUS, text, false, table->item(row, STATUS) && table->item(row, STATUS)->background() == kGrey);
  table->item(row, STATUS)->setForeground(QColor(colour));
}

void GoldBatchDialog::_report_failure(const std::exception& error) {
  const QString text =
      core::is_database_failure(error) ? core::database_failure_message(error) : QString::fromUtf8(error.what());
  qCCritical(lc_gold_entry).noquote() << QStringLiteral("Altın listesi okunamadı: ") + text;
  prompts::critical(this, QStringLiteral("Hata"), text);
}

void GoldBatchDialog::_create_table_rows() {
  const QString product = product_combo->currentText().trimmed();
  const QString depot = depot_combo->currentText().trimmed();
  if (product.isEmpty() || depot.isEmpty()) {
    prompts::warning(this, QStringLiteral("Uyari"), QStringLiteral("Lutfen urun turu ve depo secin."));
    return;
  }
  const int quantity = qty_spin->value();
  try {
    QString karat;
    QString price = QStringLiteral("0.00");
    if (product_manager) {
      if (const auto definition = product_manager->find_by_attribute(QStringLiteral("product_name"), product)) {
        karat = definition->karat_purity;
        price = two_decimals(is_sale() ? definition->default_sale_price : definition->default_purchase_price);
      }
    }
    {
      const QSignalBlocker blocker(table);
      table->setRowCount(0);
      table->setRowCount(quantity);
      if (is_sale() && !use_barcode) {
        _fill_auto_selected(quantity, product, depot, karat, price);
        if (table->rowCount() == 0) return;
      } else {
        for (int r = 0; r < quantity; ++r) {
          _set_cell(r, BARCODE, QString(), true);
          _set_cell(r, GRAM, is_sale() ? QString() : QStringLiteral("0.00"), !is_sale(), is_sale());
          _set_cell(r, KARAT, karat, !is_sale(), is_sale());
          _set_cell(r, PRICE, price, true);
          _set_cell(r, STATUS, is_sale() ? QStringLiteral("Barkod Bekleniyor...") : QStringLiteral("Veri Giriniz"),
                    false);
        }
      }
    }
  } catch (const std::exception& error) {
    const QSignalBlocker blocker(table);
    table->setRowCount(0);
    _report_failure(error);
    return;
  }
  btn_save->setEnabled(true);
  btn_create->setDefault(false);
  _update_summary();
}

void GoldBatchDialog::_fill_auto_selected(int quantity, const QString& product, const QString& depot,
                                          const QString& karat, const QString& price) {
  std::vector<core::db::StockItem> pieces;
  if (stock_manager) {
    for (core::db::StockItem& item : stock_manager->get_by_item_type(product)) {
      if (item.item_type == product && item.depot_name == depot && item.quantity > 0) pieces.push_back(std::move(item));
    }
  }
  if (static_cast<int>(pieces.size()) < quantity) {
    table->setRowCount(0);
    prompts::warning(this, QStringLiteral("Yetersiz Stok"),
                     QStringLiteral("Depoda satilabilecek ") + QString::number(quantity) + QStringLiteral(" adet urun yok."));
    return;
  }
  for (int r = 0; r < quantity; ++r) {
    const core::db::StockItem& piece = pieces[static_cast<std::size_t>(r)];
    _set_cell(r, BARCODE, piece.unique_barcode, true);
    _set_cell(r, GRAM, shortest_double_text(piece.quantity_gr), false, true);
    _set_cell(r, KARAT, karat, false, true);
    _set_cell(r, PRICE, price, false, true);
    _set_cell(r, STATUS, QStringLiteral("✔ Otomatik Secildi"), false, true);
    table->item(r, STATUS)->setForeground(QColor(Qt::green));
  }
}

bool GoldBatchDialog::_used_in_other_row(int row, const QString& barcode) const {
  for (int r = 0; r < table->rowCount(); ++r) {
    if (r != row && _cell_text(r, BARCODE).trimmed() == barcode) return true;
  }
  return false;
}

void GoldBatchDialog::_check_barcode(int row, const QString& barcode) {
  const QSignalBlocker blocker(table);
  // One piece cannot be two rows of a batch, whichever way it moves.
  if (_used_in_other_row(row, barcode)) {
    _set_status(row, QStringLiteral("❌ BARKOD KULLANIMDA!"), Qt::red);
    return;
  }
  const QString depot = depot_combo->currentText();
  const StockManager::RecordList rows = stock_manager ? stock_manager->get_by_barcodes({barcode}) : StockManager::RecordList();
  if (is_sale()) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const core::db::StockItem& item) {
      return item.unique_barcode == barcode && item.quantity > 0 && item.depot_name == depot;
    });
    if (found == rows.end()) {
      _set_cell(row, GRAM, QString(), false, true);
      _set_cell(row, KARAT, QString(), false, true);
      _set_status(row, QStringLiteral("❌ BULUNAMADI!"), Qt::red);
      return;
    }
    QString karat = QStringLiteral("?");
    if (product_manager) {
      if (const auto definition = product_manager->find_by_attribute(QStringLiteral("product_name"), found->item_type))
        karat = definition->karat_purity;
    }
    _set_cell(row, GRAM, two_decimals(found->quantity_gr), false, true);
    _set_cell(row, KARAT, karat, false, true);
    _set_status(row, QStringLiteral("✔ Stokta"), Qt::green);
    return;
  }
  const bool in_use = std::any_of(rows.begin(), rows.end(),
                                  [&](const core::db::StockItem& item) { return item.unique_barcode == barcode; });
  if (in_use)
    _set_status(row, QStringLiteral("❌ BARKOD KULLANIMDA!"), Qt::red);
  else
    _set_status(row, QStringLiteral("✔ Uygun"), Qt::black);
}

void GoldBatchDialog::_on_cell_changed(int row, int column) {
  if (column == BARCODE && use_barcode) {
    const QString barcode = _cell_text(row, BARCODE).trimmed();
    if (barcode.isEmpty()) return;
    try {
      _check_barcode(row, barcode);
    } catch (const std::exception& error) {
      _report_failure(error);
      return;
    }
    _update_summary();
    return;
  }
  if (column == GRAM || column == PRICE) _update_summary();
}

void GoldBatchDialog::_start_remote_scan() {
  check_cloud_then(this, [this](bool reachable) {
    if (!reachable) return;
    const int row = table->currentRow();
    if (row < 0) return;
    std::unique_ptr<RemoteScanDialog> scanner = remote_scanner_factory ? remote_scanner_factory(this) : nullptr;
    if (!scanner || scanner->exec() != QDialog::Accepted || scanner->scanned_barcode.isEmpty()) return;
    if (!table->item(row, BARCODE)) table->setItem(row, BARCODE, new QTableWidgetItem());
    table->item(row, BARCODE)->setText(scanner->scanned_barcode);
  });
}

void GoldBatchDialog::_update_summary() {
  double grams = 0.0;
  double value = 0.0;
  int count = 0;
  for (int r = 0; r < table->rowCount(); ++r) {
    // An unreadable cell ends the row's part: what it added before stays, its count does not.
    if (table->item(r, GRAM)) {
      const auto gram = cell_number(_cell_text(r, GRAM), 3, 0.0);
      if (!gram) continue;
      grams += *gram;
    }
    if (table->item(r, PRICE)) {
      const auto price = cell_number(_cell_text(r, PRICE), 2, 0.0);
      if (!price) continue;
      value += *price;
    }
    ++count;
  }
  lbl_summary->setText(QStringLiteral("Toplam: ") + QString::number(count) + QStringLiteral(" Adet | ") +
                       two_decimals(grams) + QStringLiteral(" Gram | ") + grouped_two_decimals(value) +
                       QStringLiteral(" Tutar"));
}

void GoldBatchDialog::_save_transaction() {
  const QString product = product_combo->currentText();
  const QString depot = depot_combo->currentText();
  GoldBatchData data;
  QSet<QString> taken;
  for (int r = 0; r < table->rowCount(); ++r) {
    const QString typed = _cell_text(r, BARCODE).trimmed();
    if (!typed.isEmpty()) taken.insert(typed);
  }
  try {
    for (int r = 0; r < table->rowCount(); ++r) {
      QString barcode = _cell_text(r, BARCODE).trimmed();
      if (!use_barcode && barcode.isEmpty()) {
        barcode = stock_manager ? new_system_barcode(stock_manager->db, stock_manager->profile_id, taken, nullptr,
                                                     system_barcode_source)
                                : new_system_barcode(taken, system_barcode_source);
        taken.insert(barcode);
      }
      if (barcode.isEmpty()) continue;
      const QString number = QString::number(r + 1);
      if (_cell_text(r, STATUS).contains(QStringLiteral("❌"))) {
        prompts::warning(this, QStringLiteral("Hata"), number + QStringLiteral(". satirda hata var."));
        return;
      }
      const auto gram = cell_number(_cell_text(r, GRAM), 3);
      const auto price = cell_number(_cell_text(r, PRICE), 2, 0.0);
      if (!gram || !(*gram > 0) || !price) {
        prompts::warning(this, QStringLiteral("Hata"), number + QStringLiteral(". satirda Gramaj veya Fiyat hatali."));
        return;
      }
      data.items.push_back({barcode, *gram, _cell_text(r, KARAT), *price, product});
      data.total_gram += *gram;
    }
  } catch (const std::exception& error) {
    _report_failure(error);
    return;
  }
  if (data.items.empty()) {
    prompts::warning(this, QStringLiteral("Uyari"), QStringLiteral("Islenecek satir yok."));
    return;
  }
  data.total_qty = static_cast<int>(data.items.size());
  data.action = mode;
  data.depot = depot;
  processed_data = std::move(data);
  accept();
}

}  // namespace stock
