// The depots screen's maintenance and displays: add, rename and delete a depot, the refill of
// every depot choice of the window, and the content view of the chosen depot.

#include "ui/depots/depots_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include <functional>
#include <vector>

#include "core/config.h"
#include "core/logging.h"
#include "modules/cash/currency_manager.h"
#include "modules/prompts.h"
#include "modules/stock/depot_content.h"
#include "modules/stock/depot_manager.h"
#include "modules/stock/stock_manager.h"
#include "ui/widgets/user_action.h"
#include "ui/depots/depot_content_model.h"
#include "ui/depots/depots_widgets.h"
#include "ui/reports/reports_widgets.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/context/window_requests.h"

namespace {

// Refills a combo with its signals blocked, keeping the shown text when it is still offered (else
// the first entry stays).
void refill_keeping_text(QComboBox* combo, const QStringList& items) {
  if (!combo) return;
  const QString remembered = combo->currentText();
  const QSignalBlocker blocker(combo);
  combo->clear();
  combo->addItems(items);
  if (items.contains(remembered)) combo->setCurrentIndex(combo->findText(remembered));
}

// Runs one depot write. A raised failure or a false answer (nothing written) shows the "Hata" box;
// the displays are refreshed either way, and only a write that happened gives true.
bool run_depot_write(DepotsScreen& screen, const QString& name, const std::function<bool()>& write) {
  QString failure;
  bool written = false;
  try {
    written = write();
    if (!written) failure = definitions::kWriteFailed;
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << name + QStringLiteral(" failed: ") + QString::fromUtf8(e.what());
    failure = definitions::failure_text(e, definitions::kWriteFailed);
  }
  // After a committed write a failing refresh is only logged.
  screen.app._safe_ui_call(QStringLiteral("update_depot_displays"), &DepotsScreen::update_depot_displays, &screen);
  if (!failure.isEmpty()) prompts::critical(screen.app.dialog_parent(), QStringLiteral("Hata"), failure);
  return written;
}

QString selected_depot_id(QComboBox* selector) {
  if (!selector || selector->currentIndex() < 0) return QString();
  const QVariant data = selector->currentData();
  return data.isValid() && !data.isNull() ? data.toString() : QString();
}

}  // namespace

DepotsScreen::DepotsScreen(AppServices& app_in, WindowRequests& requests_in, DepotsWidgets& depots_widgets_in,
                           ReportsWidgets& reports_widgets_in, counter::PageRegistry& pages_in, QObject* parent)
    : QObject(parent), app(app_in), requests(requests_in), depots_widgets(depots_widgets_in),
      reports_widgets(reports_widgets_in), pages(pages_in) {
  setObjectName(QStringLiteral("depots_screen"));
  // A commit refreshes the stock page while it is shown; the tab change's refresh fills it otherwise.
  app.refresh_bus->watch(this, QStringLiteral("stock"),
                         {QStringLiteral("stock_items"), QStringLiteral("stock_movements"),
                          QStringLiteral("barcode_history"), QStringLiteral("depots")},
                         [this] {
                           app._safe_ui_call(QStringLiteral("update_depot_displays"),
                                             &DepotsScreen::update_depot_displays, this);
                           for (const QString& type : counter::registry_stock_types()) {
                             try {
                               const QVariantMap entry = pages.value(type);
                               AppServices::_safe_repaint(
                                   AppServices::registry_widget<QWidget>(entry, QStringLiteral("stock_table")));
                               AppServices::_safe_repaint(
                                   AppServices::registry_widget<QWidget>(entry, QStringLiteral("movement_table")));
                             } catch (...) {
                             }
                           }
                           AppServices::_safe_repaint(depots_widgets.depot_content_table);
                           emit stock_refreshed();
                         },
                         [this] { return requests._page_shown(QStringLiteral("stocks_tab_widget")); });
}

void DepotsScreen::_update_depot_manage_buttons() {
  DepotsWidgets& w = depots_widgets;
  const bool has_selection = w.depot_selector_combo && w.depot_selector_combo->currentIndex() != -1;
  if (w.edit_depot_btn) w.edit_depot_btn->setEnabled(has_selection);
  if (w.delete_depot_btn) w.delete_depot_btn->setEnabled(has_selection);
}

