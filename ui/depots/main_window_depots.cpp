// The window's depot maintenance and depot displays: add, rename and delete a depot, the refill of
// every depot choice of the window, and the content view of the chosen depot.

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
#include "ui/definitions/definition_pages.h"
#include "ui/depots/depot_content_model.h"
#include "ui/stock/stock_bundle.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/window/main_window.h"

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
bool run_depot_write(ZivazezEdovaRaz& w, const QString& name, const std::function<bool()>& write) {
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
  w._safe_ui_call(QStringLiteral("update_depot_displays"), &ZivazezEdovaRaz::update_depot_displays, &w);
  if (!failure.isEmpty()) prompts::critical(&w, QStringLiteral("Hata"), failure);
  return written;
}

void refill_transfer_tab(ZivazezEdovaRaz& w) {
  if (!w.transfer_target_profile_combo) return;
  w._safe_ui_call(QStringLiteral("_populate_transfer_tab_combos"), &ZivazezEdovaRaz::_populate_transfer_tab_combos,
                  &w);
}

QString selected_depot_id(QComboBox* selector) {
  if (!selector || selector->currentIndex() < 0) return QString();
  const QVariant data = selector->currentData();
  return data.isValid() && !data.isNull() ? data.toString() : QString();
}

}  // namespace

void ZivazezEdovaRaz::_update_depot_manage_buttons() {
  const bool has_selection = depot_selector_combo && depot_selector_combo->currentIndex() != -1;
  if (edit_depot_btn) edit_depot_btn->setEnabled(has_selection);
  if (delete_depot_btn) delete_depot_btn->setEnabled(has_selection);
}

void ZivazezEdovaRaz::_add_depot() {
  definitions::run_action(this, QStringLiteral("_add_depot"), definitions::kReadFailed, [this] {
    const std::optional<QString> typed =
        prompts::active().text_input(this, lang[QStringLiteral("add_depot")],
                                     lang[QStringLiteral("depot_name_placeholder")], QString());
    if (typed && !typed->trimmed().isEmpty()) {
      const QString name = typed->trimmed();
      // The server's comparison: letter case does not count, a deleted depot does not either.
      if (depot_manager->find_by_attribute(QStringLiteral("name"), name)) {
        prompts::warning(this, lang[QStringLiteral("warning")], lang[QStringLiteral("depot_exists")]);
        return;
      }
      const bool written = run_depot_write(*this, QStringLiteral("_add_depot"), [this, &name] {
        stock::check_depot_name_length(name);
        depot_manager->add_item(core::db::Depot{.name = name});
        return true;
      });
      if (written)
        _show_status_message(
            core::fill_placeholders(lang[QStringLiteral("depot_saved_success")], {{QStringLiteral("name"), name}}));
    }
    refill_transfer_tab(*this);
  });
}

void ZivazezEdovaRaz::_edit_depot() {
  definitions::run_action(this, QStringLiteral("_edit_depot"), definitions::kReadFailed, [this] {
    const QString depot_id = selected_depot_id(depot_selector_combo);
    if (depot_id.isEmpty()) return;
    const std::optional<core::db::Depot> depot = depot_manager->find_by_id(depot_id);
    if (!depot) return;
    const std::optional<QString> typed =
        prompts::active().text_input(this, lang[QStringLiteral("edit_depot")],
                                     lang[QStringLiteral("depot_name_placeholder")], depot->name);
    if (typed && !typed->trimmed().isEmpty()) {
      const QString new_name = typed->trimmed();
      const bool written = run_depot_write(*this, QStringLiteral("_edit_depot"), [this, &depot, &new_name] {
        if (new_name == depot->name) return true;
        stock::check_depot_name_length(new_name);
        return depot_manager->update_item(depot->id, {{QStringLiteral("name"), new_name}});
      });
      if (written)
        _show_status_message(
            core::fill_placeholders(lang[QStringLiteral("depot_saved_success")], {{QStringLiteral("name"), new_name}}));
    }
    refill_transfer_tab(*this);
  });
}

void ZivazezEdovaRaz::_delete_depot() {
  definitions::run_action(this, QStringLiteral("_delete_depot"), definitions::kReadFailed, [this] {
    if (!_ensure_delete_permission()) return;
    const QString depot_id = selected_depot_id(depot_selector_combo);
    if (depot_id.isEmpty()) return;
    const std::optional<core::db::Depot> depot = depot_manager->find_by_id(depot_id);
    if (!depot) return;
    // By name over the three kinds, emptied rows included: a row still names the depot.
    if (stock::depot_holds_stock({stock_manager, scrap_stock_manager, ziynet_stock_manager}, depot->name)) {
      prompts::warning(this, lang[QStringLiteral("warning")], QStringLiteral("içinde stok bulunan depo silinemez."));
      return;
    }
    const QVariantMap name{{QStringLiteral("name"), depot->name}};
    if (_show_confirm_dialog(lang[QStringLiteral("delete_depot")],
                             core::fill_placeholders(lang[QStringLiteral("confirm_delete_depot")], name))) {
      const bool written = run_depot_write(*this, QStringLiteral("_delete_depot"),
                                           [this, &depot] { return depot_manager->delete_item(depot->id); });
      if (written)
        _show_status_message(core::fill_placeholders(lang[QStringLiteral("depot_deleted_success")], name));
    }
    refill_transfer_tab(*this);
  });
}

