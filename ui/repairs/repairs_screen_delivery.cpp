// The repair screen's deliver-and-collect button: the fee split in the payment dialog, then
// posted in one transaction.

#include "ui/repairs/repairs_screen.h"

#include <QPointer>
#include <QTableWidget>

#include <memory>

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "modules/prompts.h"
#include "modules/services/repair_delivery.h"
#include "modules/services/repair_list.h"
#include "modules/services/repair_manager.h"
#include "ui/payment/payment_dialog.h"
#include "ui/widgets/user_action.h"
#include "ui/services/trade_in_ledger.h"
#include "ui/repairs/repairs_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"

using core::db::RepairRecord;

namespace {

// Opens the payment dialog for the fee; the parts after OK, nothing when it was not accepted.
std::optional<repair::Json> collect_payment(AppServices& w, const RepairRecord& record) {
  // The dialog has a parent and runs its own event loop, so it can be destroyed together with that
  // parent while it is open. The QPointer turns null in that case, where a plain pointer would
  // dangle.
  const QPointer<counter::PaymentDialog> dialog = new counter::PaymentDialog(
      record.estimated_fee, record.fee_currency, record.customer_full_name, w._get_accessible_cash_accounts(),
      w._get_accessible_card_accounts(), w.depot_manager, w.product_manager, w.stock_manager, w.lang,
      w.currency_manager, w._get_accessible_depots(), QStringLiteral("in"), true, true, true, w.dialog_parent());
  const int result = dialog->exec();
  if (!dialog) return std::nullopt;
  // From here the dialog is deleted on every way out. Otherwise each payment would leave a closed
  // dialog hanging on the parent.
  const std::unique_ptr<counter::PaymentDialog> owned(dialog.data());
  if (result != QDialog::Accepted) return std::nullopt;
  // The parts are read while the dialog still exists; it goes away only after the result has been
  // made.
  return sales::breakdown_json(owned->get_payment_breakdown());
}

// Gathers the managers a delivery writes to and hands them over with the record and the payment
// parts. It returns normally only when the delivery is stored; anything else leaves as an
// exception for the button's handler to report.
void post(AppServices& w, const RepairRecord& record, const repair::Json& breakdown) {
  // Stands in for the cash or card managers when the window has none.
  static const AppServices::TransactionManagers no_accounts;
  // Checked before anything is written. Throwing puts a missing manager on the same path as a
  // failed write, so the user sees one kind of error message.
  if (!w.customer_history_manager || !w.debt_manager || !w.stock_manager || !w.barcode_history_manager ||
      !w.product_manager)
    throw core::RidodaError(QStringLiteral("Teslim için gerekli kayıtlar açılamadı."));
  const repair::RepairDeliveryBooks books{.db = w.data_manager->db,
                                          .repair_manager = *w.repair_manager,
                                          .customer_history_manager = *w.customer_history_manager,
                                          .debt_manager = *w.debt_manager,
                                          .cash_managers = w.cash_managers ? *w.cash_managers : no_accounts,
                                          .card_managers = w.card_managers ? *w.card_managers : no_accounts,
                                          .trade_in = trade_in_ledger(w),
                                          .display_currency = w.display_currency};
  try {
    repair::post_repair_delivery(books, record, breakdown, core::now());
  } catch (const core::CommitOutcomeUnknownError&) {
    // It was not delivered before: delivered now means the commit went through.
    const std::optional<RepairRecord> stored = w.repair_manager->find_by_id(record.id);
    // A missing record or any other status passes the same exception on, so an unconfirmed
    // delivery is reported as failed.
    if (!stored || stored->status != repair::STATUS_DELIVERED) throw;
  }
}

}  // namespace

// Takes one of two ways, by the fee: a plain delivery, or the payment dialog followed by `post`.
// Both fill `message` and go on to the refresh at the end. Every other way out returns earlier, so
// success is announced only after storing.
void RepairsScreen::_deliver_and_collect_repair() {
  QString message;
  try {
    if (!repairs_widgets.repair_table || repairs_widgets.repair_table->selectedItems().isEmpty() || !app.repair_manager)
      return;
    const std::optional<RepairRecord> record =
        app.repair_manager->find_by_id(app._get_selected_row_id(repairs_widgets.repair_table));
    // A delivered repair is left alone, so its fee is not posted twice. `post` also leans on this
    // check: since the record was undelivered here, finding it delivered after an unclear commit
    // counts as success.
    if (!record || record->status == repair::STATUS_DELIVERED) return;
    // With nothing to collect the dialog is skipped: a fee of 0 is delivered at once with "(No
    // Fee)", while 150 opens the dialog.
    if (record->estimated_fee <= 0) {
      repair::deliver_repair_without_fee(*app.repair_manager, record->id, core::now().date());
      message = QStringLiteral("Repair delivered for ") + record->customer_full_name + QStringLiteral(" (No Fee).");
    } else {
      const std::optional<repair::Json> breakdown = collect_payment(app, *record);
      // The dialog was cancelled or destroyed. Nothing has been written, and the repair keeps its
      // status.
      if (!breakdown) return;
      post(app, *record, *breakdown);
      message =
          QStringLiteral("Repair delivered and payment processed for ") + record->customer_full_name + QLatin1Char('.');
    }
  } catch (const std::exception& e) {
    // The log gets the exception's own text, the user the wording that `failure_text` picks for
    // it.
    qCCritical(lc_config).noquote() << QStringLiteral("Tamir teslimi kaydedilemedi: ") + QString::fromUtf8(e.what());
    prompts::critical(app.dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Tamir teslimi kaydedilemedi: ") +
                          definitions::failure_text(e, QStringLiteral("Veritabanına yazılamadı.")));
    return;
  }
  // Stored: a refresh that fails now is only logged (the bus catches its own).
  app.refresh_bus->tell_committed({QStringLiteral("repair_records")});
  app._show_status_message(message);
}