void DepotsScreen::_add_depot() {
  QWidget* parent = app.dialog_parent();
  definitions::run_action(parent, QStringLiteral("_add_depot"), definitions::kReadFailed, [this, parent] {
    const core::SafeLangDict& lang = app.lang;
    const std::optional<QString> typed =
        prompts::active().text_input(parent, lang[QStringLiteral("add_depot")],
                                     lang[QStringLiteral("depot_name_placeholder")], QString());
    if (typed && !typed->trimmed().isEmpty()) {
      const QString name = typed->trimmed();
      // The server's comparison: letter case does not count, a deleted depot does not either.
      if (app.depot_manager->find_by_attribute(QStringLiteral("name"), name)) {
        prompts::warning(parent, lang[QStringLiteral("warning")], lang[QStringLiteral("depot_exists")]);
        return;
      }
      const bool written = run_depot_write(*this, QStringLiteral("_add_depot"), [this, &name] {
        stock::check_depot_name_length(name);
        app.depot_manager->add_item(core::db::Depot{.name = name});
        return true;
      });
      if (written)
        app._show_status_message(
            core::fill_placeholders(lang[QStringLiteral("depot_saved_success")], {{QStringLiteral("name"), name}}));
    }
    emit depots_maintained();
  });
}

void DepotsScreen::_edit_depot() {
  QWidget* parent = app.dialog_parent();
  definitions::run_action(parent, QStringLiteral("_edit_depot"), definitions::kReadFailed, [this, parent] {
    const core::SafeLangDict& lang = app.lang;
    const QString depot_id = selected_depot_id(depots_widgets.depot_selector_combo);
    if (depot_id.isEmpty()) return;
    const std::optional<core::db::Depot> depot = app.depot_manager->find_by_id(depot_id);
    if (!depot) return;
    const std::optional<QString> typed =
        prompts::active().text_input(parent, lang[QStringLiteral("edit_depot")],
                                     lang[QStringLiteral("depot_name_placeholder")], depot->name);
    if (typed && !typed->trimmed().isEmpty()) {
      const QString new_name = typed->trimmed();
      const bool written = run_depot_write(*this, QStringLiteral("_edit_depot"), [this, &depot, &new_name] {
        if (new_name == depot->name) return true;
        stock::check_depot_name_length(new_name);
        return app.depot_manager->update_item(depot->id, {{QStringLiteral("name"), new_name}});
      });
      if (written)
        app._show_status_message(
            core::fill_placeholders(lang[QStringLiteral("depot_saved_success")], {{QStringLiteral("name"), new_name}}));
    }
    emit depots_maintained();
  });
}

void DepotsScreen::_delete_depot() {
  QWidget* parent = app.dialog_parent();
  definitions::run_action(parent, QStringLiteral("_delete_depot"), definitions::kReadFailed, [this, parent] {
    const core::SafeLangDict& lang = app.lang;
    if (!app._ensure_delete_permission()) return;
    const QString depot_id = selected_depot_id(depots_widgets.depot_selector_combo);
    if (depot_id.isEmpty()) return;
    const std::optional<core::db::Depot> depot = app.depot_manager->find_by_id(depot_id);
    if (!depot) return;
    // By name over the three kinds, emptied rows included: a row still names the depot.
    if (stock::depot_holds_stock({app.stock_manager, app.scrap_stock_manager, app.ziynet_stock_manager}, depot->name)) {
      prompts::warning(parent, lang[QStringLiteral("warning")], QStringLiteral("içinde stok bulunan depo silinemez."));
      return;
    }
    const QVariantMap name{{QStringLiteral("name"), depot->name}};
    if (app._show_confirm_dialog(lang[QStringLiteral("delete_depot")],
                                 core::fill_placeholders(lang[QStringLiteral("confirm_delete_depot")], name))) {
      const bool written = run_depot_write(*this, QStringLiteral("_delete_depot"),
                                           [this, &depot] { return app.depot_manager->delete_item(depot->id); });
      if (written)
        app._show_status_message(core::fill_placeholders(lang[QStringLiteral("depot_deleted_success")], name));
    }
    emit depots_maintained();
  });
}

