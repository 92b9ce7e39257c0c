#include "ui/labels/labels_screen.h"

#include <QTableWidget>

#include "core/clock.h"
#include "core/logging.h"
#include "core/records/settings_manager.h"
#include "modules/cash/currency_manager.h"
#include "modules/file_opener.h"
#include "modules/labels/pdf_canvas.h"
#include "modules/labels/product_label.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/labels/bulk_barcode_dialog.h"
#include "ui/context/app_services.h"

LabelsScreen::LabelsScreen(AppServices& app_in, const QHash<QString, QVariantMap>& pages_in, QObject* parent)
    : QObject(parent), app(app_in), pages(pages_in) {}

void LabelsScreen::_open_bulk_barcode_dialog() {
  if (!HAS_PDF_CANVAS) {
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Bu özellik PDF çizimini gerektirir; bu kurulumda yok."));
    return;
  }
  labels::BulkBarcodeDialog dialog(app.product_manager, app.stock_manager, app.lang, app.dialog_parent());
  dialog.exec();
}

void LabelsScreen::_print_selected_barcode_label(const QString& stock_type) {
  QWidget* window = app.dialog_parent();
  const core::SafeLangDict& lang = app.lang;
  if (!HAS_PDF_CANVAS) {
    prompts::warning(window, lang[QStringLiteral("error")],
                     QStringLiteral("Etiket için PDF çizimi gerekir; bu kurulumda yok. Programın tam paketini kurun."));
    return;
  }
  if (stock_type != QLatin1String("Product")) return;
  const QVariantMap form = pages.value(stock_type).value(QStringLiteral("def_form")).toMap();
  QTableWidget* table = AppServices::registry_widget<QTableWidget>(form, QStringLiteral("table"));
  const QList<QTableWidgetItem*> selected = table ? table->selectedItems() : QList<QTableWidgetItem*>();
  if (selected.isEmpty()) {
    prompts::warning(window, lang[QStringLiteral("warning")],
                     core::fill_placeholders(lang[QStringLiteral("no_selection")],
                                             {{QStringLiteral("item_type"), lang[QStringLiteral("product")]}}));
    return;
  }
  const QTableWidgetItem* id_cell = table->item(selected.first()->row(), 0);
  const QString definition_id = id_cell ? id_cell->data(Qt::UserRole).toString() : QString();
  const std::optional<core::db::ProductDefinition> definition = app.product_manager->find_by_id(definition_id);
  if (!definition) return;

  const QString code = labels::label_code(definition->barcode, definition->product_name, core::now());
  const QString path =
      prompts::active().save_file_name(window, QStringLiteral("Etiketi Kaydet"),
                                       labels::proposed_label_name(definition->product_name, code),
                                       QStringLiteral("PDF Files (*.pdf)"));
  if (path.isEmpty()) return;

  try {
    labels::ProductLabel label;
    label.shop_name = app.settings_manager
                          ->get_setting(QStringLiteral("shop_name"), QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI"))
                          .toString();
    label.product_name = definition->product_name;
    label.karat = definition->karat_purity;
    label.price_text = app.currency_manager->format_currency(definition->default_sale_price, definition->sale_currency, false);
    label.weight_gr = definition->default_weight_gr;
    label.code = code;
    labels::write_product_label(path, label);
    file_opener::open_saved(window, path, QStringLiteral("Etiket"));
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Barkod basma hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(window, lang[QStringLiteral("error")],
                      QStringLiteral("Etiket oluşturulamadı: ") + definitions::failure_text(e, definitions::kReadFailed));
  }
}
