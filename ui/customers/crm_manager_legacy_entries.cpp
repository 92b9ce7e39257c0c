// Editing and deleting a ledger line on the older accounts screen: each in one transaction with
// the line, the main record it points to and their change events.

#include "ui/customers/crm_manager.h"

#include "core/config.h"
#include "core/database/db_adapters.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/sync_support.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/prompts.h"
#include "ui/customers/customers_widgets.h"
#include "ui/customers/edit_history_event_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QTableWidget>

#include <exception>
#include <functional>
#include <optional>

namespace crm {
namespace {

using core::db::OrderedRow;

// Names the ledger table for snapshots and change events. The SQL texts below spell the same name
// out, so both have to change together.
const QString kHistoryTable = QStringLiteral("customer_history_events");

// Used only after the transaction has returned. The stored change stands by then, so a failing
// step is logged and the next step still runs.
void after_entry_commit(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    qCWarning(lc_crm).noquote() << QStringLiteral("Görünüm yenilenemedi: ") + QString::fromUtf8(error.what());
  }
}

// The id kept on column 0 of the first selected row; empty without one.
std::optional<QString> selected_entry_id(const CustomersWidgets& w) {
  const QTableWidget* table = w.acc_tab_history_table_legacy;
  // No value means that nothing is selected, while an empty string means that a row is selected
  // but carries no id. The delete action tells the two apart; the edit action ignores both.
  if (!table) return std::nullopt;
  const QList<QTableWidgetItem*> selected = table->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  // The id is read from column 0 of the row, whichever of its cells is selected.
  const QTableWidgetItem* first = table->item(selected.first()->row(), 0);
  return first ? first->data(Qt::UserRole).toString() : QString();
}

// Builds the one-entry row that tags a change event with the method that caused it.
OrderedRow meta(const char* source) { return OrderedRow{{QStringLiteral("source"), QString::fromLatin1(source)}}; }

// Reads row images and queues change events through the cursor of the running transaction. An
// image taken after an UPDATE therefore shows the new values although nothing is committed yet. It
// holds references only, so it must stay inside the transaction callback that creates it.
struct Snapshotter {
  core::BaseDBAdapter& db;
  const QString& profile_id;
  core::Cursor& cursor;
  std::optional<OrderedRow> operator()(const QString& table, const QString& id) const {
    return core::db::fetch_row_snapshot_by_id(db, table, id, profile_id, &cursor);
  }
  // An absent before or after image is passed as no value; a deletion has no after image.
  void queue(const QString& table, const char* action, const QString& id, const std::optional<OrderedRow>& before,
             const std::optional<OrderedRow>& after, const char* source) const {
    core::db::queue_row_sync_event(db, table, profile_id, QString::fromLatin1(action), id, before, after, &cursor,
                                   QString(), meta(source));
  }
};

}  // namespace

