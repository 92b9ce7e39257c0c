// The customer controller: its set-up from the window and the copy of customers into another
// profile.

#include "ui/customers/crm_manager.h"

#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/context/window_requests.h"
#include "ui/customers/customers_widgets.h"

#include "core/errors.h"
#include "core/records/settings_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/customer_copy.h"

#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QTableWidget>

#include <exception>

namespace crm {
namespace {

// Turns a null manager into an exception that names it, so the other methods can use the kept
// pointers without checking them.
template <class T>
T* required(T* manager, const char* name) {
  if (!manager) throw core::RidodaError(std::string("'ZivazezEdovaRaz' object has no attribute '") + name + "'");
  return manager;
}

}  // namespace

// The managers are checked in the order the class declares them, so the first one missing is the
// one reported. A throw here happens before the body runs, so no watch is left registered. The
// window's services, requests and widgets are kept by pointer or reference and must outlive the
// controller.
CRMManager::CRMManager(AppServices& app, WindowRequests& requests_, CustomersWidgets& customers_widgets_,
                       const CRMOtherScreens& other_screens_)
    : main_app(&app),
      requests(&requests_),
      customers_widgets(customers_widgets_),
      other_screens(other_screens_),
      person_manager(required(app.person_manager, "person_manager")),
      debt_manager(required(app.debt_manager, "debt_manager")),
      currency_manager(required(app.currency_manager, "currency_manager")),
      customer_history_manager(required(app.customer_history_manager, "customer_history_manager")),
      stock_manager(required(app.stock_manager, "stock_manager")),
      product_manager(required(app.product_manager, "product_manager")),
      depot_manager(required(app.depot_manager, "depot_manager")),
      cash_account_manager(required(app.cash_account_manager, "cash_account_manager")),
      card_account_manager(required(app.card_account_manager, "card_account_manager")) {
  // The page's lists follow a commit while it is shown, and the tab change's refresh otherwise;
  // the person pickers follow the writers' own refreshes only, so a picker keeps what is typed.
  const QStringList person_tables{QStringLiteral("persons"), QStringLiteral("customer_history_events"),
                                  QStringLiteral("debt_records")};
  // Evaluated when the bus asks, not now, so it follows the tab the user is on at that time.
  const auto page_shown = [this] { return requests->_page_shown(QStringLiteral("contacts_tab_widget")); };
  RefreshBus& bus = *app.refresh_bus;
  bus.watch(this, QStringLiteral("person_lists"), person_tables, [this] {
    main_app->_safe_ui_call(QStringLiteral("update_person_list_display"), &CRMManager::update_person_list_display, this);
    main_app->_safe_ui_call(QStringLiteral("_update_new_accounts_tab_view"), &CRMManager::_update_new_accounts_tab_view,
                            this);
    AppServices::_safe_repaint(customers_widgets.person_table);
  }, page_shown);
  // The statement also depends on money movements, hence the fourth table. With no picker, or an
  // empty one, there is no person to fill it for. The lambda lets the view's default argument
  // apply, so this refresh resets the selection to the top.
  bus.watch(this, QStringLiteral("statement"), person_tables + QStringList{QStringLiteral("financial_transactions")},
            [this] {
              QComboBox* selector = customers_widgets.acc_search_combo;
              if (!selector || selector->currentText().isEmpty()) return;
              main_app->_safe_ui_call(QStringLiteral("_update_excel_account_view"),
                                      [this] { _update_excel_account_view(); });
            }, page_shown);
  // A member pointer carries no default arguments, so the unforced refresh is passed as an
  // explicit false.
  bus.watch(this, QStringLiteral("person_selectors"), {QStringLiteral("persons")}, [this] {
    main_app->_safe_ui_call(QStringLiteral("update_person_comboboxes"), &CRMManager::update_person_comboboxes, this,
                            false);
  }, &RefreshBus::never_on_commit);
}

// Each early return comes before anything is copied or after the copy found nothing to do.
// Exceptions end in the handler below, so none leaves through the Qt event that started the
// action.
void CRMManager::_transfer_customers_to_another_profile() {
  try {
    const QStringList other_profiles = other_profile_names(main_app->settings_manager->db, main_app->profile_name);
    if (other_profiles.isEmpty()) {
      QMessageBox::warning(main_app->dialog_parent(), QStringLiteral("Uyarı"), QString::fromUtf8(COPY_NO_TARGET));
      return;
    }
    bool ok = false;
    // The list is not editable, so the name is one of the offered profiles, with the first
    // preselected. `ok` is false on cancel, which ends the action without a message.
    const QString target_profile_name =
        QInputDialog::getItem(main_app->dialog_parent(), QString::fromUtf8(COPY_PICK_TITLE),
                              QString::fromUtf8(COPY_PICK_LABEL), other_profiles, 0, false, &ok);
    if (!ok || target_profile_name.isEmpty()) return;
    // An empty result means there was nothing to copy and is shown as a warning; a failure arrives
    // as an exception instead.
    const std::optional<CustomerCopyResult> result = copy_persons_to_profile(*person_manager, target_profile_name);
    if (!result) {
      QMessageBox::warning(main_app->dialog_parent(), QStringLiteral("Uyarı"), QString::fromUtf8(COPY_NOTHING_TO_COPY));
      return;
    }
    QMessageBox::information(main_app->dialog_parent(), QStringLiteral("Başarılı"),
                             customer_copy_summary(target_profile_name, *result));
  } catch (const std::exception& e) {
    // The text is decoded as UTF-8 once, so the log and the message box show the same wording with
    // its Turkish letters intact.
    const QString text = QString::fromUtf8(e.what());
    qCCritical(lc_crm).noquote() << QString::fromUtf8(COPY_ERROR_LOG_PREFIX) + text;
    QMessageBox::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                          QString::fromUtf8(COPY_ERROR_PREFIX) + text);
  }
}

}  // namespace crm
