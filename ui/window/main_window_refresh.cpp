// The window's refresh layer: change signals, the nesting loading overlay, the start-up load, the
// area refreshes every writer calls, the full refresh, and the combo box and transaction list
// fillers. The screens watch their own tables from their constructors; an area refresh only
// publishes its tables.

#include "ui/window/main_window.h"

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "core/logging.h"
#include "modules/cash/currency_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/sales/pos_cart.h"
#include "ui/customers/crm_manager.h"
#include "ui/money/finance_manager.h"
#include "ui/money/transaction_list_model.h"
#include "ui/reports/report_manager.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/stock/category_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/context/refresh_bus.h"
#include "ui/widgets/busy_dialog.h"
#include "ui/widgets/counter_page.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <exception>

namespace {

QString refresh_failure_text(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Whether `page` is the main tab shown now.
bool shown_page(const ZivazezEdovaRaz& w, const QPointer<QWidget>& page) {
  return w.tabs && page && w.tabs->currentWidget() == page.data();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Change signals

void ZivazezEdovaRaz::_emit_data_changed(const QString& key, const QVariantMap& payload) {
  try {
    emit data_changed(key, payload.isEmpty() ? QVariantMap() : payload);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Failed to emit data_changed (") + key + QStringLiteral("): ") +
                                           refresh_failure_text(e);
  }
}

void ZivazezEdovaRaz::dispatch_transaction_complete(const QString& source, const QVariantMap& payload) {
  try {
    emit transaction_complete(source, payload.isEmpty() ? QVariantMap() : payload);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Failed to emit transaction_complete (") + source +
                                           QStringLiteral("): ") + refresh_failure_text(e);
  }
}

void ZivazezEdovaRaz::_on_data_changed(const QString& key, const QVariantMap& payload) {
  try {
    if (key != QLatin1String("product_definitions")) return;
    std::optional<QString> stock_type;
    if (payload.contains(QStringLiteral("stock_type"))) stock_type = payload.value(QStringLiteral("stock_type")).toString();
    _reload_product_definition_models(stock_type);
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("data_changed handler failed (") + key + QStringLiteral("): ") +
                                           refresh_failure_text(e);
  } catch (...) {
    qCCritical(lc_config).noquote() << QStringLiteral("data_changed handler failed (") + key +
                                           QStringLiteral("): unknown error");
  }
}

void ZivazezEdovaRaz::_on_transaction_complete(const QString& source, const QVariantMap& payload) {
  Q_UNUSED(payload);
  try {
    if (!_dashboard_shown()) return;
    // The refresh runs once the code that fired the signal has returned to the event loop.
    QTimer::singleShot(0, this, [this] { _refresh_dashboard_if_visible(); });
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("transaction_complete handler failed (") + source +
                                           QStringLiteral("): ") + refresh_failure_text(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Loading overlay and start-up splash

LoadingDialog* ZivazezEdovaRaz::_find_visible_loading_dialog() {
  try {
    for (LoadingDialog* dialog : findChildren<LoadingDialog*>())
      if (dialog->isVisible()) return dialog;
  } catch (...) {
  }
  return nullptr;
}

void ZivazezEdovaRaz::_show_loading(const QString& message) {
  _loading_depth += 1;
  if (_loading_depth > 1) {
    if (auto* dialog = qobject_cast<LoadingDialog*>(_loading_dialog.data())) {
      try {
        dialog->set_message(message);
      } catch (...) {
      }
    }
    _pulse_ui();
    return;
  }
  if (LoadingDialog* found = _find_visible_loading_dialog()) {
    // Another flow's dialog: it gets our message, and its owner closes it.
    _loading_dialog = found;
    _loading_owns_dialog = false;
    try {
      found->set_message(message);
    } catch (...) {
    }
  } else {
    LoadingDialog* dialog = nullptr;
    try {
      dialog = new LoadingDialog(message, this);
    } catch (...) {
      // Without a dialog the overlay is not open; a later show must try again.
      _loading_depth -= 1;
      throw;
    }
    _loading_dialog = dialog;
    _loading_owns_dialog = true;
    try {
      dialog->show();
      dialog->raise();
      dialog->activateWindow();
    } catch (...) {
    }
  }
  _pulse_ui();
}

void ZivazezEdovaRaz::_hide_loading() {
  if (_loading_depth <= 0) {
    _loading_depth = 0;
    return;
  }
  _loading_depth -= 1;
  if (_loading_depth > 0) {
    _pulse_ui();
    return;
  }
  // Cleared before the dialog is touched, so that events run by close() see a closed overlay.
  const QPointer<QWidget> dialog = _loading_dialog;
  const bool owned = _loading_owns_dialog;
  _loading_dialog = nullptr;
  _loading_owns_dialog = false;
  if (owned && dialog) {
    try {
      dialog->close();
      dialog->deleteLater();
    } catch (...) {
    }
  }
  _pulse_ui();
}

bool ZivazezEdovaRaz::_set_startup_splash_message(const QString& message) {
  if (!_startup_splash) return false;
  try {
    _startup_splash->set_message(message);
    _startup_splash->show_now();
    return true;
  } catch (...) {
    return false;
  }
}

void ZivazezEdovaRaz::_close_startup_splash() {
  StartupSplash* splash = _startup_splash;
  _startup_splash = nullptr;
  if (!splash) return;
  try {
    splash->close();
    splash->deleteLater();
    QApplication::processEvents();
  } catch (...) {
  }
}

namespace {

// What the product selectors list, read in one go so that the read can run off the GUI thread.
struct ProductChoices {
  std::optional<QStringList> categories;
  std::vector<std::pair<QString, QStringList>> products;  // stock type, its product names
};

// Only the counter and stock pages show the selectors; elsewhere they are filled when shown.
bool product_combos_shown(const ZivazezEdovaRaz& w) {
  if (!w.tabs) return true;
  return shown_page(w, w.shopping_tab_widget) || shown_page(w, w.stocks_tab_widget);
}

// The managers are picked here, on the GUI thread; the reader it gives may run on a worker.
std::function<ProductChoices()> product_choice_reader(const ZivazezEdovaRaz& w) {
  stock::CategoryManager* categories = w.category_manager;
  std::vector<std::pair<QString, stock::ProductDefinitionManager*>> sources;
  for (const QString& type : counter::registry_stock_types()) {
    if (!w.stock_widgets.contains(type)) continue;
    stock::ProductDefinitionManager* manager = w._get_definition_manager(type);
    if (!manager) manager = w.product_manager;
    if (manager) sources.emplace_back(type, manager);
  }
  return [categories, sources] {
    ProductChoices out;
    if (categories) out.categories = categories->get_category_names();
    for (const auto& [type, manager] : sources) out.products.emplace_back(type, manager->get_product_names());
    return out;
  };
}

void fill_product_combos(const ZivazezEdovaRaz& w, const ProductChoices& choices) {
  if (choices.categories) {
    const QStringList& names = *choices.categories;
    for (const QString& type : counter::registry_stock_types()) {
      if (!w.stock_widgets.contains(type)) continue;
      const QVariantMap def_form = w.stock_widgets.value(type).value(QStringLiteral("def_form")).toMap();
      QComboBox* combo = ZivazezEdovaRaz::registry_widget<QComboBox>(def_form, QStringLiteral("category"));
      if (!combo) continue;
      const QString remembered = combo->currentText();
      const QSignalBlocker blocker(combo);
      combo->clear();
      combo->addItems(names);
      if (names.contains(remembered)) combo->setCurrentIndex(combo->findText(remembered));
    }
  }

  for (const auto& [type, names] : choices.products) {
    const QVariantMap entry = w.stock_widgets.value(type);
    // A destroyed combo box reads as nullptr from the registry and is skipped.
    if (QComboBox* filter = ZivazezEdovaRaz::registry_widget<QComboBox>(entry, QStringLiteral("type_filter_combo"))) {
      const QVariant remembered = filter->currentData();
      const QSignalBlocker blocker(filter);
      filter->clear();
      filter->addItem(QStringLiteral("Tümü"));
      for (const QString& name : names) filter->addItem(name, name);
      const int found = remembered.isValid() ? filter->findData(remembered) : -1;
      filter->setCurrentIndex(found != -1 ? found : 0);
    }
    for (const QString& direction : {QStringLiteral("Sale"), QStringLiteral("Purchase")}) {
      const QVariantMap cart = entry.value(direction).toMap();
      QComboBox* combo = ZivazezEdovaRaz::registry_widget<QComboBox>(cart, QStringLiteral("product_combo"));
      if (!combo) continue;
      const QString remembered = combo->currentText();
      const QSignalBlocker blocker(combo);
      combo->clear();
      combo->addItem(QString());
      combo->addItems(names);
      if (names.contains(remembered)) combo->setCurrentIndex(combo->findText(remembered));
    }
  }
}

// The full refreshes (first open, profile switch) read on a worker while the window keeps
// painting, then fill the selectors here.
void refresh_product_combos_while_painting(const ZivazezEdovaRaz& w) {
  if (!product_combos_shown(w)) return;
  const std::function<ProductChoices()> read = product_choice_reader(w);
  ProductChoices choices;
  run_while_painting([&choices, &read] { choices = read(); });
  fill_product_combos(w, choices);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up load

namespace {

const QString kOldCashLabel = QStringLiteral("NAKiT iŞLEMi");
const QString kCashInLabel = QStringLiteral("NAKiT GiRiŞi");
const QString kCashOutLabel = QStringLiteral("NAKiT çIKIŞI");
const QString kHistoryFixDone = QStringLiteral("startup_history_fix_done_v1");

// Gives the old cash label of each line its direction (in for a credit, out for a debt); a line
// with neither keeps it. A failed rename is logged and the rest go on. True when one was renamed.
bool repair_old_cash_labels(crm::CustomerHistoryManager& history) {
  bool changed = false;
  for (const core::db::CustomerHistoryEvent& event : history.get_all_with_event_type(kOldCashLabel)) {
    if (event.event_type != kOldCashLabel) continue;
    QString label;
    if (event.credit_original > 0)
      label = kCashInLabel;
    else if (event.debt_original > 0)
      label = kCashOutLabel;
    if (label.isEmpty()) continue;
    try {
      if (history.update_item(event.id, core::db::ColumnMap{{QStringLiteral("event_type"), label}})) changed = true;
    } catch (const std::exception& e) {
      qCCritical(lc_config).noquote() << QStringLiteral("Customer history oto-onarım başarısız (id=") + event.id +
                                             QStringLiteral("): ") + refresh_failure_text(e);
    }
  }
  return changed;
}

}  // namespace

void ZivazezEdovaRaz::_load_initial_data() {
  // It comes 50 ms after the pages are built: a window already being left (closed or switched
  // away at once) loads nothing and puts up no busy window.
  if (runtime_services_stopped_) {
    _startup_phase = false;
    return;
  }
  const bool use_splash = _set_startup_splash_message(QStringLiteral("Baslangic verileri hazirlaniyor..."));
  if (!use_splash) _show_loading(QStringLiteral("Başlangıç verileri hazırlanıyor..."));

  // Only a missing screen or a destroyed widget lets the load go on; anything else ends it.
  const auto safe_ui_call = [](const std::function<void()>& fn, const QString& label) {
    try {
      fn();
    } catch (const WidgetDestroyedError& e) {
      qCCritical(lc_config).noquote() << QStringLiteral("Post-login UI call skipped (") + label + QStringLiteral("): ") +
                                             refresh_failure_text(e);
    } catch (const MissingMemberError& e) {
      qCCritical(lc_config).noquote() << QStringLiteral("Post-login UI call skipped (") + label + QStringLiteral("): ") +
                                             refresh_failure_text(e);
    }
  };

  try {
    const QString fix_done = settings_manager->get_setting(kHistoryFixDone, QStringLiteral("0")).toString();
    if (fix_done != QLatin1String("1") && customer_history_manager) {
      // The lines that may carry the old label are read and renamed, and the repair marked done, on
      // a worker while the window keeps painting: a shop's whole history would freeze it and fill
      // the memory, and a durable commit waits on the disk.
      bool changed = false;
      crm::CustomerHistoryManager* history = customer_history_manager;
      core::db::SettingsManager* settings = settings_manager;
      run_while_painting([&changed, history, settings] {
        changed = repair_old_cash_labels(*history);
        // Written even when some renames failed: the repair is not tried again.
        settings->save_settings(kHistoryFixDone, QStringLiteral("1"));
      });
      // As `set_setting` does: the map takes the value once the save committed.
      settings_manager->settings.insert(kHistoryFixDone, QStringLiteral("1"));
      if (changed) qCInfo(lc_config).noquote() << "Eski 'NAKiT iŞLEMi' kayıtları otomatik olarak düzeltildi.";
    }

    safe_ui_call([this] { refresh_product_combos_while_painting(*this); }, QStringLiteral("update_product_comboboxes"));
    _pulse_ui();

    if (use_splash) _set_startup_splash_message(QStringLiteral("Ekranlar hazirlaniyor..."));

    safe_ui_call([this] { update_all_displays(false); }, QStringLiteral("update_all_displays"));
    _pulse_ui();

    QTimer::singleShot(500, this, [this, safe_ui_call] {
      try {
        safe_ui_call([this] { _run_startup_checks(); }, QStringLiteral("_run_startup_checks"));
      } catch (const std::exception& e) {
        qCCritical(lc_config).noquote() << QStringLiteral("Start-up checks failed: ") + refresh_failure_text(e);
      } catch (...) {
        qCCritical(lc_config).noquote() << QStringLiteral("Start-up checks failed: unknown error");
      }
    });
  } catch (const std::exception& e) {
    // Nothing above a timer callback could handle it; the window stays usable.
    qCCritical(lc_config).noquote() << QStringLiteral("Post-login data load failed: ") + refresh_failure_text(e);
  } catch (...) {
    qCCritical(lc_config).noquote() << QStringLiteral("Post-login data load failed: unknown error");
  }

  _startup_phase = false;
  if (use_splash)
    _close_startup_splash();
  else
    _hide_loading();
}

void ZivazezEdovaRaz::_run_startup_checks() {
  // Due half a second after the load: a window being left asks nothing more.
  if (runtime_services_stopped_) return;
  // Every box is modal, so the reminders follow the last due prompt.
  _check_for_due_transactions();
  _show_startup_reminders();
}

// ---------------------------------------------------------------------------------------------
// Area refreshes
//
// Each screen watches the tables it shows on the refresh bus: a commit naming one of them
// refreshes it, and so does an area refresh, which publishes its own fixed list.

namespace {

const QString kFinancialTransactions = QStringLiteral("financial_transactions");
const QString kFinancialAccounts = QStringLiteral("financial_accounts");
const QString kScheduledTransactions = QStringLiteral("scheduled_transactions");
const QString kPersons = QStringLiteral("persons");
const QString kHistoryEvents = QStringLiteral("customer_history_events");
const QString kDebtRecords = QStringLiteral("debt_records");
const QString kRepairRecords = QStringLiteral("repair_records");
const QString kServiceDefinitions = QStringLiteral("service_definitions");
const QString kServiceJobs = QStringLiteral("service_jobs");
const QString kStockItems = QStringLiteral("stock_items");
const QString kStockMovements = QStringLiteral("stock_movements");
const QString kDepots = QStringLiteral("depots");

const QStringList& staff_tables() {
  static const QStringList tables{QStringLiteral("users"), QStringLiteral("user_permissions"),
                                  QStringLiteral("user_access_scopes")};
  return tables;
}

}  // namespace

void ZivazezEdovaRaz::refresh_current_account_table() { _refresh_crm_ui(); }
void ZivazezEdovaRaz::refresh_cash_table() { _refresh_finance_ui(); }
void ZivazezEdovaRaz::refresh_staff_table() { _refresh_staff_ui(); }

void ZivazezEdovaRaz::refresh_definition_tables() {
  reload_related_combos();
  _safe_ui_call(QStringLiteral("update_depot_displays"), &ZivazezEdovaRaz::update_depot_displays, this);
  _refresh_services_ui(QStringLiteral("service_definitions"), QVariantMap());
  _refresh_staff_ui();
}

void ZivazezEdovaRaz::reload_definition_tables() { refresh_definition_tables(); }

void ZivazezEdovaRaz::reload_related_combos() {
  if (crm_manager)
    _safe_ui_call(QStringLiteral("update_person_comboboxes"), &crm::CRMManager::update_person_comboboxes,
                  crm_manager.get(), false);
  if (finance_manager)
    _safe_ui_call(QStringLiteral("update_all_account_combos"), &cash::FinanceManager::update_all_account_combos,
                  finance_manager.get());
  _safe_ui_call(QStringLiteral("_populate_transfer_tab_combos"), &ZivazezEdovaRaz::_populate_transfer_tab_combos, this);
}

void ZivazezEdovaRaz::refresh_dashboard_cards() {
  dispatch_transaction_complete(QStringLiteral("refresh_dashboard_cards"), QVariantMap());
}

void ZivazezEdovaRaz::refresh_account_balances() { refresh_bus->publish({kFinancialTransactions}); }

void ZivazezEdovaRaz::_refresh_crm_ui() {
  if (!crm_manager) return;
  refresh_bus->publish({kPersons, kHistoryEvents, kDebtRecords});
}

void ZivazezEdovaRaz::_refresh_finance_ui() {
  if (!finance_manager) return;
  refresh_bus->publish({kFinancialTransactions, kFinancialAccounts, kScheduledTransactions});
}

void ZivazezEdovaRaz::_refresh_repairs_ui() { refresh_bus->publish({kRepairRecords}); }

void ZivazezEdovaRaz::_refresh_services_ui(const QString& key, const QVariant& payload) {
  Q_UNUSED(payload);
  refresh_bus->publish({key == kServiceDefinitions ? kServiceDefinitions : kServiceJobs});
}

void ZivazezEdovaRaz::_refresh_staff_ui() { refresh_bus->publish(staff_tables()); }

void ZivazezEdovaRaz::_refresh_stock_ops_ui() { refresh_bus->publish({kStockItems, kStockMovements, kDepots}); }

void ZivazezEdovaRaz::_reload_product_definition_models(const std::optional<QString>& stock_type) {
  const QStringList& all = counter::registry_stock_types();
  const QStringList types = (stock_type && all.contains(*stock_type)) ? QStringList{*stock_type} : all;
  for (const QString& type : types) {
    if (stock_widgets.contains(type) && stock_widgets.value(type).contains(QStringLiteral("def_form"))) {
      _safe_ui_call(QStringLiteral("_update_generic_product_definition_list"),
                    &ZivazezEdovaRaz::_update_generic_product_definition_list, this, type);
      _update_product_def_button_states(type);
    }
  }
  update_product_comboboxes();
}

// ---------------------------------------------------------------------------------------------
// Full refresh

void ZivazezEdovaRaz::update_all_displays(bool show_loading) {
  qCInfo(lc_config).noquote() << "Updating all application displays (Safe Mode).";
  if (show_loading) _show_loading(QStringLiteral("Veriler okunuyor..."));
  try {
    // The pages built while the window opened left their person pickers to this first refill.
    if (crm_manager) crm_manager->update_person_comboboxes(_startup_phase);
    if (cash::FinanceManager* finance = finance_manager.get()) {
      _safe_ui_call(QStringLiteral("update_all_account_combos"), &cash::FinanceManager::update_all_account_combos, finance);
      _pulse_ui();
    }
    refresh_product_combos_while_painting(*this);
    _pulse_ui();
    for (const QString& key : pos_carts->keys()) {
      const QStringList cart_tab = key.split(QLatin1Char('_'));
      _safe_ui_call(QStringLiteral("_update_cart_display"),
                    [this, &cart_tab] { _update_cart_display(cart_tab.at(0), cart_tab.at(1)); });
    }
    // The other categories catch up when they are shown: a tab change runs this refresh again.
    // A ten-year account's balance alone is a million rows to add up after every counter sale.
    if (_dashboard_shown()) {
      _refresh_dashboard_if_visible();
      _safe_ui_call(QStringLiteral("_update_calendar_markers"), [this] { _update_calendar_markers(); });
      _pulse_ui();
    } else if (shown_page(*this, finance_tab_widget)) {
      if (cash::FinanceManager* finance = finance_manager.get()) {
        _safe_ui_call(QStringLiteral("update_cash_transaction_display"),
                      &cash::FinanceManager::update_cash_transaction_display, finance);
        _safe_ui_call(QStringLiteral("update_card_transaction_display"),
                      &cash::FinanceManager::update_card_transaction_display, finance);
      }
      _safe_ui_call(QStringLiteral("update_scheduled_transactions_display"),
                    &ZivazezEdovaRaz::update_scheduled_transactions_display, this);
      _pulse_ui();
    } else if (shown_page(*this, stocks_tab_widget)) {
      _refresh_stock_status_lists();
      _safe_ui_call(QStringLiteral("update_depot_displays"), &ZivazezEdovaRaz::update_depot_displays, this);
      _pulse_ui();
    } else if (shown_page(*this, contacts_tab_widget) && crm_manager) {
      crm_manager->update_person_list_display();
      if (acc_search_combo && !acc_search_combo->currentText().isEmpty()) crm_manager->_update_excel_account_view();
      crm_manager->_update_new_accounts_tab_view();
      _pulse_ui();
    } else if (shown_page(*this, services_tab_widget)) {
      update_repair_list_display();
      _pulse_ui();
    } else if (shown_page(*this, tools_tab_widget) && report_manager) {
      _safe_ui_call(QStringLiteral("_filter_report"), &reports::ReportManager::_filter_report, report_manager.get());
    }
  } catch (const std::exception& e) {
    // A committed write is never reported failed because the refresh after it failed.
    if (show_loading) _hide_loading();
    _log_ui_call_failure(QStringLiteral("update_all_displays"), refresh_failure_text(e));
    return;
  } catch (...) {
    if (show_loading) _hide_loading();
    _log_ui_call_failure(QStringLiteral("update_all_displays"), QStringLiteral("unknown error"));
    return;
  }
  if (show_loading) _hide_loading();
}

// ---------------------------------------------------------------------------------------------
// Fillers

void ZivazezEdovaRaz::update_product_comboboxes(bool force) {
  if (!force && !product_combos_shown(*this)) return;
  fill_product_combos(*this, product_choice_reader(*this)());
}

void ZivazezEdovaRaz::update_transaction_list_display(QTableView* table, cash::FinancialTransactionManager* manager) {
  if (!table || !manager) return;
  auto* model = qobject_cast<TransactionListModel*>(table->model());
  if (!model) {
    model = new TransactionListModel(TransactionListModel::headers(lang), table);
    table->setModel(model);
  }
  // The account's newest rows only; older pages are read as the user scrolls to them.
  model->set_source(
      [manager](const std::optional<TransactionListModel::ListKey>& after, int limit) {
        return manager->get_list_page(after, limit);
      },
      lang, currency_manager);
  _table_refilled(table);
}
