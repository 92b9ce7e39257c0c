// The older accounts screen's collection and payment: the planned total, the payment dialog, and
// the posting of its breakdown in one transaction (modules/crm/legacy/legacy_payments); and the
// single money amount posted against the person's open money debts.

#include "ui/customers/crm_manager.h"

#include "core/records/data_manager.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/legacy/legacy_payments.h"
#include "modules/prompts.h"
#include "ui/payment/payment_dialog.h"
#include "ui/customers/customers_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "core/decimal_mark.h"

#include <QCheckBox>
#include <QComboBox>

#include <cmath>
#include <exception>
#include <functional>
#include <optional>

namespace crm {
namespace {

// Shared box titles: the first for input the user can correct, the second for failed or refused
// postings.
const QString kWarning = QStringLiteral("Uyarı");
const QString kError = QStringLiteral("Hata");
const QString kPostingFailed = QStringLiteral("İşlem sırasında hata oluştu: ");

// Guards the steps behind a finished posting. An error here must not look like a failed payment,
// or the user might enter the same payment again.
void after_payment_commit(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Görünüm yenilenemedi: ") + QString::fromUtf8(error.what());
  }
}

// Collects the managers both postings need. The starred ones are dereferenced and must be set; the
// others are handed on as they are. The bundle owns nothing, so it is built afresh for each
// posting.
legacy::PaymentServices payment_services(CRMManager& crm) {
  AppServices& app = *crm.main_app;
  return {.db = app.data_manager->db,
          .debts = *crm.debt_manager,
          .history = *crm.customer_history_manager,
          .stock = *crm.stock_manager,
          .products = *crm.product_manager,
          .barcode_history = app.barcode_history_manager,
          .currency = crm.currency_manager,
          .cash_managers = app.cash_managers,
          .card_managers = app.card_managers,
          .display_currency = app.display_currency};
}

// The typed amount when it reads as one figure above 0; nothing otherwise.
std::optional<double> planned_total(const core::TypedNumber& typed) {
  if (!typed.value) return std::nullopt;
  // Zero, negative and non-finite figures give nothing: "0" reads as a figure but is refused here,
  // while 150.5 is returned unchanged.
  const double value = typed.value->to_double();
  if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
  return value;
}

}  // namespace

// A collection works on "Receivable", which the payment dialog receives as direction "in".
void CRMManager::_acc_tab_tahsilat_yap() { _acc_tab_handle_generic_payment(QStringLiteral("Receivable")); }

// A payment works on "Payable", which the payment dialog receives as direction "out".
void CRMManager::_acc_tab_odeme_yap() { _acc_tab_handle_generic_payment(QStringLiteral("Payable")); }

// Common path of collection and payment: person, planned total, dialog, posting, refresh. The
// first two are checked before the dialog opens, so it starts with a name and an amount above 0.
void CRMManager::_acc_tab_handle_generic_payment(const QString& record_type) {
  CustomersWidgets& w = customers_widgets;
  const QString person = w.acc_tab_person_combo ? w.acc_tab_person_combo->currentText().trimmed() : QString();
  if (person.isEmpty()) {
    prompts::warning(main_app->dialog_parent(), kWarning, QStringLiteral("Lütfen bir kişi seçin."));
    return;
  }
  const std::optional<QString> typed =
      prompts::active().text_input(main_app->dialog_parent(), QStringLiteral("İşlem Tutarı"),
                                   QStringLiteral("Planlanan toplam işlem tutarını girin:"), QString());
  // Cancelling and confirming an empty field both end the action without a warning.
  if (!typed || typed->isEmpty()) return;
  const core::TypedNumber reading = core::read_typed_number(*typed, 2);
  const std::optional<double> total = planned_total(reading);
  if (!total) {
    // A figure that was read but is not above 0, and text that does not read at all, get the
    // general message. Other faults get the specific refusal text built from the reading. Typing
    // "0" therefore shows "Geçersiz tutar."
    prompts::warning(main_app->dialog_parent(), kWarning,
                     reading.value || reading.fault == core::TypedNumberFault::unreadable
                         ? QStringLiteral("Geçersiz tutar.")
                         : core::typed_number_refusal(QStringLiteral("İşlem Tutarı"), *typed, reading, 2));
    return;
  }
  try {
    counter::PaymentDialog dialog(
        *total, main_app->display_currency, person, main_app->_get_accessible_cash_accounts(),
        main_app->_get_accessible_card_accounts(), depot_manager, product_manager, stock_manager, main_app->lang,
        currency_manager, main_app->_get_accessible_depots(),
        record_type == QLatin1String("Receivable") ? QStringLiteral("in") : QStringLiteral("out"), true, true, true,
        main_app->dialog_parent());
    if (dialog.exec() != QDialog::Accepted) return;
    // What gets posted is the breakdown chosen in the dialog; the planned total is only handed to
    // the dialog and goes no further.
    const sales::PaymentParts breakdown = dialog.get_payment_breakdown();
    _process_advanced_payment(record_type, person, breakdown);
  } catch (const std::exception& error) {
    // Mainly covers building and running the dialog, because the posting method below handles its
    // own standard exceptions.
    qCCritical(lc_crm).noquote() << QStringLiteral("Ödeme işlem hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), kError, kPostingFailed + shown_failure_text(error));
    return;
  }
  // Also reached when the posting was refused or failed, since that method reports the problem
  // itself and returns normally. The view is then just read again.
  after_payment_commit([this] { _update_new_accounts_tab_view(); });
}

// Posts the parts of one payment together and reports the outcome itself, so callers need not show
// anything. It returns no result, and a normal return does not prove that something was posted.
void CRMManager::_process_advanced_payment(const QString& record_type, const QString& person_name,
                                           const std::vector<std::shared_ptr<nlohmann::ordered_json>>& breakdown) {
  CustomersWidgets& w = customers_widgets;
  // Without the checkbox, money is moved, as if it were ticked. The breakdown is handed on as it
  // came from the dialog.
  const legacy::AdvancedPayment payment{
      .record_type = record_type,
      .person_name = person_name,
      .breakdown = breakdown,
      .move_money = !w.affect_cash_checkbox || w.affect_cash_checkbox->isChecked()};
  legacy::AdvancedPaymentResult result;
  try {
    // A refusal is caught ahead of the general handler, so it appears as a warning with its own
    // text and without the error log entry.
    result = legacy::post_advanced_payment(payment_services(*this), payment);
  } catch (const legacy::PaymentRefused& refused) {
    prompts::warning(main_app->dialog_parent(), kError, refused.qmessage());
    return;
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Ödeme işlem hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), kError, kPostingFailed + shown_failure_text(error));
    return;
  }
  after_payment_commit([&] {
    requests->refresh_current_account_table();
    // Cash table and dashboard cards are refreshed only if the posting reports posted money; the
    // account table is refreshed in either case.
    if (result.money_posted) {
      requests->refresh_cash_table();
      requests->refresh_dashboard_cards();
    }
  });
  after_payment_commit([&] {
    main_app->_show_status_message(
        QStringLiteral("İşlem (Nakit/Ürün) başarıyla cariye işlendi ve bakiyeler güncellendi."));
  });
}

