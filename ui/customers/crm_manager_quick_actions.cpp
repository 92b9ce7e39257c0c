// The customer screen's quick actions: the person check, the choice dialogs, the quick
// transaction window in the chosen mode, the cash and stock flags of its result, and the hand-over
// to the posting.

#include "ui/customers/crm_manager.h"

#include "core/errors.h"
#include "core/records/change_capture.h"
#include "modules/crm/cash_sale.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/quick_actions.h"
#include "modules/prompts.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/excel_style_transaction_dialog.h"
#include "ui/customers/quick_choice_dialogs.h"
#include "ui/context/app_services.h"
#include "ui/context/quick_entry_services.h"

#include <QCheckBox>
#include <QComboBox>

#include <functional>

namespace crm {
namespace {

// A quick action is a user action: a failure (a lookup that cannot reach the database) is logged
// and shown, never thrown into Qt.
void run_quick_action(AppServices* main_app, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Hızlı işlem hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("İşlem kaydedilemedi: ") + shown_failure_text(error));
  }
}

}  // namespace

std::optional<QString> CRMManager::_get_current_person() {
  QComboBox* combo = customers_widgets.acc_search_combo;
  const QString text = combo ? combo->currentText().trimmed() : QString();
  if (text.isEmpty()) {
    prompts::warning(main_app->dialog_parent(), QStringLiteral("Uyarı"),
                     QStringLiteral("Lütfen önce listeden bir kişi seçin."));
    return std::nullopt;
  }
  const std::optional<QString> stored = person_manager->resolve_person_name(text);
  if (!stored || stored->isEmpty()) {
    prompts::warning(main_app->dialog_parent(), QStringLiteral("Uyarı"),
                     QStringLiteral("Lütfen geçerli bir müşteri seçiniz."));
    return std::nullopt;
  }
  if (*stored != text) {
    if (combo->isEditable())
      combo->setEditText(*stored);
    else
      combo->setCurrentText(*stored);
  }
  return stored;
}

void CRMManager::_open_cash_transactions_dialog() {
  run_quick_action(main_app, [this] {
    const std::optional<QString> person = _get_current_person();
    if (!person) return;
    CashTransactionsDialog dialog(main_app->dialog_parent(), *person, main_app->lang);
    if (dialog.exec() != QDialog::Accepted) return;
    if (const auto mode = cash_choice_mode(dialog.get_selected_action().value_or(QString()))) _open_excel_dialog(*mode);
  });
}

namespace {

void open_stock_choice(CRMManager& controller, const QString& stock_type) {
  run_quick_action(controller.main_app, [&controller, &stock_type] {
    const std::optional<QString> person = controller._get_current_person();
    if (!person) return;
    ProductTransactionsDialog dialog(controller.main_app->dialog_parent(), *person, stock_type,
                                     controller.main_app->lang);
    if (dialog.exec() != QDialog::Accepted) return;
    if (const auto mode = stock_choice_mode(stock_type, dialog.get_selected_action().value_or(QString())))
      controller._open_excel_dialog(*mode);
  });
}

template <class Dialog>
void open_side_choice(CRMManager& controller) {
  run_quick_action(controller.main_app, [&controller] {
    const std::optional<QString> person = controller._get_current_person();
    if (!person) return;
    Dialog dialog(controller.main_app->dialog_parent(), *person, controller.main_app->lang);
    if (dialog.exec() != QDialog::Accepted || !dialog.selected_sub_type) return;
    controller._open_excel_dialog(*dialog.selected_sub_type);
  });
}

}  // namespace

void CRMManager::_open_product_transactions_dialog() { open_stock_choice(*this, QStringLiteral("Product")); }
void CRMManager::_open_scrap_transactions_dialog() { open_stock_choice(*this, QStringLiteral("Scrap")); }
void CRMManager::_open_ziynet_transactions_dialog() { open_stock_choice(*this, QStringLiteral("Ziynet")); }
void CRMManager::_excel_action_exchange() { open_side_choice<ExchangeSelectionDialog>(*this); }
void CRMManager::_excel_action_virman() { open_side_choice<VirmanSelectionDialog>(*this); }

void CRMManager::_excel_action_cash_in() { _open_excel_dialog(QStringLiteral("CashIn")); }
void CRMManager::_excel_action_cash_out() { _open_excel_dialog(QStringLiteral("CashOut")); }
void CRMManager::_excel_action_cash_paid_in() { _open_excel_dialog(QStringLiteral("CashPaidIn")); }
void CRMManager::_excel_action_cash_paid_out() { _open_excel_dialog(QStringLiteral("CashPaidOut")); }
void CRMManager::_excel_action_prod_in() { _open_excel_dialog(QStringLiteral("ProductIn")); }
void CRMManager::_excel_action_prod_out() { _open_excel_dialog(QStringLiteral("ProductOut")); }

void CRMManager::_open_excel_dialog(const QString& mode) {
  run_quick_action(main_app, [this, &mode] {
    // Looked up again: the name shown in the choice dialog is checked before anything is written.
    const std::optional<QString> person = _get_current_person();
    if (!person) return;
    const cash::QuickTransactionManagers managers{.cash_acc = cash_account_manager,
                                                  .card_acc = card_account_manager,
                                                  .product = product_manager,
                                                  .ziynet = main_app->ziynet_manager,
                                                  .scrap = main_app->scrap_manager,
                                                  .product_stock = stock_manager,
                                                  .ziynet_stock = main_app->ziynet_stock_manager,
                                                  .scrap_stock = main_app->scrap_stock_manager,
                                                  .depot = depot_manager,
                                                  .person = person_manager};
    std::optional<bool> affect_cash_box;
    if (customers_widgets.affect_cash_checkbox) affect_cash_box = customers_widgets.affect_cash_checkbox->isChecked();
    QVariantMap data;
    {
      cash::ExcelStyleTransactionDialog dialog(mode, *person, managers, main_app->lang, main_app->dialog_parent());
      // A sale paid on the spot is priced while the window is open: a line it refuses is corrected
      // there, not typed again.
      dialog.entry_refusal = [this, &mode, &person, affect_cash_box](QVariantMap entry) -> std::optional<QString> {
        set_quick_entry_flags(entry, mode, affect_cash_box);
        if (quick_action_type(entry) != QLatin1String("payment")) return std::nullopt;
        try {
          quote_cash_sale(quick_entry_services(*main_app), mode, *person, entry);
        } catch (const core::ValidationError& refusal) {
          return QString::fromUtf8(refusal.what());
        }
        return std::nullopt;
      };
      if (dialog.exec() != QDialog::Accepted) return;
      const std::optional<core::db::OrderedRow> result = dialog.get_data();
      if (!result || result->isEmpty()) return;
      data = result->to_map();
    }
    set_quick_entry_flags(data, mode, affect_cash_box);
    if (quick_action_type(data) == QLatin1String("payment"))
      _handle_pos_payment_flow(mode, *person, data);
    else
      _process_excel_data(mode, *person, data);
  });
}

}  // namespace crm