// Loads the selected line, lets the user edit it, then writes the line and, if asked, the main
// record behind it. Values are read from the dialog after it closes, and the screen is refreshed
// only once the transaction has succeeded.
void CRMManager::_acc_tab_edit_record() {
  CustomersWidgets& w = customers_widgets;
  const std::optional<QString> id = selected_entry_id(w);
  if (!id || id->isEmpty()) return;
  std::optional<core::db::CustomerHistoryEvent> entry = customer_history_manager->find_by_id(*id);
  if (!entry) return;
  // The record shows the time to the minute; the stored seconds are kept when the day moves.
  if (const std::optional<OrderedRow> stored = core::db::fetch_row_snapshot_by_id(
          main_app->data_manager->db, kHistoryTable, *id, customer_history_manager->profile_id)) {
    const QDateTime at = stored->value(QStringLiteral("event_date")).toDateTime();
    // A stored date that does not read leaves the date that the lookup returned.
    if (at.isValid()) entry->event_date = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  }
  EditHistoryEventDialog dialog(*entry, main_app->lang, main_app->dialog_parent());
  if (dialog.exec() != QDialog::Accepted) return;
  const QVariantMap data = dialog.get_data();
  const char* source = "CRMManager._acc_tab_edit_record";
  try {
    core::BaseDBAdapter& db = main_app->data_manager->db;
    // A named copy is needed, because the snapshotter keeps a reference to it for the whole
    // transaction.
    const QString profile_id = customer_history_manager->profile_id;
    db.transaction_scope([&](core::Cursor& cursor) {
      const Snapshotter snapshot{db, profile_id, cursor};
      // One moment feeds two formats: 2024-03-05T14:07:09 becomes "2024-03-05 14:07:09" for the
      // ledger line and "2024-03-05" for the main record, whose transaction_date is written as a
      // day.
      const QDateTime moment = QDateTime::fromString(data.value(QStringLiteral("event_date")).toString(), Qt::ISODate);
      const QString stamp = moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      const QString day = moment.toString(QStringLiteral("yyyy-MM-dd"));
      const QString description = data.value(QStringLiteral("description")).toString();
      const double amount = data.value(QStringLiteral("amount")).toDouble();
      const QString currency = data.value(QStringLiteral("currency")).toString();
      // An untouched amount and currency are not written: correcting a text cannot zero a debt.
      const bool amount_changed = data.value(QStringLiteral("amount_changed")).toBool();

      // This has to be read before the first UPDATE, or the change event would carry the new
      // values on both sides.
      const std::optional<OrderedRow> before = snapshot(kHistoryTable, *id);
      if (amount_changed) {
        cursor.execute(QStringLiteral("UPDATE customer_history_events SET event_date = %s, description = %s, "
                                      "currency = %s WHERE id = %s AND profile_id = %s"),
                       {stamp, description, currency, *id, profile_id});
        // The amount goes to the side that already holds one, so an edit cannot turn a debt into a
        // credit. With debt_original 150 and credit_original 0, typing 200 writes debt_original =
        // 200. With neither above 0 there is no column, and only date, text and currency change.
        const char* column = entry->debt_original > 0    ? "debt_original"
                             : entry->credit_original > 0 ? "credit_original"
                                                           : nullptr;
        // A column name cannot be a bound parameter, so it is inserted as text. It comes from the
        // two literals above and not from input; the values themselves stay bound.
        if (column)
          cursor.execute(QStringLiteral("UPDATE customer_history_events SET %1 = %s WHERE id = %s AND profile_id = %s")
                             .arg(QLatin1String(column)),
                         {amount, *id, profile_id});
      } else {
        cursor.execute(QStringLiteral("UPDATE customer_history_events SET event_date = %s, description = %s "
                                      "WHERE id = %s AND profile_id = %s"),
                       {stamp, description, *id, profile_id});
      }
      // The after image is read in this call, behind all updates of the line, so one event covers
      // both the general and the amount update.
      snapshot.queue(kHistoryTable, core::db::SYNC_ACTION_UPDATE, *id, before, snapshot(kHistoryTable, *id), source);

      const QString related = entry->related_id.value_or(QString());
      // This return leaves only the callback, not the method: the line edit still commits, and the
      // main record stays untouched because the user did not ask for it or the line points to
      // none.
      if (!data.value(QStringLiteral("update_main")).toBool() || related.isEmpty()) return;
      const QString debts = QStringLiteral("debt_records");
      const QString movements = QStringLiteral("financial_transactions");
      // The related id does not say which table it belongs to, so both are captured before either
      // is updated.
      const std::optional<OrderedRow> debt_before = snapshot(debts, related);
      const std::optional<OrderedRow> movement_before = snapshot(movements, related);
      // Without a currency manager the amount is taken as the base amount unchanged. The result is
      // used only in the branch that writes amounts.
      const double base = currency_manager ? currency_manager->_convert_to_base_currency(amount, currency) : amount;
      if (amount_changed) {
        cursor.execute(QStringLiteral("UPDATE debt_records SET original_amount = %s, total_amount_base = %s, "
                                      "currency = %s, description = %s, transaction_date = %s "
                                      "WHERE id = %s AND profile_id = %s"),
                       {amount, base, currency, description, day, related, profile_id});
        // No affected row is taken to mean that the id is not a debt record, and only then is the
        // same change tried on the money movements.
        if (cursor.rowcount() == 0)
          cursor.execute(QStringLiteral("UPDATE financial_transactions SET amount = %s, base_amount = %s, "
                                        "currency = %s, description = %s, transaction_date = %s "
                                        "WHERE id = %s AND profile_id = %s"),
                         {amount, base, currency, description, day, related, profile_id});
      } else {
        // Same order of tables as above, but amount, base amount and currency are left out, so a
        // corrected text or date keeps the stored figures.
        cursor.execute(QStringLiteral("UPDATE debt_records SET description = %s, transaction_date = %s "
                                      "WHERE id = %s AND profile_id = %s"),
                       {description, day, related, profile_id});
        if (cursor.rowcount() == 0)
          cursor.execute(QStringLiteral("UPDATE financial_transactions SET description = %s, transaction_date = %s "
                                        "WHERE id = %s AND profile_id = %s"),
                         {description, day, related, profile_id});
      }
      const std::optional<OrderedRow> debt_after = snapshot(debts, related);
      const std::optional<OrderedRow> movement_after = snapshot(movements, related);
      // Comparing the images finds the table that really changed, so an event is queued for that
      // one and not for the table that was merely tried. An update that leaves the row identical
      // queues nothing here.
      if (debt_before != debt_after)
        snapshot.queue(debts, core::db::SYNC_ACTION_UPDATE, related, debt_before, debt_after, source);
      if (movement_before != movement_after)
        snapshot.queue(movements, core::db::SYNC_ACTION_UPDATE, related, movement_before, movement_after, source);
    });
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Düzenleme hatası: ") + QString::fromUtf8(error.what());
    prompts::critical(main_app->dialog_parent(), QStringLiteral("Hata"),
                      QStringLiteral("Güncelleme yapılamadı: ") + shown_failure_text(error));
    // Leaving here keeps the success message and the refresh below for edits whose transaction has
    // returned normally.
    return;
  }
  after_entry_commit([&] { main_app->_show_status_message(QStringLiteral("Kayıt başarıyla güncellendi.")); });
  after_entry_commit([this] { _update_new_accounts_tab_view(); });
}