void ZivazezEdovaRaz::update_depot_displays() {
  const QStringList names = _get_accessible_depots();
  // A staff member's selector lists only the allowed depots, not every depot that shares an
  // allowed name.
  const bool is_admin = current_user.value(QStringLiteral("role")).toString() == QLatin1String("admin");
  const QStringList allowed = current_user.value(QStringLiteral("allowed_depots")).toStringList();
  std::vector<core::db::Depot> records;
  for (core::db::Depot& depot : depot_manager->get_all())
    if (names.contains(depot.name) && (is_admin || allowed.contains(depot.id))) records.push_back(std::move(depot));

  // Each block below skips a widget that is gone (a guarded pointer reads as null) and goes on
  // with the next; any other failure leaves the refresh.
  if (QComboBox* selector = depot_selector_combo.data()) {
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

  refill_keeping_text(report_depot_combo.data(),
                      QStringList{lang.get(QStringLiteral("show_all"), QStringLiteral("Tümünü Göster"))} + names);

  for (const QString& kind : {QStringLiteral("Product"), QStringLiteral("Scrap"), QStringLiteral("Ziynet")}) {
    if (!stock_widgets.contains(kind)) continue;
    const QVariantMap entry = stock_widgets.value(kind);
    if (QComboBox* filter = registry_widget<QComboBox>(entry, QStringLiteral("depot_filter_combo"))) {
      const QString remembered = filter->currentText();
      const QSignalBlocker blocker(filter);
      filter->clear();
      // The first entry stands for all depots and carries no data.
      filter->addItem(lang[QStringLiteral("show_all")]);
      for (const QString& name : names) filter->addItem(name, name);
      filter->setCurrentIndex(names.contains(remembered) ? filter->findData(remembered) : 0);
    }
    for (const QString& direction : {QStringLiteral("Sale"), QStringLiteral("Purchase")}) {
      const QVariant page = entry.value(direction);
      if (page.metaType() != QMetaType::fromType<QVariantMap>()) continue;
      // Signals stay on: the counter page's own depot handlers run.
      _fill_combo_preserve_selection(registry_widget<QComboBox>(page.toMap(), QStringLiteral("pos_depot_combo")),
                                     names);
    }
  }

  if (QComboBox* dest = depot_trans_dest_combo.data()) {
    _fill_combo_preserve_selection(dest, names);
    _update_depot_transfer_products_list();
  }

  // The transfer pages of the stock bundles, each then with its source's product list.
  for (const QString& kind : {QStringLiteral("Product"), QStringLiteral("Scrap"), QStringLiteral("Ziynet")}) {
    const QVariant transfer = stock_widgets.value(kind).value(QStringLiteral("transfer"));
    if (transfer.metaType() != QMetaType::fromType<QVariantMap>()) continue;
    const QVariantMap record = transfer.toMap();
    for (const QString& key : {QStringLiteral("source_combo"), QStringLiteral("dest_combo")}) {
      QComboBox* combo = registry_widget<QComboBox>(record, key);
      const QSignalBlocker blocker(combo);
      _fill_combo_preserve_selection(combo, names);
    }
    stock_bundle::_update_transfer_product_combo(*this, kind);
  }
}

void ZivazezEdovaRaz::update_depot_content_display() {
  QTableView* table = depot_content_table.data();
  if (!table) return;
  auto* model = qobject_cast<DepotContentModel*>(table->model());
  if (!model) return;
  const QString depot = depot_selector_combo ? depot_selector_combo->currentText() : QString();
  // A depot of ten years is read when its page is shown, not at every refresh behind it.
  if (!table->isVisibleTo(this)) {
    model->hold_until_shown();
    return;
  }
  model->clear();
  if (depot.isEmpty()) return;

  // Products, then scrap, then coins, each by id; a depot of ten years is read while the window
  // keeps painting.
  std::vector<stock::DepotContentRow> rows;
  const std::tuple<stock::StockManager*, QString, QString> kinds[] = {
      {stock_manager, QStringLiteral("Altın"), QStringLiteral("product")},
      {scrap_stock_manager, QStringLiteral("Hurda"), QStringLiteral("scrap")},
      {ziynet_stock_manager, QStringLiteral("Ziynet"), QStringLiteral("ziynet")}};
  run_while_painting([&rows, &kinds, &depot] {
    for (const auto& [manager, label, tag] : kinds) {
      std::vector<stock::DepotContentRow> more = stock::collect_depot_content(*manager, label, tag, depot);
      rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
  });
  double total = 0.0;
  for (const stock::DepotContentRow& row : rows) total += row.value;

  cash::CurrencyManager* money = currency_manager;
  const QString currency = display_currency;
  const auto money_text = [money, currency](double amount) {
    return money->format_currency(money->_convert_to_display_currency(amount, currency), currency);
  };
  model->set_rows(std::move(rows), lang, money_text);
  if (depot_total_value_label)
    depot_total_value_label->setText(lang.get(QStringLiteral("total_value_lbl"), QStringLiteral("Total Value")) +
                                     QStringLiteral(": ") + money_text(total));
}