// Posts one amount through one account's manager. True means the payment is stored; false means it
// is not and the user has already been told why, so callers should not add a message of their own.
bool CRMManager::_process_generic_payment(const QString& record_type, const QString& person_name, double amount,
                                          const QString& currency, const QString& description,
                                          const std::pair<QString, QString>& account_data) {
  const bool collection = record_type == QLatin1String("Receivable");
  // Only the exact kind "cash" selects the cash accounts; any other value is treated as a card
  // account.
  const auto* managers =
      account_data.first == QLatin1String("cash") ? main_app->cash_managers : main_app->card_managers;
  // A missing map and an unknown account id both give a null manager, which the next check turns
  // into one message. The posting below dereferences the manager and relies on that check.
  cash::FinancialTransactionManager* manager = managers ? managers->value(account_data.second) : nullptr;
  if (!manager) {
    prompts::critical(main_app->dialog_parent(), kError, QStringLiteral("Hesap yöneticisi bulunamadı."));
    return false;
  }
  QString event_type = main_app->lang[QStringLiteral("payment_for_debt_desc")];
  // The name placeholder is emptied, and the later trim removes a blank left at the edge: a text
  // "Payment {person_name}" becomes "Payment " and then "Payment".
  event_type.replace(QStringLiteral("{person_name}"), QString());
  // An empty description is replaced only for the money movement, which gets the person name, " -
  // " and the translated record type. The ledger line keeps the empty text.
  const legacy::GenericPayment payment{
      .record_type = record_type,
      .person_name = person_name,
      .amount = amount,
      .currency = currency,
      .transaction_description = description.isEmpty() ? person_name + QStringLiteral(" - ") +
                                                             main_app->lang.get(record_type.toLower(), record_type)
                                                       : description,
      .line_description = description,
      .event_type = event_type.trimmed(),
      .account_kind = account_data.first,
      .account_id = account_data.second};
  try {
    legacy::post_generic_payment(payment_services(*this), *manager, payment);
  } catch (const legacy::GenericPaymentRefused& refused) {
    // Two questions pick one of four texts: whether there was no open debt at all, and which
    // direction was asked. A "Payable" without open debt uses no_payable_found; for any other
    // reason it uses payment_exceeds_payable. The refusal's own message goes along as second
    // argument.
    const bool none = refused.reason == legacy::GenericPaymentRefused::Reason::NoOpenDebt;
    const char* key = none ? (collection ? "no_receivable_found" : "no_payable_found")
                           : (collection ? "collection_exceeds_receivable" : "payment_exceeds_payable");
    prompts::warning(main_app->dialog_parent(), kWarning,
                     main_app->lang.get(QString::fromLatin1(key), refused.qmessage()));
    return false;
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Ödeme işlem hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), kError, kPostingFailed + shown_failure_text(error));
    return false;
  }
  // Runs without a condition, unlike the breakdown posting, because this path always books through
  // an account manager.
  after_payment_commit([&] {
    requests->refresh_cash_table();
    requests->refresh_current_account_table();
    requests->refresh_dashboard_cards();
  });
  after_payment_commit([&] { main_app->_show_status_message(QStringLiteral("İşlem başarıyla kaydedildi.")); });
  // True is returned even if a refresh or the status line failed, because the payment itself is
  // stored by then.
  return true;
}

}  // namespace crm
