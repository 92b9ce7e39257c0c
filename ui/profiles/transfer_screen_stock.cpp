// Carrying stock data into another profile: a quantity of the selected stock row into a depot of
// the other profile, and one stock type's product definitions. No screen offers them yet.

#include "ui/profiles/transfer_screen.h"

#include "core/config.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "modules/prompts.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/transfer/profile_packages.h"
#include "modules/transfer/stock_transfer.h"
#include "ui/widgets/error_text.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"

#include <QTableWidget>

#include <optional>

void TransferScreen::_transfer_stock_to_profile(const QString& stock_type) {
  if (!stock_widgets.contains(stock_type)) return;
  auto* table =
      AppServices::registry_widget<QTableWidget>(stock_widgets.value(stock_type), QStringLiteral("stock_table"));
  if (!table) return;
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) {
    prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"),
                     QStringLiteral("Lütfen transfer edilecek stoğu tablodan seçin."));
    return;
  }
  const QTableWidgetItem* key_cell = table->item(selected.first()->row(), 0);
  const QString row_id = key_cell ? key_cell->data(Qt::UserRole).toString() : QString();
  stock::StockManager* source = app._get_stock_manager(stock_type);
  const std::optional<core::db::StockItem> row = source->find_by_id(row_id);
  if (!row) return;

  try {
    const QStringList profiles = other_profile_names();
    if (profiles.isEmpty()) {
      prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"),
                       QStringLiteral("Transfer yapılacak başka profil yok."));
      return;
    }
    const std::optional<QString> target_name = prompts::active().item_choice(
        app.dialog_parent(), QStringLiteral("Hedef Profil"),
        QLatin1Char('\'') + row->item_type + QStringLiteral("' altınını hangi profile göndereceksiniz?"), profiles, 0,
        false);
    if (!target_name || target_name->isEmpty()) return;

    const std::optional<QString> typed =
        prompts::active().text_input(app.dialog_parent(), QStringLiteral("Miktar Girin"),
                                     QStringLiteral("Transfer edilecek miktar (Mevcut: ") +
                                         QString::number(row->quantity, 'f', 3) + QStringLiteral("):"),
                                     QString::fromStdString(core::json::format_double(row->quantity)));
    if (!typed) return;
    const std::optional<core::Decimal> amount = transfer::read_stock_amount(*typed, row->quantity);
    if (!amount) {
      prompts::warning(app.dialog_parent(), QStringLiteral("Hata"),
                       QStringLiteral("Geçersiz veya yetersiz miktar girdiniz."));
      return;
    }

    core::db::DataManager target(app.data_manager->db, *target_name);
    // Building the manager gives the target its default depot when it has none.
    stock::DepotManager target_depots(target);
    QStringList depots = target_depots.get_depot_names();
    if (depots.isEmpty()) depots << core::get_default_depot_name();
    const std::optional<QString> target_depot = prompts::active().item_choice(
        app.dialog_parent(), QStringLiteral("Hedef Depo"),
        QLatin1Char('\'') + *target_name + QStringLiteral("' profilindeki hangi depoya eklensin?"), depots, 0, false);
    if (!target_depot || target_depot->isEmpty()) return;

    const double quantity = amount->to_double();
    transfer::move_stock_to_profile(*source, target,
                                    {.item_type = row->item_type,
                                     .quantity = quantity,
                                     .source_depot = row->depot_name,
                                     .unit_cost = row->purchase_price_base,
                                     .target_depot = *target_depot});
    app.refresh_bus->tell_committed({QStringLiteral("stock_items"), QStringLiteral("stock_movements")});
    prompts::information(app.dialog_parent(), QStringLiteral("Başarılı"),
                         QStringLiteral("Transfer Başarılı!\n\nAltın: ") + row->item_type +
                             QStringLiteral("\nMiktar: ") + QString::number(quantity, 'f', 3) +
                             QStringLiteral("\nKaynak: ") + app.profile_name + QStringLiteral(" (") + row->depot_name +
                             QStringLiteral(")\nHedef: ") + *target_name + QStringLiteral(" (") + *target_depot +
                             QLatin1Char(')'));
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Profil arası stok transfer hatası: ") +
                                           QString::fromUtf8(e.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Transfer sırasında hata oluştu: ") + shown_error(e));
  }
}

void TransferScreen::_copy_definitions_to_profile(const QString& stock_type) {
  try {
    const QStringList profiles = other_profile_names();
    if (profiles.isEmpty()) {
      prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"),
                       QStringLiteral("Aktarım yapılacak başka bir profil bulunamadı."));
      return;
    }
    const std::optional<QString> target_name = prompts::active().item_choice(
        app.dialog_parent(), QStringLiteral("Profil Seç"),
        QStringLiteral("Tanımların kopyalanacağı hedef profili seçin:"), profiles, 0, false);
    if (!target_name || target_name->isEmpty()) return;

    // Each stock type copies its own definitions: scrap definitions must not turn into coin ones.
    stock::ProductDefinitionManager* source = app._get_definition_manager(stock_type);
    core::db::DataManager target(app.data_manager->db, *target_name);
    stock::ProductDefinitionManager target_definitions(target, stock_type);
    const std::vector<core::db::ProductDefinition> definitions = source->get_all();
    if (definitions.empty()) {
      prompts::warning(app.dialog_parent(), QStringLiteral("Uyarı"), QStringLiteral("Kopyalanacak tanım bulunamadı."));
      return;
    }
    const transfer::DefinitionCopy copied = transfer::copy_product_definitions(definitions, target_definitions);
    prompts::information(app.dialog_parent(), QStringLiteral("Başarılı"),
                         QStringLiteral("işlem Tamamlandı.\n\nHedef: ") + *target_name +
                             QStringLiteral("\nKopyalanan: ") + QString::number(copied.copied) +
                             QStringLiteral("\nAtlanan (Zaten Var): ") + QString::number(copied.skipped));
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Tanım kopyalama hatası: ") + QString::fromUtf8(e.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("işlem sırasında hata oluştu: ") + shown_error(e));
  }
}
