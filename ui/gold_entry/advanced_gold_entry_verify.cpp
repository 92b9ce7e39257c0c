// OK of the gold entry dialog (every row checked against stock and barcode history) and the
// phone scan into a row.

#include "ui/gold_entry/advanced_gold_entry_dialog.h"

#include "core/errors.h"
#include "modules/prompts.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/gold_entry/cloud_check.h"
#include "ui/gold_entry/gold_entry_logging.h"

#include <QComboBox>
#include <QSet>
#include <QTableWidget>

#include <algorithm>

namespace stock {

namespace {

const QString kError = QStringLiteral("Hata");

}  // namespace

// The result of _verify_rows can be ignored because it accepts the dialog itself. When a read
// throws, the dialog stays open with its cells intact and data_rows unchanged.
void AdvancedGoldEntryDialog::verify() {
  try {
    _verify_rows();
  } catch (const std::exception& error) {
    qCWarning(lc_gold_entry).noquote() << "Parça doğrulaması yapılamadı: " + QString::fromUtf8(error.what());
    const QString text = core::is_database_failure(error) ? core::database_failure_message(error)
                                                          : QString::fromUtf8(error.what());
    prompts::warning(this, kError, text);
  }
}

// Any of the three managers will do, since only its database and profile are needed. Without one
// the draw has just the taken codes to go by.
QString AdvancedGoldEntryDialog::_draw_system_barcode(const QSet<QString>& taken) {
  core::db::BaseManagerBase* manager = stock_manager;
  if (!manager) manager = barcode_history_manager;
  if (!manager) manager = product_manager;
  if (!manager) return new_system_barcode(taken, system_barcode_source);
  return new_system_barcode(manager->db, manager->profile_id, taken, nullptr, system_barcode_source);
}

// Works in two passes: the first collects the typed codes for a single stock read, the second
// checks row by row and stops at the first refusal. Rows that passed are gathered in a local list,
// so a refusal further down leaves nothing half stored.
bool AdvancedGoldEntryDialog::_verify_rows() {
  const int rows = table->rowCount();
  QStringList typed;
  for (int row = 0; row < rows; ++row) {
    const QString barcode = _cell_text(row, BARCODE).trimmed();
    if (!barcode.isEmpty()) typed << barcode;
  }
  // One read for the whole table: the rows whose codes were typed, plus any stored with a
  // blank in front, which still count once trimmed.
  std::vector<core::db::StockItem> stock_rows;
  // Without the barcode system an "In" row has nothing to look up, as its code is drawn below.
  const bool checks_stock = is_out() || (mode == QLatin1String("In") && use_barcode);
  if (checks_stock && stock_manager && !typed.isEmpty()) stock_rows = stock_manager->get_by_barcodes(typed, true);
  QSet<QString> existing;
  for (const core::db::StockItem& item : stock_rows) {
    const QString code = item.unique_barcode.trimmed();
    if (!code.isEmpty()) existing.insert(code);
  }

  // Starts with the codes of all rows, so a code drawn for row 1 cannot repeat one that stands in
  // row 5. The set named seen holds only the rows already passed and finds duplicates.
  QSet<QString> taken(typed.begin(), typed.end());
  QSet<QString> seen;
  std::vector<GoldPieceDetails> details;
  for (int row = 0; row < rows; ++row) {
    const QString number = QString::number(row + 1);
    QString barcode = _cell_text(row, BARCODE).trimmed();
    const QString gross_text = _cell_text(row, GROSS).trimmed();
    const QString milyem_text = _cell_text(row, MILYEM).trimmed();
    // Cells filled from stock already carry their code and skip the draw. A code drawn for an
    // "Out" row is not in the stock read, so the check below refuses it.
    if (!use_barcode && barcode.isEmpty()) {
      barcode = _draw_system_barcode(taken);
      taken.insert(barcode);
    }
    if (barcode.isEmpty()) {
      prompts::warning(this, QStringLiteral("Eksik"), number + QStringLiteral(". satirda barkod girilmedi."));
      return false;
    }
    if (seen.contains(barcode)) {
      prompts::warning(this, kError, QStringLiteral("Ayni barkodu birden fazla kez girdiniz!"));
      return false;
    }
    seen.insert(barcode);

    if (is_out()) {
      // The read can return more than exact matches, so code, product and quantity are tested
      // again. Without a stock manager the list is empty and every "Out" row is refused.
      const bool found = std::any_of(stock_rows.begin(), stock_rows.end(), [&](const core::db::StockItem& item) {
        return item.unique_barcode.trimmed() == barcode && item.item_type == product_name && item.quantity > 0;
      });
      if (!found) {
        prompts::warning(this, kError, QStringLiteral("Girdiginiz barkod bulunamadi veya bu urune ait degil!"));
        return false;
      }
      if (gross_text.isEmpty() || milyem_text.isEmpty()) {
        prompts::warning(this, kError, QStringLiteral("Bu barkod yoktur!"));
        return false;
      }
    } else if (mode == QLatin1String("In") && use_barcode) {
      // Quantity plays no part here: a returned piece with none left still makes its code known.
      // The history is asked only when stock does not have the code.
      bool known = existing.contains(barcode);
      if (!known && barcode_history_manager) {
        try {
          known = barcode_history_manager->get_history(barcode).has_value();
        } catch (const std::exception& error) {
          // An unreadable history must not block the entry: the code counts as new.
          qCWarning(lc_gold_entry).noquote() << "Barkod geçmişi okunamadı: " + QString::fromUtf8(error.what());
        }
      }
      if (known) {
        prompts::warning(this, kError, QStringLiteral("Bu barkod (") + barcode + QStringLiteral(") sistemde zaten mevcut!"));
        return false;
      }
    }

    const auto* currency = qobject_cast<const QComboBox*>(table->cellWidget(row, CURRENCY));
    // The four figures stand in the order of columns, and the structured binding below unpacks
    // them by position; change all three together.
    double figures[4] = {};
    const int columns[4] = {GROSS, MILYEM, HAS, PRICE};
    for (int i = 0; i < 4; ++i) {
      // A missing price cell leaves the price at 0; the other three columns must hold a readable
      // number.
      if (columns[i] == PRICE && !table->item(row, PRICE)) continue;
      const core::TypedNumber typed = _cell_number(row, columns[i]);
      if (!typed.value) {
        // A cell is refused as a field is: by its column and with the text typed into it.
        const QTableWidgetItem* header = table->horizontalHeaderItem(columns[i]);
        const QString label = header ? header->text() : QString();
        const QString text = _cell_text(row, columns[i]);
        prompts::warning(this, kError,
                         number + QStringLiteral(". satırda: ") +
                             (text.trimmed().isEmpty()
                                  ? QLatin1Char('\'') + label + QStringLiteral("' alanı boş bırakılamaz.")
                                  : core::typed_number_refusal(label, text, typed, _column_places(columns[i]))));
        // Puts the cursor on the refused cell once the warning is closed.
        table->setCurrentCell(row, columns[i]);
        return false;
      }
      figures[i] = typed.value->to_double();
    }
    const auto [gram, milyem, has, price] = figures;
    // The fields are filled by position, so their order must match GoldPieceDetails. A row without
    // a currency box counts as "TRY".
    details.push_back({barcode, gram, milyem, has, _cell_text(row, KARAT).trimmed(), price,
                       currency ? currency->currentText() : QStringLiteral("TRY")});
  }
  // Replaced only after every row has passed, and before accept(), so the caller finds the details
  // as soon as exec() returns.
  data_rows = std::move(details);
  accept();
  return true;
}

// The work sits in the callback, so the target row is the one current when the connection check
// answers, not the one at the click.
void AdvancedGoldEntryDialog::_start_remote_scan() {
  check_cloud_then(this, [this](bool reachable) {
    if (!reachable) {
      prompts::warning(this, QStringLiteral("Baglanti Hatasi"), QStringLiteral("Internet baglantisi bulunamadi."));
      return;
    }
    try {
      // A selected row is used even if it already has a barcode, which the scan then replaces.
      // Only without a selection is the first row with an empty barcode taken.
      int target = table->currentRow();
      if (target < 0) {
        for (int row = 0; row < table->rowCount(); ++row) {
          if (_cell_text(row, BARCODE).trimmed().isEmpty()) {
            target = row;
            table->setCurrentCell(row, BARCODE);
            break;
          }
        }
      }
      // No row is selected and none lacks a barcode, so there is nowhere to put a scan.
      if (target < 0) return;
      // An empty factory or one that returns null ends the scan without a message.
      std::unique_ptr<RemoteScanDialog> scanner = remote_scanner_factory ? remote_scanner_factory(this) : nullptr;
      if (!scanner) return;
      if (scanner->exec() != QDialog::Accepted || scanner->scanned_barcode.isEmpty()) return;
      if (!table->item(target, BARCODE)) table->setItem(target, BARCODE, new QTableWidgetItem());
      table->item(target, BARCODE)->setText(scanner->scanned_barcode);
      // Setting a text that is already there raises no cellChanged; the direct call makes a rescan
      // of the same code look it up again in mode "Out".
      _on_cell_changed(target, BARCODE);
      // Moves on so that the next scan fills the next row; after the last row the selection stays.
      if (target + 1 < table->rowCount()) table->setCurrentCell(target + 1, BARCODE);
    } catch (const std::exception& error) {
      qCWarning(lc_gold_entry).noquote() << "Telefon taraması tamamlanamadı: " + QString::fromUtf8(error.what());
      prompts::warning(this, kError, QStringLiteral("Telefon taraması tamamlanamadı."));
    }
  });
}

}  // namespace stock