// Checks run from cheap to final: selection, delete permission, the record itself, then the user's
// confirmation. Nothing is written until all have passed.
void CRMManager::_acc_tab_delete_record() {
  CustomersWidgets& w = customers_widgets;
  const std::optional<QString> id = selected_entry_id(w);
  if (!id) return;
  if (!main_app->_ensure_delete_permission()) return;
  // An empty id is not looked up but treated like a record that was not found, so the user gets a
  // message instead of silence.
  const std::optional<core::db::CustomerHistoryEvent> entry =
      id->isEmpty() ? std::nullopt : customer_history_manager->find_by_id(*id);
  if (!entry) {
    main_app->_show_status_message(QStringLiteral("Kayıt veritabanında bulunamadı."));
    return;
  }
  if (!main_app->_show_confirm_dialog(QStringLiteral("Silme Onayı"),
                                      QLatin1Char('\'') + entry->description +
                                          QStringLiteral("' işlemini silmek istiyor musunuz?\n\n"
                                                         "BU İŞLEM İLİŞKİLİ ANA KAYITLARI DA SİLECEKTİR!")))
    return;
  // The link is taken from the loaded entry, because the line itself is deleted first.
  const QString related = entry->related_id.value_or(QString());
  const char* source = "CRMManager._acc_tab_delete_record";
  try {
    core::BaseDBAdapter& db = main_app->data_manager->db;
    const QString profile_id = customer_history_manager->profile_id;
    db.transaction_scope([&](core::Cursor& cursor) {
      const Snapshotter snapshot{db, profile_id, cursor};
      // The image must be read before the DELETE; afterwards there is no row left to describe in
      // the event.
      const std::optional<OrderedRow> before = snapshot(kHistoryTable, *id);
      cursor.execute(QStringLiteral("DELETE FROM customer_history_events WHERE id = %s AND profile_id = %s"),
                     {*id, profile_id});
      // An event is queued only when this statement removed a row. If the line is already gone, no
      // deletion is announced, but the related record is still handled below.
      if (cursor.rowcount() > 0)
        snapshot.queue(kHistoryTable, core::db::SYNC_ACTION_DELETE, *id, before, std::nullopt, source);
      if (related.isEmpty()) return;
      // The tables are tried in this order, and the first that loses a row ends the search. For an
      // id kept in debt_records, the first DELETE removes 0 rows, the second removes 1, its event
      // is queued, and sales and repair_records are not touched.
      for (const char* name : {"financial_transactions", "debt_records", "sales", "repair_records"}) {
        const QString table = QString::fromLatin1(name);
        const std::optional<OrderedRow> main_before = snapshot(table, related);
        cursor.execute(QStringLiteral("DELETE FROM %1 WHERE id = %s AND profile_id = %s").arg(table),
                       {related, profile_id});
        if (cursor.rowcount() > 0) {
          snapshot.queue(table, core::db::SYNC_ACTION_DELETE, related, main_before, std::nullopt, source);
          break;
        }
      }
    });
  } catch (const std::exception& error) {
    qCCritical(lc_crm).noquote() << QStringLiteral("Silme işlemi başarısız: ") + QString::fromUtf8(error.what());
    prompts::critical(
        main_app->dialog_parent(), QStringLiteral("Hata"),
        QStringLiteral("Silme işlemi veritabanı hatası nedeniyle geri alındı:\n") + shown_failure_text(error));
    return;
  }
  after_entry_commit([&] { main_app->_show_status_message(QStringLiteral("Kayıt ve ilişkili veriler başarıyla silindi.")); });
  after_entry_commit([this] { _update_new_accounts_tab_view(); });
  // These four requests share one guard: if one fails, those after it are skipped, but the message
  // and the view refresh above have already run.
  after_entry_commit([&] {
    requests->refresh_current_account_table();
    requests->refresh_cash_table();
    requests->refresh_account_balances();
    requests->refresh_dashboard_cards();
  });
}

}  // namespace crm
