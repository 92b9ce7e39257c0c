#include "modules/crm/statement/entry_changes.h"

#include "core/clock.h"
#include "core/json_writer.h"
#include "core/records/change_capture.h"
#include "core/records/data_manager.h"
#include "core/records/records_money.h"
#include "core/records/records_people.h"
#include "core/records/records_stock.h"
#include "core/stored_json.h"
#include "core/text_case.h"
#include "modules/cash/financial_transaction_manager.h"
#include "modules/crm/crm_logging.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/history_description.h"
#include "modules/crm/quick_entry_internal.h"
#include "modules/crm/statement/counter_line_undo.h"
#include "modules/crm/statement/edited_line.h"
#include "modules/crm/statement/line_stock_kind.h"
#include "modules/crm/statement/reverse_depot.h"
#include "modules/crm/statement/statement_rows.h"
#include "modules/crm/value_readers.h"
#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/piece_purchase_undo.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/stock/stock_movement_manager.h"
#include "modules/stock/stock_posting_steps.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace crm {

using core::db::CustomerHistoryEvent;
using namespace quick;

namespace {

const QString kTransferWord = QStringLiteral("VİRMAN");
const QString kSentType = QStringLiteral("VİRMAN (GÖNDERİLEN)");
const QString kReceivedType = QStringLiteral("VİRMAN (ALINAN)");
const QString kSentPrefix = QStringLiteral("VİRMAN ÇIKIŞ -> ");
const QString kReceivedPrefix = QStringLiteral("VİRMAN GİRİŞ <- ");

bool contains_any(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text.contains(QString::fromUtf8(word))) return true;
  return false;
}

// Read before the transaction opens, like the other plans. A line that sold pieces by their codes
// took no plain quantity out, so only the pieces come back: each as its own row, into the line's
// depot (or where the product is), as its sale took it (the weight and cost its sale movement
// tells), else with its card's weight and price. A piece is its own position: the other pieces'
// average is no cost of it, and stands in only for a piece of no card. A piece in stock now stays.
stock::PiecesBack plan_pieces_back(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                   stock::StockManager& manager, const CustomerHistoryEvent& event, const QString& product,
                                   const QStringList& barcodes, const QString& preferred_depot) {
  stock::PiecesBack back{.manager = &manager,
                         .pieces = {},
                         .sale = stock::line_sale(event.id, event.event_date, event.person_full_name)};
  stock::BarcodeHistoryManager& history = need(services.barcode_history_manager, "barcode_history_manager");
  const QString depot = _resolve_event_reverse_depot(depot_manager, manager, product, 1.0, preferred_depot, true);
  QSet<QString> seen;
  for (const QString& code : barcodes) {
    const QString barcode = code.trimmed();
    if (barcode.isEmpty() || seen.contains(barcode)) continue;
    seen.insert(barcode);
    stock::PieceUndo piece{.product = product,
                           .barcode = barcode,
                           .grams = 0.0,
                           .depot = depot,
                           .price = 0.0,
                           .in_stock = live_piece(manager, barcode).has_value()};
    if (const std::optional<core::db::BarcodeHistory> card = history.get_history(barcode)) {
      piece.grams = card->gram;
      piece.price = card->buy_price;
    }
    if (!(piece.price > 0)) piece.price = average_cost(manager, product, depot);
    back.pieces.push_back(piece);
  }
  return back;
}

// A line that bought pieces by their codes took them in as their own rows: each leaves again as
// itself, wherever it is now.
stock::PiecesOut plan_pieces_out(stock::StockManager& manager, const CustomerHistoryEvent& event,
                                 const QString& product, const QStringList& barcodes) {
  stock::PiecesOut out{.manager = &manager, .pieces = {}, .line_id = event.id, .person = event.person_full_name};
  QSet<QString> seen;
  for (const QString& code : barcodes) {
    const QString barcode = code.trimmed();
    if (barcode.isEmpty() || seen.contains(barcode)) continue;
    seen.insert(barcode);
    out.pieces.push_back({.product = product, .barcode = barcode});
  }
  return out;
}

