// The customer controller's quick entry posting: it resolves the person, hands the entry to the
// posting of modules/crm/quick_entry in one transaction, reports the outcome over the window and
// refreshes the customer, cash and dashboard views after a commit.

#include "ui/customers/crm_manager.h"

#include "ui/context/quick_entry_services.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include "core/errors.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/quick_entry.h"
#include "modules/prompts.h"

#include <exception>

namespace crm {

// Splits failures in two: one that core::is_database_failure recognises gets its text from
// core::database_failure_message, and any other shows its own what() read as UTF-8. The
// statement's delete, edit and export boxes use it too, while the log lines beside them keep the
// raw what() text, so box and log can differ for the same error.
QString shown_failure_text(const std::exception& error) {
  return core::is_database_failure(error) ? core::database_failure_message(error) : QString::fromUtf8(error.what());
}

// Works in three stages with a try block each: resolve the name, post the entry, refresh the
// views. A failure in the first two shows a box and returns, so the refresh runs only once
// post_quick_entry has come back without throwing. The data map is passed on as a non-const
// reference, so the caller must expect that posting may change it.
void CRMManager::_process_excel_data(const QString& mode, const QString& person_name, QVariantMap& data) {
  std::optional<QString> resolved;
  try {
    // Resolved ahead of the posting, so a failure here ends the call before post_quick_entry has
    // been reached.
    resolved = person_manager->resolve_person_name(person_name);
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Kayıt hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("İşlem kaydedilemedi: ") + shown_failure_text(error));
    return;
  }
  // No match and an empty match count alike as no customer. The user gets a warning rather than an
  // error, and nothing is logged.
  if (!resolved || resolved->isEmpty()) {
    prompts::warning(main_app->dialog_parent(), QStringLiteral("Uyarı"),
                     QStringLiteral("Lütfen geçerli bir müşteri seçiniz."));
    return;
  }
  try {
    // The resolved name goes to the posting, not the text that was typed, so the entry is stored
    // under the name the person lookup gave back.
    post_quick_entry(quick_entry_services(*main_app), mode, *resolved, data);
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Kayıt hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("İşlem kaydedilemedi: ") + shown_failure_text(error));
    return;
  }
  // The entry is stored: a view that cannot refresh is logged, never reported as a failed entry.
  try {
    // The flag asks for the cash table as well. The status text follows the refreshes inside the
    // same try, so it appears once all of them have returned.
    _refresh_cari_views_after_transaction(true);
    main_app->_show_status_message(QStringLiteral("İşlem başarıyla kaydedildi."));
  } catch (const std::exception& error) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Görünüm yenilenemedi: ") + QString::fromUtf8(error.what());
  }
}

// Only the cash table depends on the flag; the account table, the balances and the dashboard cards
// are refreshed on every call. An exception from one request skips those after it, so callers wrap
// the call and log the failure.
void CRMManager::_refresh_cari_views_after_transaction(bool refresh_cash) {
  requests->refresh_current_account_table();
  if (refresh_cash) requests->refresh_cash_table();
  requests->refresh_account_balances();
  requests->refresh_dashboard_cards();
}

// This and the members below hand their work to free functions of the same name. The crm:: prefix
// is needed: inside a member, the bare name would find the member itself and hide the free
// function. The services bundle is built again from main_app for each call, so main_app must be
// set.
void CRMManager::_ensure_has_scrap_definition(core::Cursor* cursor) {
  crm::_ensure_has_scrap_definition(quick_entry_services(*main_app), cursor);
}

// Takes the map as non-const and passes it on that way, unlike the tax snapshot below, which only
// reads its data. Pass a copy if the original values are still needed afterwards.
std::pair<double, double> CRMManager::_compute_cari_stock_totals(QVariantMap& data) {
  return crm::_compute_cari_stock_totals(quick_entry_services(*main_app), data);
}

nlohmann::ordered_json CRMManager::_build_tax_snapshot_for_cari(const QString& mode, const QString& person_name,
                                                                const QVariantMap& data) {
  return crm::_build_tax_snapshot_for_cari(quick_entry_services(*main_app), mode, person_name, data);
}

// Works on the cursor the caller brings and neither opens nor commits anything here, so the caller
// decides which transaction these writes belong to. The virman and exchange members below follow
// the same rule.
void CRMManager::_persist_tax_application(const QString& source_table, const QString& source_id,
                                          const nlohmann::ordered_json& tax_snapshot, core::Cursor& cursor) {
  crm::_persist_tax_application(quick_entry_services(*main_app), source_table, source_id, tax_snapshot, cursor);
}

// Needs no services, as the result comes from the exchange items alone. The result is optional, so
// callers must handle the case of no equivalent before reading the amount and its text.
std::optional<std::pair<double, QString>> CRMManager::_derive_paid_cash_equivalent(const QVariant& exchange_items) {
  return crm::_derive_paid_cash_equivalent(exchange_items);
}

void CRMManager::_process_virman_transaction(const QString& mode, const QString& person_name, const QVariantMap& data,
                                             const QString& iso_date, core::Cursor& cursor) {
  crm::_process_virman_transaction(quick_entry_services(*main_app), mode, person_name, data, iso_date, cursor);
}

void CRMManager::_process_exchange_transaction(const QString& mode, const QString& person_name,
                                               const QVariantMap& data, const QString& iso_date, const QString& desc,
                                               core::Cursor& cursor) {
  crm::_process_exchange_transaction(quick_entry_services(*main_app), mode, person_name, data, iso_date, desc,
                                     cursor);
}

void CRMManager::_apply_exchange_cash_rows(const QString& person_name, const QString& date_str, const QString& mode,
                                           const QVariant& exchange_items, core::Cursor& cursor) {
  crm::_apply_exchange_cash_rows(quick_entry_services(*main_app), person_name, date_str, mode, exchange_items,
                                 cursor);
}

cash::FinancialTransactionManager* CRMManager::_get_default_financial_manager() {
  return crm::_get_default_financial_manager(quick_entry_services(*main_app));
}

void CRMManager::_process_exchange_movements(const QString& person_name, const QString& date_str, const QString& mode,
                                             const QVariant& exchange_items, core::Cursor& cursor) {
  crm::_process_exchange_movements(quick_entry_services(*main_app), person_name, date_str, mode, exchange_items,
                                   cursor);
}

}  // namespace crm
