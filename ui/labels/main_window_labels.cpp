// The window's barcode tools: the label of a selected gold definition and the openers of the
// barcode dialogs.

#include <QTableWidget>

#include <algorithm>

#include "core/clock.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "modules/cash/currency_manager.h"
#include "modules/file_opener.h"
#include "modules/labels/product_label.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/barcodes/barcode_query_dialog.h"
#include "ui/barcodes/stock_barcode_list_dialog.h"
#include "ui/definitions/definition_pages.h"
#include "ui/labels/barcode_tools.h"
#include "ui/labels/bulk_barcode_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_workers.h"

void ZivazezEdovaRaz::_open_bulk_barcode_dialog() {
  if (!HAS_PDF_CANVAS) {
    prompts::critical(this, QStringLiteral("Hata"), QStringLiteral("Bu özellik PDF çizimini gerektirir; bu kurulumda yok."));
    return;
  }
  labels::BulkBarcodeDialog dialog(product_manager, stock_manager, lang, this);
  dialog.exec();
}

namespace labels {

void _open_barcode_query_dialog(ZivazezEdovaRaz& w) {
  stock::BarcodeQueryDialog dialog(w.stock_manager, w.sale_manager, w.product_manager, w.currency_manager,
                                   w.stock_movement_manager, w.barcode_history_manager, w.lang, &w);
  dialog.exec();
}

void _open_stock_barcode_list(ZivazezEdovaRaz& w, const QString& product_name, const QString& depot_name) {
  QStringList codes;
  for (const core::db::StockItem& row : w.stock_manager->get_all())
    if (row.item_type == product_name && row.depot_name == depot_name && row.quantity > 0 &&
        !row.unique_barcode.isEmpty())
      codes << row.unique_barcode;
  if (codes.isEmpty()) {
    prompts::information(&w, QStringLiteral("Bilgi"), QStringLiteral("Bu kayıt için listelenecek barkod bulunamadı."));
    return;
  }
  std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) { return a < b; });
  stock::StockBarcodeListDialog dialog(product_name, depot_name, codes, &w);
  dialog.exec();
}

void _print_selected_barcode_label(ZivazezEdovaRaz& w, const QString& stock_type) {
  const core::SafeLangDict& lang = w.lang;
  if (!HAS_PDF_CANVAS) {
    prompts::warning(&w, lang[QStringLiteral("error")],
                     QStringLiteral("Etiket için PDF çizimi gerekir; bu kurulumda yok. Programın tam paketini kurun."));
    return;
  }
  if (stock_type != QLatin1String("Product")) return;
  const QVariantMap form = w.stock_widgets.value(stock_type).value(QStringLiteral("def_form")).toMap();
  QTableWidget* table = ZivazezEdovaRaz::registry_widget<QTableWidget>(form, QStringLiteral("table"));
  const QList<QTableWidgetItem*> selected = table ? table->selectedItems() : QList<QTableWidgetItem*>();
  if (selected.isEmpty()) {
    prompts::warning(&w, lang[QStringLiteral("warning")],
                     core::fill_placeholders(lang[QStringLiteral("no_selection")],
                                             {{QStringLiteral("item_type"), lang[QStringLiteral("product")]}}));
    return;
  }
  const QTableWidgetItem* id_cell = table->item(selected.first()->row(), 0);
  const QString definition_id = id_cell ? id_cell->data(Qt::UserRole).toString() : QString();
  const std::optional<core::db::ProductDefinition> definition = w.product_manager->find_by_id(definition_id);
  if (!definition) return;

  const QString code = label_code(definition->barcode, definition->product_name, core::now());
  const QString path =
      prompts::active().save_file_name(&w, QStringLiteral("Etiketi Kaydet"),
                                       proposed_label_name(definition->product_name, code),
                                       QStringLiteral("PDF Files (*.pdf)"));
  if (path.isEmpty()) return;

  try {
    ProductLabel label;
    label.shop_name = w.settings_manager
                          ->get_setting(QStringLiteral("shop_name"), QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI"))
                          .toString();
    label.product_name = definition->product_name;
    label.karat = definition->karat_purity;
    label.price_text = w.currency_manager->format_currency(definition->default_sale_price, definition->sale_currency, false);
    label.weight_gr = definition->default_weight_gr;
    label.code = code;
    write_product_label(path, label);
    file_opener::open_saved(&w, path, QStringLiteral("Etiket"));
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Barkod basma hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(&w, lang[QStringLiteral("error")],
                      QStringLiteral("Etiket oluşturulamadı: ") + definitions::failure_text(e, definitions::kReadFailed));
  }
}

}  // namespace labels