struct DeleteReversal {
  std::optional<StockUndo> stock;
  std::optional<stock::PiecesBack> pieces;
  std::optional<stock::PiecesOut> pieces_out;
  std::optional<CounterUndo> counter;
  QString related_id;
};

DeleteReversal plan_delete_reversal(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                    const CustomerHistoryEvent& event, const QString& type_text) {
  const HistoryDescription record = HistoryDescription::read(event.description);
  QString product = record.main_product();
  if (product.isEmpty()) product = event.currency.value_or(QString());
  const double quantity = record.main_qty();
  const QString mode = recorded_move_mode(record);
  DeleteReversal plan;
  if (is_counter_record(mode)) {
    plan.counter = plan_counter_undo(services, depot_manager, event, record, type_text);
    return plan;
  }
  plan.related_id = event.related_id.value_or(QString());
  if (!product.isEmpty() && quantity > 0) {
    stock::StockManager& manager =
        kind_stock_manager(services, line_stock_kind(definition_books(services), product, mode, type_text));
    const bool took_out = mode.contains(QLatin1String("Out")) || mode.contains(QLatin1String("Sale")) ||
                          type_text.contains(QStringLiteral("ÇIKIŞ")) || type_text.contains(QStringLiteral("SATIŞ"));
    const QStringList barcodes = record.barcodes();
    if (barcodes.isEmpty())
      plan.stock = plan_stock_undo(manager, depot_manager, product, quantity, record.main_depot(), took_out,
                                   recorded_unit_cost(record));
    else if (took_out)
      plan.pieces = plan_pieces_back(services, depot_manager, manager, event, product, barcodes, record.main_depot());
    else
      plan.pieces_out = plan_pieces_out(manager, event, product, barcodes);
  }
  return plan;
}

// ---- replacing ----

// What the edit undoes before it writes the new line.
struct EditReversal {
  std::optional<StockUndo> stock;
  // A line that sold or bought pieces by their codes: they come back or leave as themselves.
  std::optional<stock::PiecesBack> pieces;
  std::optional<stock::PiecesOut> pieces_out;
  // A counter line: undone as its delete undoes it.
  std::optional<CounterUndo> counter;
  // An older money line: its money row and debt record, and the money rows that name the line.
  std::optional<CustomerHistoryEvent> money_line;
  // A record's line: the money rows it booked (a cash sale's or purchase's).
  bool booked_money = false;
};

EditReversal plan_edit_reversal(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                const CustomerHistoryEvent& old_event, const QString& type_text) {
  EditReversal plan;
  if (old_event.description.trimmed().startsWith(QLatin1Char('{'))) {
    // A record that does not parse names nothing to undo.
    const HistoryDescription record = HistoryDescription::read(old_event.description);
    if (!record.is_json() || !record.has("main_product")) return plan;
    const QString product = record.main_product();
    const double quantity = record.main_qty();
    const QString mode = recorded_move_mode(record);
    if (is_counter_record(mode)) {
      plan.counter = plan_counter_undo(services, depot_manager, old_event, record, type_text);
      return plan;
    }
    plan.booked_money = true;
    const bool took_out = mode.contains(QLatin1String("Out"));
    if (!took_out && !mode.contains(QLatin1String("In"))) return plan;
    // Nothing to move: an empty product or quantity would only fail or write a nameless row.
    if (product.isEmpty() || !(quantity > 0)) return plan;
    stock::StockManager& manager =
        kind_stock_manager(services, line_stock_kind(definition_books(services), product, mode, type_text));
    const QStringList barcodes = record.barcodes();
    if (barcodes.isEmpty())
      plan.stock = plan_stock_undo(manager, depot_manager, product, quantity, record.main_depot(), took_out,
                                   recorded_unit_cost(record));
    else if (took_out)
      plan.pieces = plan_pieces_back(services, depot_manager, manager, old_event, product, barcodes, record.main_depot());
    else
      plan.pieces_out = plan_pieces_out(manager, old_event, product, barcodes);
    return plan;
  }
  if (contains_any(type_text, {"URUN", "ÜRÜN", "ALTIN"})) {
    const QString product = old_event.currency.value_or(QString());
    const double quantity = old_event.debt_original + old_event.credit_original;
    const qsizetype separator = old_event.description.indexOf(QStringLiteral(" - "));
    const QString depot = separator >= 0 ? old_event.description.left(separator) : QStringLiteral("Merkez");
    stock::StockManager* manager =
        &kind_stock_manager(services, line_stock_kind(definition_books(services), product, QString(), type_text));
    std::optional<bool> took_out;
    if (contains_any(type_text, {"GIRIS", "GİRİŞ", "ALIŞ"}))
      took_out = false;
    else if (contains_any(type_text, {"CIKIS", "ÇIKIŞ", "SATIŞ"}))
      took_out = true;
    if (!took_out || product.isEmpty() || !(quantity > 0)) return plan;
    StockUndo undo{.manager = manager, .product = product, .quantity = quantity, .depot = depot, .put_back = *took_out,
                   .price = 0.0};
    if (*took_out) undo.price = average_cost(*manager, product, depot);
    plan.stock = undo;
    return plan;
  }
  plan.money_line = old_event;
  return plan;
}

