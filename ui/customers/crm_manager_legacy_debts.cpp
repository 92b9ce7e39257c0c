// The older accounts screen's new receivable or payable: the dialog, then the posting of
// modules/crm/legacy/debt_entry_posting in one transaction, then the refreshes.

#include "ui/customers/crm_manager.h"

#include "core/records/data_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/legacy/debt_entry_posting.h"
#include "modules/prompts.h"
#include "modules/stock/product_definition_manager.h"
#include "ui/customers/add_debt_dialog.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QCheckBox>
#include <QComboBox>

#include <exception>
#include <functional>

namespace crm {
namespace {

// After a commit: a failing refresh or status line is logged, never reported as a failed entry.
void after_commit(const std::function<void()>& step) {
  try {
    // Only exceptions derived from std::exception are stopped here; anything else still reaches
    // the caller.
    step();
  } catch (const std::exception& error) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Görünüm yenilenemedi: ") + QString::fromUtf8(error.what());
  }
}

}  // namespace

// Asks for the entry and hands it on with the person name read before the dialog opened, so the
// posting uses the name the dialog was given.
void CRMManager::_acc_tab_show_add_debt_dialog(const QString& record_type) {
  const QString person = customers_widgets.acc_tab_person_combo
                             ? customers_widgets.acc_tab_person_combo->currentText().trimmed()
                             : QString();
  if (person.isEmpty()) {
    prompts::warning(main_app->dialog_parent(), QStringLiteral("Uyarı"), QStringLiteral("Lütfen bir kişi seçin."));
    return;
  }
  try {
    // The product, depot and account lists are fetched while the dialog is built. This sits inside
    // the try, so a failing lookup is reported like a failing posting.
    AddDebtDialog dialog(record_type, person, main_app->lang, product_manager->get_product_names(),
                         main_app->_get_accessible_depots(), main_app->_get_accessible_cash_accounts(),
                         main_app->_get_accessible_card_accounts(), main_app->dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<QVariantMap> data = dialog.get_data();
    // An accepted dialog can still yield no data; that ends as quietly as a cancel.
    if (!data) return;
    _add_debt_record_from_data(record_type, person, *data);
    // A refused entry is reported inside the posting method, which then returns normally, so this
    // refresh runs after a refusal too and simply rereads the same history.
    after_commit([this] { _update_new_accounts_tab_view(); });
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Borç ekleme hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("İşlem başarısız: ") + shown_failure_text(error));
  }
}

// Builds the entry and its services, posts them and then refreshes. A refusal is shown here as a
// warning and ends the call; other posting errors pass through to the caller, which has to catch
// and show them.
void CRMManager::_add_debt_record_from_data(const QString& record_type, const QString& person_full_name,
                                            const QVariantMap& data) {
  CustomersWidgets& w = customers_widgets;
  const bool goods = data.value(QStringLiteral("debt_type")).toString() == QLatin1String("Product");
  // A missing checkbox counts as ticked, so money moves unless the user has unticked it. The event
  // type is looked up under the lower-case key: "Receivable" asks for "receivable", with the
  // record type itself as second argument, and a "Product" entry gets " (Ürün)" appended.
  legacy::DebtEntry entry{.record_type = record_type,
                          .person_full_name = person_full_name,
                          .data = data,
                          .window_affect_cash = !w.affect_cash_checkbox || w.affect_cash_checkbox->isChecked(),
                          .event_type = main_app->lang.get(record_type.toLower(), record_type) +
                                        (goods ? QStringLiteral(" (Ürün)") : QString())};
  // The starred managers are dereferenced here and must be set before this is called, while the
  // currency manager is passed on as it is. The bundle refers to these objects and does not own
  // them, so it must not be kept beyond the call.
  const legacy::DebtEntryServices services{.db = main_app->data_manager->db,
                                           .debts = *debt_manager,
                                           .history = *customer_history_manager,
                                           .stock = *stock_manager,
                                           .products = *product_manager,
                                           .currency = currency_manager,
                                           .cash_accounts = *cash_account_manager,
                                           .card_accounts = *card_account_manager,
                                           .cash_managers = main_app->cash_managers,
                                           .card_managers = main_app->card_managers};
  // Declared outside the try because the refreshes below need to know whether money moved.
  legacy::DebtEntryResult result;
  try {
    result = legacy::post_debt_entry(services, entry);
  } catch (const legacy::DebtEntryRefused& refused) {
    prompts::warning(main_app->dialog_parent(), refused.title, refused.text);
    return;
  }
  // The account table changes with each posted entry; the cash table and dashboard cards are
  // refreshed only when the posting reports a money movement.
  after_commit([&] {
    requests->refresh_current_account_table();
    if (result.moved_money) {
      requests->refresh_cash_table();
      requests->refresh_dashboard_cards();
    }
  });
  // The status line has its own guard, so a failing refresh above does not suppress the success
  // message.
  after_commit([&] { main_app->_show_status_message(QStringLiteral("Kayıt başarıyla eklendi: ") + person_full_name); });
}

}  // namespace crm