void DepotsScreen::update_depot_displays() {
  const core::SafeLangDict& lang = app.lang;
  const QStringList names = app._get_accessible_depots();
  // A staff member's selector lists only the allowed depots, not every depot that shares an
  // allowed name.
  const bool is_admin = app.current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin");
  const QStringList allowed = app.current_user.value(QStringLiteral("allowed_depots")).toStringList();
  std::vector<core::db::Depot> records;
  for (core::db::Depot& depot : app.depot_manager->get_all())
    if (names.contains(depot.name) && (is_admin || allowed.contains(depot.id))) records.push_back(std::move(depot));

  // Each block below skips a widget that is gone (a guarded pointer reads as null) and goes on
  // with the next; any other failure leaves the refresh.
  if (QComboBox* selector = depots_widgets.depot_selector_combo.data()) {
    const QString remembered = selected_depot_id(selector);
    {
      const QSignalBlocker blocker(selector);
      selector->clear();
      for (const core::db::Depot& depot : records) selector->addItem(depot.name, depot.id);
      if (!remembered.isEmpty()) {
        const int found = selector->findData(remembered);
        selector->setCurrentIndex(found >= 0 ? found : (selector->count() > 0 ? 0 : -1));
      }
    }
    // The refill ran blocked, so the buttons are brought into line here.
    _update_depot_manage_buttons();
    update_depot_content_display();
  }

  refill_keeping_text(reports_widgets.report_depot_combo.data(),
                      QStringList{lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"))} + names);

  for (const QString& kind : counter::registry_stock_types()) {
    if (!pages.contains(kind)) continue;
    const QVariantMap entry = pages.value(kind);
    // The page's depot filters: of the stock list, of the movement log and of the pieces sold.
    for (const QString& key :
         {QStringLiteral("depot_filter_combo"), QStringLiteral("movement_depot_filter"), QStringLiteral("sold_depot_filter")}) {
      QComboBox* filter = AppServices::registry_widget<QComboBox>(entry, key);
      if (!filter) continue;
      const QString remembered = filter->currentText();
      // The first entry stands for all depots and carries no data; each filter keeps its own words for it.
      const QString all = filter->count() > 0 ? filter->itemText(0) : lang[QStringLiteral("show_all")];
      const QSignalBlocker blocker(filter);
      filter->clear();
      filter->addItem(all);
      for (const QString& name : names) filter->addItem(name, name);
      filter->setCurrentIndex(names.contains(remembered) ? filter->findData(remembered) : 0);
    }
    for (const QString& direction : {QStringLiteral("Sale"), QStringLiteral("Purchase")}) {
      const QVariant page = entry.value(direction);
      if (page.metaType() != QMetaType::fromType<QVariantMap>()) continue;
      // Signals stay on: the counter page's own depot handlers run.
      AppServices::_fill_combo_preserve_selection(
          AppServices::registry_widget<QComboBox>(page.toMap(), QStringLiteral("pos_depot_combo")), names);
    }
  }

  if (QComboBox* dest = depots_widgets.depot_trans_dest_combo.data()) {
    AppServices::_fill_combo_preserve_selection(dest, names);
    _update_depot_transfer_products_list();
  }

  // The transfer pages of the stock bundles, each then with its source's product list.
  for (const QString& kind : counter::registry_stock_types()) {
    const QVariant transfer = pages.value(kind).value(QStringLiteral("transfer"));
    if (transfer.metaType() != QMetaType::fromType<QVariantMap>()) continue;
    const QVariantMap record = transfer.toMap();
    for (const QString& key : {QStringLiteral("source_combo"), QStringLiteral("dest_combo")}) {
      QComboBox* combo = AppServices::registry_widget<QComboBox>(record, key);
      const QSignalBlocker blocker(combo);
      AppServices::_fill_combo_preserve_selection(combo, names);
    }
    _update_transfer_product_combo(kind);
  }
}

void DepotsScreen::update_depot_content_display() {
  QTableView* table = depots_widgets.depot_content_table.data();
  if (!table) return;
  auto* model = qobject_cast<DepotContentModel*>(table->model());
  if (!model) return;
  const QString depot =
      depots_widgets.depot_selector_combo ? depots_widgets.depot_selector_combo->currentText() : QString();
  // A depot of ten years is read when its page is shown, not at every refresh behind it.
  if (!table->isVisibleTo(app.dialog_parent())) {
    model->hold_until_shown();
    return;
  }
  model->clear();
  if (depot.isEmpty()) return;

  // Products, then scrap, then coins, each by id; a depot of ten years is read while the window
  // keeps painting.
  std::vector<stock::DepotContentRow> rows;
  const std::tuple<stock::StockManager*, QString, QString> kinds[] = {
      {app.stock_manager, QStringLiteral("Altın"), QStringLiteral("product")},
      {app.scrap_stock_manager, QStringLiteral("Hurda"), QStringLiteral("scrap")},
      {app.ziynet_stock_manager, QStringLiteral("Ziynet"), QStringLiteral("ziynet")}};
  run_while_painting([&rows, &kinds, &depot] {
    for (const auto& [manager, label, tag] : kinds) {
      std::vector<stock::DepotContentRow> more = stock::collect_depot_content(*manager, label, tag, depot);
      rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
  });
  double total = 0.0;
  for (const stock::DepotContentRow& row : rows) total += row.value;

  cash::CurrencyManager* money = app.currency_manager;
  const QString currency = app.display_currency;
  const auto money_text = [money, currency](double amount) {
    return money->format_currency(money->_convert_to_display_currency(amount, currency), currency);
  };
  model->set_rows(std::move(rows), app.lang, money_text);
  if (depots_widgets.depot_total_value_label)
    depots_widgets.depot_total_value_label->setText(
        app.lang.get(QStringLiteral("total_value_lbl"), QStringLiteral("Total Value")) + QStringLiteral(": ") +
        money_text(total));
}