// Marked deleted by the manager of the account holding it, with its change event.
bool delete_money_row(const QuickEntryServices& services, const QString& id, core::Cursor& cursor) {
  for (const TransactionManagers* managers : {&services.cash_managers, &services.card_managers})
    for (cash::FinancialTransactionManager* manager : *managers)
      if (manager && manager->delete_item(id, &cursor)) return true;
  return false;
}

// The live money rows that name the line, locked: a repair payment's line names the repair, and
// its money row names the line. A repair payment stored before its row named it is found by what
// the delivery wrote: the income of its amount and currency on its day, described after the
// customer, naming nothing.
QStringList money_rows_naming(const QuickEntryServices& services, const CustomerHistoryEvent& line,
                              core::Cursor& cursor) {
  const QString& profile_id = need(services.customer_history_manager, "customer_history_manager").profile_id;
  cursor.execute(QStringLiteral("SELECT id FROM financial_transactions WHERE related_record_id = %s AND "
                                "profile_id = %s AND COALESCE(is_deleted, 0) = 0 ORDER BY id FOR UPDATE"),
                 {line.id, profile_id});
  QStringList ids;
  for (const core::Row& row : cursor.fetchall()) ids << row.value(QStringLiteral("id")).toString();
  if (!ids.isEmpty() || entry_type_text(line.event_type) != QLatin1String("TAMIR TAHSILATI")) return ids;
  const std::optional<QDateTime> at = stored_moment(services, line);
  if (!at || !(line.credit_original > 0)) return ids;
  const QString description = QStringLiteral("Tamir Tahsilatı - ") + line.person_full_name;
  cursor.execute(QStringLiteral("SELECT id, description FROM financial_transactions WHERE profile_id = %s AND "
                                "related_record_id IS NULL AND COALESCE(is_deleted, 0) = 0 AND transaction_type = "
                                "'Income' AND description = %s AND amount = %s AND currency = %s AND "
                                "transaction_date = %s ORDER BY id FOR UPDATE"),
                 {profile_id, description, line.credit_original, line.currency.value_or(QString()),
                  at->date().toString(Qt::ISODate)});
  // The server compares text blind to case.
  for (const core::Row& row : cursor.fetchall())
    if (row.value(QStringLiteral("description")).toString() == description)
      return {row.value(QStringLiteral("id")).toString()};
  return ids;
}

void undo_money_line(const QuickEntryServices& services, const CustomerHistoryEvent& line, core::Cursor& cursor) {
  const QString related_id = line.related_id.value_or(QString());
  if (!related_id.isEmpty()) {
    delete_money_row(services, related_id, cursor);
    need(services.debt_manager, "debt_manager").delete_item(related_id, &cursor);
  }
  for (const QString& id : money_rows_naming(services, line, cursor)) delete_money_row(services, id, cursor);
}

// The new product line's kind: the old line's own when the product stays, else the new product's
// own (`product_stock_kind`), the old line's kind breaking a tie.
QString edit_kind(const QuickEntryServices& services, const CustomerHistoryEvent& old_event, const QString& type_text,
                  const QString& product) {
  const HistoryDescription record = HistoryDescription::read(old_event.description);
  QString old_product = record.main_product();
  if (old_product.isEmpty()) old_product = old_event.currency.value_or(QString());
  const DefinitionBooks books = definition_books(services);
  const QString old_kind = line_stock_kind(books, old_product, record.mode(), type_text);
  return product == old_product ? old_kind : product_stock_kind(books, product, old_kind);
}

// Whether the new product line takes goods in: as the old line's record moved them, for a line
// paid on the spot (no debt nor credit) or priced by its counter-values too; else as its credit
// tells.
bool edit_takes_in(const CustomerHistoryEvent& old_event) {
  if (is_stock_record(old_event.description))
    return !is_outgoing_mode(HistoryDescription::read(old_event.description).mode());
  return old_event.credit_original > 0;
}

}  // namespace

QString entry_type_text(const QString& event_type) { return core::unicode_upper(_normalize_text(event_type)); }

EntryDeletePath entry_delete_path(const CustomerHistoryEvent& event, bool affect_cash) {
  if (entry_type_text(event.event_type).contains(kTransferWord)) return EntryDeletePath::Transfer;
  return affect_cash ? EntryDeletePath::Reversal : EntryDeletePath::ListOnly;
}

QString entry_delete_question(const CustomerHistoryEvent& event, bool affect_cash) {
  QString note;
  switch (entry_delete_path(event, affect_cash)) {
    case EntryDeletePath::Transfer:
      note = QStringLiteral("(DİKKAT: Bu bir VİRMAN işlemidir. Karşı taraftaki kayıt da silinecektir.)");
      break;
    case EntryDeletePath::Reversal:
      note = QStringLiteral("(DİKKAT: Stok ve Kasa bakiyeleri de geri alınacak!)");
      break;
    case EntryDeletePath::ListOnly:
      note = QStringLiteral("(NOT: Sadece listeden silinecek, bakiyeler etkilenmeyecek.)");
      break;
  }
  // The line as the statement shows it: a record is a summary there, and its stored text is for no
  // cashier to read.
  QString shown = statement_description_text(event);
  if (HistoryDescription::read(event.description).is_json() && shown == event.description)
    shown = _normalize_text(event.event_type);
  return QStringLiteral("'") + shown + QStringLiteral("' işlemini silmek istediğinize emin misiniz?\n\n") + note;
}

QString entry_delete_status(const EntryDeleteOutcome& outcome) {
  switch (outcome.path) {
    case EntryDeletePath::Transfer:
      return outcome.mirror_deleted ? QStringLiteral("Virman işlemi silindi.")
                                    : QStringLiteral("Virman işlemi silindi (karşı taraftaki kayıt bulunamadı).");
    case EntryDeletePath::Reversal:
      if (outcome.reversed) return QStringLiteral("İşlem geri alındı (Stok/Kasa iade edildi).");
      return QStringLiteral("İşlem kaydı silindi. Bu kayıt stok ya da kasa hareketi taşımadığından geri alınacak "
                            "bir şey yoktu.");
    case EntryDeletePath::ListOnly:
      break;
  }
  return QStringLiteral("İşlem kaydı silindi.");
}

namespace {

// The other person of a transfer line: after the arrow of its summary, else its record's receiver
// for a line sent and its sender for a line received.
QString transfer_counterparty(const HistoryDescription& record, bool sent) {
  const QString main_desc = record.main_desc();
  QString other;
  if (main_desc.startsWith(kSentPrefix))
    other = main_desc.mid(kSentPrefix.size());
  else if (main_desc.startsWith(kReceivedPrefix))
    other = main_desc.mid(kReceivedPrefix.size());
  else
    other = sent ? record.target_person() : record.source_person();
  return other.trimmed();
}

// Read and locked on the delete's cursor.
std::optional<QString> find_mirror(const QuickEntryServices& services, const CustomerHistoryEvent& event,
                                   core::Cursor& cursor) {
  const QString type_text = entry_type_text(event.event_type);
  QString mirror_type;
  if (type_text.contains(QStringLiteral("GÖNDERİLEN")))
    mirror_type = kReceivedType;
  else if (type_text.contains(QLatin1String("ALINAN")))
    mirror_type = kSentType;
  else
    return std::nullopt;

  const bool sent = mirror_type == kReceivedType;
  const QString other = transfer_counterparty(HistoryDescription::read(event.description), sent);
  if (other.isEmpty()) return std::nullopt;
  const QString person = event.person_full_name.trimmed();

  CustomerHistoryManager& history = need(services.customer_history_manager, "customer_history_manager");
  // Date, amounts and asset are compared on the stored values; names, types and the asset's exact
  // spelling in C++, since the server compares text blind to case.
  const QString sql = QStringLiteral(
                          "SELECT m.id, m.person_full_name, m.event_type, m.description, m.currency, "
                          "e.currency AS own_currency "
                          "FROM customer_history_events e JOIN customer_history_events m "
                          "ON m.profile_id = e.profile_id AND m.event_date <=> e.event_date "
                          "AND m.debt_original = e.credit_original AND m.credit_original = e.debt_original "
                          "AND m.currency <=> e.currency AND m.id <> e.id "
                          "WHERE e.id = %s AND e.profile_id = %s AND m.person_full_name = %s FOR UPDATE");
  cursor.execute(sql, {event.id, history.profile_id, other});
  const core::Rows rows = cursor.fetchall();
  std::optional<QString> found;
  int matches = 0;
  for (const core::Row& row : rows) {
    if (row.value(QStringLiteral("person_full_name")).toString() != other) continue;
    if (entry_type_text(row.value(QStringLiteral("event_type")).toString()) != mirror_type) continue;
    if (row.value(QStringLiteral("currency")).toString() != row.value(QStringLiteral("own_currency")).toString())
      continue;
    // The mirror names this line's person as its other side: one person's transfers to two others
    // in one second each keep their own mirror.
    const QString named = transfer_counterparty(
        HistoryDescription::read(row.value(QStringLiteral("description")).toString()), !sent);
    if (!named.isEmpty() && named != person) continue;
    found = row.value(QStringLiteral("id")).toString();
    ++matches;
  }
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace

EntryDeleteOutcome delete_statement_entry(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                          const CustomerHistoryEvent& event, bool affect_cash) {
  core::db::DataManager& data_manager = need(services.data_manager, "data_manager");
  CustomerHistoryManager& history = need(services.customer_history_manager, "customer_history_manager");
  EntryDeleteOutcome outcome{.path = entry_delete_path(event, affect_cash)};
  DeleteReversal reversal;
  if (outcome.path == EntryDeletePath::Reversal)
    reversal = plan_delete_reversal(services, depot_manager, event, entry_type_text(event.event_type));

  data_manager.db.transaction_scope([&](core::Cursor& cursor) {
    const QString& profile_id = history.profile_id;
    core::db::name_undo_operation(cursor, profile_id, event.id);
    outcome.mirror_deleted = false;
    outcome.reversed = false;
    if (outcome.path == EntryDeletePath::Transfer) {
      if (const std::optional<QString> mirror = find_mirror(services, event, cursor))
        outcome.mirror_deleted = history.delete_item(*mirror, &cursor);
    } else if (outcome.path == EntryDeletePath::Reversal) {
      if (reversal.stock) {
        apply_stock_undo(*reversal.stock, cursor);
        log_stock_undo(services, *reversal.stock, event.person_full_name, cursor);
      }
      if (reversal.pieces)
        stock::put_pieces_back(data_manager.db, profile_id, *reversal.pieces,
                               need(services.stock_movement_manager, "stock_movement_manager"), services.user_name,
                               undo_meta(), cursor);
      if (reversal.pieces_out)
        stock::take_pieces_out(data_manager.db, profile_id, *reversal.pieces_out,
                               need(services.stock_movement_manager, "stock_movement_manager"), services.user_name,
                               undo_meta(), cursor);
      if (reversal.counter) apply_counter_undo(services, *reversal.counter, profile_id, cursor);
      outcome.reversed = reversal.stock || reversal.pieces || reversal.pieces_out || reversal.counter;
      if (!reversal.related_id.isEmpty() && delete_related_rows(services, profile_id, reversal.related_id, cursor))
        outcome.reversed = true;
      // A counter line's undo takes its own money rows.
      if (!reversal.counter) {
        const QStringList booked = booked_money_rows(services, profile_id, event, cursor);
        delete_rows(services, profile_id, QStringLiteral("financial_transactions"), booked, cursor);
        if (!booked.isEmpty()) outcome.reversed = true;
      }
    }
    if (!history.delete_item(event.id, &cursor))
      qCWarning(lc_crm).noquote() << QStringLiteral("Silinecek kayıt bulunamadı: ") + event.id;
  });
  return outcome;
}

QString edited_entry_date(const QString& day_text, const QString& old_date) {
  const QDate day = QDate::fromString(day_text.trimmed(), QStringLiteral("d.M.yyyy"));
  if (!day.isValid()) return core::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  QTime time(0, 0);
  // A date alone carries no time to keep (the reader would give it the current one).
  if (old_date.contains(QLatin1Char(':')))
    if (const auto old = stock::BarcodeHistoryManager::_parse_event_datetime(old_date))
      time = QTime(old->time().hour(), old->time().minute(), old->time().second());
  return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

EntryEditOutcome edit_statement_entry(const QuickEntryServices& services, stock::DepotManager& depot_manager,
                                      const CustomerHistoryEvent& old_event, const QVariantMap& result,
                                      bool affect_cash) {
  core::db::DataManager& data_manager = need(services.data_manager, "data_manager");
  CustomerHistoryManager& history = need(services.customer_history_manager, "customer_history_manager");
  const QString type_text = entry_type_text(old_event.event_type);
  EditReversal reversal;
  if (affect_cash) reversal = plan_edit_reversal(services, depot_manager, old_event, type_text);

  const QString day_text = text_of(result.value(QStringLiteral("date")));
  const std::optional<QDateTime> old_at = stored_moment(services, old_event);
  const QString old_moment = old_at ? old_at->toString(Qt::ISODate) : QString();
  const QString description = text_of(result.value(QStringLiteral("description")));
  const bool incoming = old_event.credit_original > 0;
  const bool cash_line = text_of(result.value(QStringLiteral("type"))) == QLatin1String("Cash");
  const bool takes_in = edit_takes_in(old_event);
  // Read before the transaction, like the undo's plan.
  const QString kind = cash_line || !affect_cash
                           ? QString()
                           : edit_kind(services, old_event, type_text, text_of(result.value(QStringLiteral("product"))));

  EntryEditOutcome outcome;
  data_manager.db.transaction_scope([&](core::Cursor& cursor) {
    outcome = {};
    name_line_change(cursor);
    if (reversal.stock) {
      apply_stock_undo(*reversal.stock, cursor);
      log_stock_undo(services, *reversal.stock, old_event.person_full_name, cursor);
    }
    if (reversal.pieces)
      stock::put_pieces_back(data_manager.db, history.profile_id, *reversal.pieces,
                             need(services.stock_movement_manager, "stock_movement_manager"), services.user_name,
                             undo_meta(), cursor);
    if (reversal.pieces_out)
      stock::take_pieces_out(data_manager.db, history.profile_id, *reversal.pieces_out,
                             need(services.stock_movement_manager, "stock_movement_manager"), services.user_name,
                             undo_meta(), cursor);
    if (reversal.counter) apply_counter_undo(services, *reversal.counter, history.profile_id, cursor);
    if (reversal.money_line) undo_money_line(services, *reversal.money_line, cursor);
    if (reversal.booked_money)
      delete_rows(services, history.profile_id, QStringLiteral("financial_transactions"),
                  booked_money_rows(services, history.profile_id, old_event, cursor), cursor);

    if (!history.delete_item(old_event.id, &cursor))
      qCWarning(lc_crm).noquote() << QStringLiteral("Düzenlenecek kayıt bulunamadı: ") + old_event.id;

    CustomerHistoryEvent replacement{.person_full_name = old_event.person_full_name,
                                     .event_date = edited_entry_date(day_text, old_moment),
                                     .event_type = QString(),
                                     .description = QString()};
    if (cash_line) {
      const double amount = _safe_to_float(result.value(QStringLiteral("amount")), 0.0);
      const QString currency = text_of(result.value(QStringLiteral("currency")));
      cash::FinancialTransactionManager* manager = nullptr;
      if (const auto account = pair_of(result.value(QStringLiteral("account_data"))); affect_cash && account) {
        const TransactionManagers& managers =
            account->first == QLatin1String("cash") ? services.cash_managers : services.card_managers;
        manager = managers.value(account->second);
      }
      // No amount moves no money: an edit of a settled counter line leaves no empty row in the till.
      if (manager && amount > 0) {
        const core::db::FinancialTransaction row{
            .transaction_date = day_text,
            .transaction_type = incoming ? QStringLiteral("Income") : QStringLiteral("Expense"),
            .original_amount = amount,
            .currency = currency,
            .base_amount = to_base(services, amount, currency),
            .description = old_event.person_full_name + QStringLiteral(" - ") + description,
        };
        manager->add_item(row, &cursor);
        outcome.money_row_id = row.id;
      }
      replacement.event_type = QStringLiteral("DÜZENLENDİ (NAKİT)");
      replacement.credit_original = incoming ? amount : 0.0;
      replacement.debt_original = incoming ? 0.0 : amount;
      replacement.currency = currency;
      replacement.description = description;
      replacement.related_id = outcome.money_row_id;
    } else {
      const double quantity = _safe_to_float(result.value(QStringLiteral("quantity")), 0.0);
      const QString product = text_of(result.value(QStringLiteral("product")));
      const QString depot = text_of(result.value(QStringLiteral("depot")));
      replacement.description = depot + QStringLiteral(" - ") + description;
      // Nothing to move without a product and a quantity.
      if (affect_cash && !product.isEmpty() && quantity > 0) {
        stock::StockManager& book = kind_stock_manager(services, kind);
        double price = 0.0;
        if (const auto definition =
                kind_definitions(services, kind).find_by_attribute(QStringLiteral("product_name"), product))
          price = to_base(services, definition->default_purchase_price, definition->purchase_currency);
        std::optional<double> unit_cost;
        if (takes_in)
          book.add_or_update_stock(product, quantity, price, depot, &cursor);
        else
          unit_cost = stock::remove_stock_or_raise(book, product, quantity, depot, cursor) / quantity;
        // Logged as a quick entry logs its stock change.
        const QString& person = old_event.person_full_name;
        need(services.stock_movement_manager, "stock_movement_manager")
            .add_log(book._stock_type_value(), product, takes_in ? QStringLiteral("Alış") : QStringLiteral("Satış"),
                     quantity, takes_in ? person : depot, takes_in ? depot : person, description, services.user_name,
                     &cursor);
        // Kept so that deleting or editing the line takes back what it moved; a line that moved
        // nothing stays plain text.
        replacement.description = edited_line_record({.kind = kind,
                                                      .took_in = takes_in,
                                                      .product = product,
                                                      .quantity = quantity,
                                                      .depot = depot,
                                                      .unit_cost = unit_cost,
                                                      .text = replacement.description});
      }
      replacement.event_type = takes_in ? QStringLiteral("DÜZENLENDİ (GİRİŞ)") : QStringLiteral("DÜZENLENDİ (ÇIKIŞ)");
      replacement.credit_original = takes_in ? quantity : 0.0;
      replacement.debt_original = takes_in ? 0.0 : quantity;
      replacement.currency = product;
    }
    history.add_item(replacement, &cursor);
    outcome.new_event_id = replacement.id;
  });
  return outcome;
}

}  // namespace crm
