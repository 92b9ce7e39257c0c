// A product debt closed by moving the product itself, on a signed-in window over the real server:
// the rows written to stock, barcode history, the debt, the ledger and the sync queue for pieces
// in and out and for plain quantities; every refusal writing nothing; the entry that routes the
// selected debt by its kind; and the window's four debt actions.

#include "debt_settlement_fixture.h"

#include "modules/stock/barcode_history_manager.h"
#include "modules/stock/stock_manager.h"
#include "support/shown_texts.h"
#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "support/scoped_desktop_locale.h"
#include "support/typed_amounts.h"
#include "ui/widgets/qt_prompts.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace debttest;
using testsupport::PromptCall;

// These two texts are at once the options the entry must offer, in this order, and the scripted
// answers that choose between them.
const QString kMoney = QStringLiteral("Nakit Karşılığı İle Öde/Tahsil Et");
const QString kPhysical = QStringLiteral("Ürünü Fiziksel Olarak Geri Al/Ver");

// Readable in a failure message.
std::string text(const QString& value) { return value.toStdString(); }
// Joining with line breaks lets a table of rows be compared with one string: an empty table equals
// "", and a second ledger row would add a line and fail a check that expects one.
std::string text(const QStringList& lines) { return lines.join(QStringLiteral("\n")).toStdString(); }

// The fields are text because they are typed into table cells; helpers that need a number convert
// the grams themselves.
struct Piece {
  const char* barcode;
  const char* gram;
  const char* karat = "22";
};

class ProductDebtSettlement : public DebtSettlement {
 protected:
  // The window is given two bare tables owned by this fixture, so a test decides exactly which
  // debts are listed and selected. Kolye gets a definition, which sends it through the piece
  // dialog and supplies the price of 2500 seen in the expected rows. Yüzük has none and is settled
  // as a plain quantity.
  void SetUp() override {
    DebtSettlement::SetUp();
    receivables = std::make_unique<QTableWidget>(0, 6);
    payables = std::make_unique<QTableWidget>(0, 6);
    win->receivables_table = receivables.get();
    win->payables_table = payables.get();
    win->product_manager->add_item(core::db::ProductDefinition{.product_name = QStringLiteral("Kolye"),
                                                               .default_purchase_price = 2500,
                                                               .purchase_milyem = 0.916,
                                                               .sale_milyem = 0.916});
  }

  // `debts` as the rows of their side's table; `selected` rows picked in that order.
  void show(const std::vector<DebtRecord>& debts, const std::vector<int>& selected = {0}) {
    // Both sides are emptied, not only the one about to be filled, so a debt left selected by an
    // earlier case cannot be settled by mistake.
    for (QTableWidget* table : {receivables.get(), payables.get()}) {
      table->clearSelection();
      table->setRowCount(0);
    }
    for (const DebtRecord& debt : debts) {
      QTableWidget& table = debt.record_type == QLatin1String("Receivable") ? *receivables : *payables;
      const int row = table.rowCount();
      table.insertRow(row);
      auto* first = new QTableWidgetItem(debt.person_full_name);
      // The debt's id rides on the first cell as user data; the visible cells hold only the name
      // and the date.
      first->setData(Qt::UserRole, debt.id);
      table.setItem(row, 0, first);
      table.setItem(row, 1, new QTableWidgetItem(debt.transaction_date));
    }
    // The first debt decides on which side rows are selected, so `debts` must not be empty and the
    // row numbers must belong to that side's table.
    QTableWidget& table = debts.front().record_type == QLatin1String("Receivable") ? *receivables : *payables;
    // Select adds to what is already selected, so several rows can be picked and {1, 0} selects
    // row 1 before row 0.
    for (int row : selected)
      table.selectionModel()->select(table.model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  // A piece of `product` in `depot` with its buy entry in the barcode history.
  void stock_piece(const char* product, const Piece& piece, const char* depot = "Vitrin") {
    // One barcode is one stock row with quantity 1, and its weight is kept apart in grams. No
    // purchase price is set, which is why a piece left in stock ends with "0" in the expected
    // rows.
    core::db::StockItem item{.item_type = QString::fromUtf8(product),
                             .quantity = 1.0,
                             .depot_name = QString::fromUtf8(depot)};
    item.unique_barcode = QString::fromLatin1(piece.barcode);
    item.quantity_gr = QString::fromLatin1(piece.gram).toDouble();
    win->stock_manager->add_item(item);
    // The seller, the price of 100 and the method are fixed, so the expected history shows that a
    // sale leaves the buying half of the entry untouched.
    win->barcode_history_manager->register_buy(item.unique_barcode, item.item_type, item.quantity_gr,
                                               QString::fromLatin1(piece.karat), QStringLiteral("Toptancı"), 100,
                                               QStringLiteral("Alış"));
  }

  // What the closer saw. `acted` means some modal came up, `opened` that it was the piece dialog,
  // and a quantity of -1 that it was not.
  struct PieceDialog {
    bool acted = false;
    bool opened = false;
    QString mode, product;
    int quantity = -1;
  };
  // Types `pieces` into the next piece dialog and presses OK (cancels it for none). With `as_given`
  // the dialog hands back the pieces as they stand, without its own checks.
  std::shared_ptr<PieceDialog> pieces_dialog(const std::vector<Piece>& pieces, bool as_given = false) {
    // Shared between the caller and the closer: the closer runs later, inside the modal loop of
    // the call under test, and the caller reads the result after that call returns.
    auto seen = std::make_shared<PieceDialog>();
    // This only arms the closer. It has to be called before the settlement starts, since the
    // settlement blocks as soon as its dialog is up.
    testsupport::on_next_modal([seen, pieces, as_given](QWidget* modal) {
      seen->acted = true;
      auto* d = dynamic_cast<stock::AdvancedGoldEntryDialog*>(modal);
      // Another dialog is cancelled instead of left open, because an open modal would keep the
      // call under test from returning. `opened` stays false and the case fails on that.
      if (!d) {
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        return;
      }
      *seen = {true, true, d->mode, d->product_name, d->quantity};
      if (pieces.empty()) {
        d->reject();
        return;
      }
      // Writing the rows directly and accepting skips verify(), so faulty pieces reach the
      // settlement and its own checks are tested.
      if (as_given) {
        d->data_rows.clear();
        for (const Piece& p : pieces)
          d->data_rows.push_back({.barcode = QString::fromLatin1(p.barcode),
                                  .gram = QString::fromLatin1(p.gram).toDouble(),
                                  .karat = QString::fromLatin1(p.karat)});
        d->accept();
        return;
      }
      // The loop stops at the shorter of the two: surplus pieces are not typed, and rows without a
      // piece stay as the dialog made them.
      for (int row = 0; row < d->table->rowCount() && row < static_cast<int>(pieces.size()); ++row) {
        const Piece& p = pieces[static_cast<std::size_t>(row)];
        d->table->item(row, stock::AdvancedGoldEntryDialog::BARCODE)->setText(QString::fromLatin1(p.barcode));
        d->table->item(row, stock::AdvancedGoldEntryDialog::GROSS)->setText(QString::fromLatin1(p.gram));
        d->table->item(row, stock::AdvancedGoldEntryDialog::KARAT)->setText(QString::fromLatin1(p.karat));
      }
      d->verify();
      // If verify() refused the rows the dialog is still open, so it is cancelled to let the
      // settlement go on.
      if (d->result() != QDialog::Accepted) d->reject();
    });
    return seen;
  }

  // A closer that found no dialog would take a later one: it gets a spare dialog of its own.
  static void release(bool acted) {
    // A closer that has met a modal is used up and nothing is left to clear.
    if (acted) return;
    QDialog spare;
    // The waiting closer finds that the spare is no piece dialog and cancels it. The timer is the
    // way out after three seconds if no closer comes, so exec() cannot hang.
    QTimer::singleShot(3000, &spare, &QDialog::reject);
    spare.exec();
  }

  // Rows marked deleted are left out, and the left join keeps a row whose depot is missing. As an
  // example, "Yüzük|2|0||Vitrin|0" reads: product, quantity 2, 0 grams, no barcode, depot,
  // purchase price 0.
  QStringList stock() {
    return lines(QStringLiteral("SELECT s.*, d.name AS depot FROM stock_items s LEFT JOIN depots d ON d.id = s.depot_id "
                                "WHERE COALESCE(s.is_deleted, 0) = 0 ORDER BY s.item_type_name, s.unique_barcode"),
                 {"item_type_name", "quantity", "quantity_gr", "unique_barcode", "depot", "purchase_price_base"});
  }
  // The sale time is cut to its date so the expected text does not depend on the hour. The depot
  // comes from the last entry of the movements. An unsold piece therefore ends in "0||0|||": not
  // sold, no buyer, price 0, and no method, date or movement depot.
  QStringList history() {
    return lines(QStringLiteral("SELECT *, DATE_FORMAT(sell_date, '%Y-%m-%d') AS sold_on, "
                                "JSON_UNQUOTE(JSON_EXTRACT(movements_json, '$[last].depot')) AS last_depot "
                                "FROM barcode_history ORDER BY barcode"),
                 {"barcode", "product_type", "gram", "karat", "buy_from", "buy_price", "buy_method", "is_sold",
                  "sell_to", "sell_price", "sell_method", "sold_on", "last_depot"});
  }
  // Ledger lines with the debt they point at.
  QStringList product_ledger() {
    return lines(QStringLiteral("SELECT * FROM customer_history_events ORDER BY created_at"),
                 {"person_full_name", "event_type", "debt_original", "credit_original", "currency", "description",
                  "related_id"});
  }
  // Adds the two stock tables to the counts the fixture already takes, so a refusal can be checked
  // against every table in the map at once.
  QMap<QString, qint64> all_counts() {
    QMap<QString, qint64> out = counts();
    for (const char* table : {"stock_items", "barcode_history"})
      out.insert(QString::fromLatin1(table), managertest::count(db(), QString::fromLatin1(table)));
    return out;
  }
  // The state a refused settlement must leave untouched: rows as text, the sync queue, and the row
  // counts.
  struct Snapshot {
    QStringList stock, history, ledger, queued;
    QMap<QString, qint64> counts;
  };
  // The values are matched to the members by position, so the order here must follow the struct.
  Snapshot snapshot() { return {stock(), history(), product_ledger(), queued(), all_counts()}; }
  // One text for the whole state, so a failed comparison shows which rows differ. The counts come
  // from a sorted map, so equal states always give equal text.
  static std::string describe(const Snapshot& s) {
    QStringList counted;
    for (auto it = s.counts.begin(); it != s.counts.end(); ++it) counted << it.key() + "=" + QString::number(it.value());
    return text(QStringList{"stock:", s.stock.join("\n"), "history:", s.history.join("\n"), "ledger:",
                            s.ledger.join("\n"), "queued:", s.queued.join(", "), counted.join(", ")});
  }

  std::unique_ptr<QTableWidget> receivables, payables;
};

// ---- what a settlement writes ----

TEST_F(ProductDebtSettlement, WritesAsTable) {
  // Read once, for the payment date of the debt and the sale date of the pieces in the expected
  // rows.
  const QString today = iso_today();
  struct Case {
    const char* name;
    DebtFields debt;
    std::vector<Piece> in_stock;  // pieces of the debt's product in Vitrin beforehand
    double plain_stock;           // a plain quantity of the debt's product in Vitrin beforehand
    std::vector<Piece> pieces;    // typed into the piece dialog; none: no dialog expected
    QStringList stock;
    QStringList history;
    QString ledger;  // the line, "@" standing for the debt's id
    QString debt_after;
    QStringList queued;
  };
  // Amounts traced: 3 owed less 1 paid leaves 2. Pieces in weigh 5.5 + 1228.75 = 1,234.250 gr,
  // pieces out 7 + 5.5 = 12.500 gr. A receivable is closed with 2 in the credit column, a payable
  // with 2 in the debt column. Pieces that leave are deleted from stock, whereas a plain quantity
  // that runs out stays as a row with 0.
  const Case cases[] = {
      {"2 left of 3, a product without definition",
       {.debt_type = "Product", .product = "Yüzük", .quantity = 3, .paid_quantity = 1},
       {},
       0,
       {},
       {"Yüzük|2|0||Vitrin|0"},
       {},
       "Ayşe Yılmaz|Alacak Kapatma (Ürün)|0|2|Yüzük|Yüzük fiziksel alındı - Depo: Vitrin - 2.000 adet|@",
       "0|1|" + today + "|3",
       {"stock_items|ADD", "debt_records|UPDATE", "customer_history_events|ADD"}},
      // Quantities are stored with four places: 2.00005 comes back as 2.0001, one tolerance from 2.
      {"2 pieces in for 2.00005 owed, priced by the definition",
       {.debt_type = "Product", .total = 4800, .product = " Kolye ", .quantity = 2.00005},
       {},
       0,
       {{"KL1", "5.5", "22"}, {"KL2", "1228.75", "14"}},
       {"Kolye|1|5.5|KL1|Vitrin|2500", "Kolye|1|1228.75|KL2|Vitrin|2500"},
       {"KL1|Kolye|5.5|22|Ayşe Yılmaz|2500|Ürün Borcu Tahsilatı|0||0|||",
        "KL2|Kolye|1228.75|14|Ayşe Yılmaz|2500|Ürün Borcu Tahsilatı|0||0|||"},
       "Ayşe Yılmaz|Alacak Kapatma (Ürün)|0|2|Kolye|Kolye fiziksel alındı - Depo: Vitrin - 1,234.250 gr|@",
       "4800|1|" + today + "|2.0001",
       {"stock_items|ADD", "barcode_history|ADD", "stock_items|ADD", "barcode_history|ADD", "debt_records|UPDATE",
        "customer_history_events|ADD"}},
      {"pieces out by barcode",
       {.record_type = "Payable", .debt_type = "Product", .product = "Kolye", .quantity = 2},
       {{"KL1", "5.5", "22"}, {"KL2", "6", "22"}, {"KL3", "7", "22"}},
       0,
       {{"KL3", "7", "22"}, {"KL1", "5.5", "22"}},
       {"Kolye|1|6|KL2|Vitrin|0"},
       {"KL1|Kolye|5.5|22|Toptancı|100|Alış|1|Ayşe Yılmaz|2500|Ürün Borcu Ödemesi|" + today + "|Vitrin",
        "KL2|Kolye|6|22|Toptancı|100|Alış|0||0|||",
        "KL3|Kolye|7|22|Toptancı|100|Alış|1|Ayşe Yılmaz|2500|Ürün Borcu Ödemesi|" + today + "|Vitrin"},
       "Ayşe Yılmaz|Borç Ödeme (Ürün)|2|0|Kolye|Kolye fiziksel verildi - Depo: Vitrin - 12.500 gr|@",
       "0|1|" + today + "|2",
       {"stock_items|DELETE", "stock_items|DELETE", "barcode_history|UPDATE", "barcode_history|UPDATE",
        "debt_records|UPDATE", "customer_history_events|ADD"}},
      {"a plain quantity out, 2 of 2 held",
       {.record_type = "Payable", .debt_type = "Product", .product = "Yüzük", .quantity = 2},
       {},
       2,
       {},
       {"Yüzük|0|0||Vitrin|0"},
       {},
       "Ayşe Yılmaz|Borç Ödeme (Ürün)|2|0|Yüzük|Yüzük fiziksel verildi - Depo: Vitrin - 2.000 adet|@",
       "0|1|" + today + "|2",
       {"stock_items|UPDATE", "debt_records|UPDATE", "customer_history_events|ADD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one database, so the rows of the case before are removed; otherwise they
    // would show up in these full-table comparisons.
    for (const char* table : {"stock_items", "barcode_history", "customer_history_events", "debt_records"})
      db().execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
    // " Kolye " is stored with its spaces, but the question, the dialog and the written rows must
    // use the trimmed name.
    const QString product = QString::fromUtf8(c.debt.product).trimmed();
    for (const Piece& piece : c.in_stock) stock_piece(c.debt.product, piece);
    if (c.plain_stock > 0) win->stock_manager->add_or_update_stock(product, c.plain_stock, 0.0, QStringLiteral("Vitrin"));
    const DebtRecord debt = add(c.debt);
    // Preparing the stock and the debt may queue changes too. Emptying the queue after that, and
    // before the call, leaves only what the settlement itself sends.
    db().execute(QStringLiteral("DELETE FROM local_sync_queue"));
    show({debt});
    // The answer has to be waiting before the call, since the question is asked in the middle of
    // it.
    prompts().answer(QStringLiteral("Vitrin"));
    // Armed even when no pieces are listed: a piece dialog that opened all the same would then be
    // closed and reported by `opened`.
    const auto dialog = pieces_dialog(c.pieces);
    const qsizetype boxes_before = boxes();

    win->crm_manager->_handle_product_payment(debt.record_type);

    EXPECT_EQ(boxes(), boxes_before + 1) << "only the depot question: " << last_box().toStdString();
    const PromptCall& depot_question = prompts().calls().last();
    EXPECT_EQ(text(depot_question.title), "Depo Seçin");
    EXPECT_EQ(text(depot_question.text), text("'" + product + "' için kullanılacak depoyu seçin:"));
    // The depot can only be chosen from those offered, not typed.
    EXPECT_FALSE(depot_question.editable);
    EXPECT_EQ(dialog->opened, !c.pieces.empty());
    if (dialog->opened) {
      // A receivable brings the product in and a payable sends it out, and the piece dialog has to
      // open in the matching mode.
      EXPECT_EQ(text(dialog->mode), c.debt.record_type == std::string("Receivable") ? "In" : "Out");
      EXPECT_EQ(text(dialog->product), text(product));
      // The dialog asks for whole pieces: a debt of 2.00005 opens it for 2.
      EXPECT_EQ(dialog->quantity, static_cast<int>(c.pieces.size()));
    }
    EXPECT_EQ(text(stock()), text(c.stock));
    EXPECT_EQ(text(history()), text(c.history));
    EXPECT_EQ(text(product_ledger()), text(QString(c.ledger).replace(QLatin1Char('@'), debt.id)));
    EXPECT_EQ(text(debt_row(debt.id)), text(c.debt_after));
    // The order counts as well: stock and barcode history come first, then the debt, and the
    // ledger line last.
    EXPECT_EQ(text(queued()), text(c.queued));
    EXPECT_EQ(text(status()), "Ürün borcu fiziksel ürün hareketiyle kapatıldı.");
    // Cleared so the next case cannot pass on the success text of this one.
    testsupport::shown_texts(*win).clear();
    release(dialog->acted);
  }
}

// ---- refusals: a box, and not a row changed ----

TEST_F(ProductDebtSettlement, RefusalsWriteNothing) {
  // The held quantities sit on either side of the stock tolerance for a debt of 2: 1.999 is
  // refused by the check, 1.9999 gets past it. The piece KL1 is really in the depot, so the cases
  // with KL9 or a blank barcode do not fail merely for want of stock.
  stock_piece("Kolye", {"KL1", "5.5"});
  win->stock_manager->add_or_update_stock(QStringLiteral("Yüzük"), 1.999, 0.0, QStringLiteral("Vitrin"));
  win->stock_manager->add_or_update_stock(QStringLiteral("Küpe"), 1.9999, 0.0, QStringLiteral("Vitrin"));
  const DebtFields kolye_in{.debt_type = "Product", .product = "Kolye", .quantity = 2};
  const DebtFields kolye_out{.record_type = "Payable", .debt_type = "Product", .product = "Kolye", .quantity = 1};
  struct Case {
    const char* name;
    DebtFields debt;
    bool depot_asked;
    bool piece_dialog;
    std::vector<Piece> pieces;  // none: the piece dialog is cancelled
    // True sends the pieces past the dialog's own checks, so the refusal has to come from the
    // settlement.
    bool as_given;
    const char* box;  // empty: none
  };
  // The first rows end before any depot is asked for: 2 less 1.9995 leaves 0.0005, which counts as
  // nothing. With 2.5 left, the depot is asked but no piece dialog follows, because pieces are
  // whole. The boxes titled "Hata" report a failure while the debt was being closed, and the
  // unchanged snapshot shows that such a failure leaves nothing behind.
  const Case cases[] = {
      {"a money debt", {.total = 100}, false, false, {}, false,
       "Uyarı / Bu kayıt ürün borcu değil. Nakit ödeme ekranını kullanın."},
      {"0.0005 left", {.debt_type = "Product", .product = "Kolye", .quantity = 2, .paid_quantity = 1.9995}, false,
       false, {}, false, "Bilgi / Bu ürün borcu için kapatılacak bakiye kalmadı."},
      {"no product name", {.debt_type = "Product", .product = "  ", .quantity = 2}, false, false, {}, false,
       "Bilgi / Bu ürün borcu için kapatılacak bakiye kalmadı."},
      {"2.5 left of a defined product", {.debt_type = "Product", .product = "Kolye", .quantity = 2.5}, true, false,
       {}, false, "Uyarı / Altın ürün borçlarında miktar tam sayı olmalıdır."},
      {"the piece dialog cancelled", kolye_in, true, true, {}, false, ""},
      {"a piece of 0 grams", kolye_in, true, true, {{"KL7", "5"}, {"KL8", "0"}}, false,
       "Uyarı / Altın detayları eksik. İşlem iptal edildi."},
      {"a piece without barcode coming in", kolye_in, true, true, {{"KL7", "5"}, {"", "4"}}, true,
       "Uyarı / Altın detayları eksik. İşlem iptal edildi."},
      {"fewer pieces than owed", kolye_in, true, true, {{"KL7", "5"}}, true,
       "Uyarı / Altın detayları eksik. İşlem iptal edildi."},
      {"1.999 held for 2", {.record_type = "Payable", .debt_type = "Product", .product = "Yüzük", .quantity = 2},
       true, false, {}, false, "Uyarı / Yetersiz stok. 'Vitrin' deposunda 1.999 adet var."},
      {"1.9999 held for 2: the check passes, the removal does not",
       {.record_type = "Payable", .debt_type = "Product", .product = "Küpe", .quantity = 2}, true, false, {}, false,
       "Hata / Ürün borcu kapatılamadı: Stok düşümü yapılamadı: Küpe / Vitrin / 2.0"},
      {"pieces out without barcodes", kolye_out, true, true, {{" ", "5.5"}}, true,
       "Hata / Ürün borcu kapatılamadı: Çıkış için geçerli barkod bulunamadı."},
      {"a piece out that is not in the depot", kolye_out, true, true, {{"KL9", "5.5"}}, true,
       "Hata / Ürün borcu kapatılamadı: Barkodlu stok düşümü yapılamadı: KL9 / Vitrin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DebtRecord debt = add(c.debt);
    show({debt});
    // Taken after the debt is added, so that the debt itself does not count as a change.
    const Snapshot before = snapshot();
    const qsizetype calls_before = prompts().calls().size();
    if (c.depot_asked) prompts().answer(QStringLiteral("Vitrin"));
    const auto dialog = pieces_dialog(c.pieces, c.as_given);

    win->crm_manager->_handle_product_payment(debt.record_type);

    QStringList asked;
    // Only the prompts of this case are collected, with questions and boxes in the order they
    // appeared.
    for (const PromptCall& call : prompts().calls().mid(calls_before)) asked << call.title + " / " + call.text;
    QStringList want;
    if (c.depot_asked) want << "Depo Seçin / '" + QString::fromUtf8(c.debt.product) + "' için kullanılacak depoyu seçin:";
    // An empty text means that the settlement ends without a box, as it does when the piece dialog
    // is cancelled.
    if (*c.box) want << QString::fromUtf8(c.box);
    EXPECT_EQ(text(asked), text(want));
    EXPECT_EQ(dialog->opened, c.piece_dialog);
    EXPECT_EQ(describe(snapshot()), describe(before));
    // Fields 1 and 2 of the debt row are the paid mark and the payment date: still 0 and still
    // empty.
    EXPECT_EQ(debt_row(debt.id).section(QLatin1Char('|'), 1, 2), "0|");
    // The success text must not appear after a refusal.
    EXPECT_EQ(status(), QString());
    release(dialog->acted);
  }
}

// The same open debt is tried three times. The first two attempts have to leave it untouched,
// otherwise the last one would find nothing to settle.
TEST_F(ProductDebtSettlement, DepotChoiceFollowsTheUser) {
  const DebtRecord debt = add({.debt_type = "Product", .product = "Yüzük", .quantity = 1});
  show({debt});
  const Snapshot before = snapshot();
  // The user's allowed depots are ids, while the question lists names, so the test needs both for
  // the same depot.
  const QString atolye_id = win->depot_manager->get_id_by_name(QStringLiteral("Atölye")).value();

  // A staff member without any allowed depot gets none offered, not a built-in one.
  win->current_user = {{"role", "employee"}, {"allowed_depots", QStringList()}};
  win->crm_manager->_handle_product_payment(QStringLiteral("Receivable"));
  EXPECT_EQ(text(last_box()), "Uyarı / Kullanabileceğiniz bir depo yok.");
  EXPECT_EQ(describe(snapshot()), describe(before));

  win->current_user = {{"role", "employee"}, {"allowed_depots", QStringList{atolye_id}}};
  // An invalid QVariant is the scripted form of pressing Cancel.
  prompts().answer(QVariant());
  win->crm_manager->_handle_product_payment(QStringLiteral("Receivable"));
  // Even a single allowed depot is asked for and not chosen silently; it is merely preselected.
  EXPECT_EQ(prompts().calls().last().options, QStringList{"Atölye"});
  EXPECT_EQ(prompts().calls().last().current, 0);
  EXPECT_EQ(describe(snapshot()), describe(before)) << "a cancelled depot choice ends quietly";

  prompts().answer(QStringLiteral("Atölye"));
  win->crm_manager->_handle_product_payment(QStringLiteral("Receivable"));
  EXPECT_EQ(text(stock()), "Yüzük|1|0||Atölye|0");
}

// The ledger line is the last write of a settlement, so making it fail tests the undoing of
// everything before it: stock, barcode history, the debt and the queued changes.
TEST_F(ProductDebtSettlement, FailureAtTheLedgerLeavesEveryTableAsItWas) {
  stock_piece("Kolye", {"KL1", "5.5"});
  const DebtRecord in = add({.debt_type = "Product", .product = "Kolye", .quantity = 2});
  const DebtRecord out = add({.record_type = "Payable", .debt_type = "Product", .product = "Kolye", .quantity = 1});
  // The trigger raises an error on each insert into the ledger table, so the failure comes from
  // the database server itself while the settlement is writing.
  db().execute(QStringLiteral("CREATE TRIGGER ledger_refused BEFORE INSERT ON customer_history_events FOR EACH ROW "
                              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  const Snapshot before = snapshot();
  // Both directions are tried, because pieces coming in add rows and pieces going out delete and
  // change them, and each has to be undone.
  for (const auto& [debt, pieces] : {std::pair{in, std::vector<Piece>{{"KL5", "5"}, {"KL6", "6"}}},
                                     std::pair{out, std::vector<Piece>{{"KL1", "5.5"}}}}) {
    SCOPED_TRACE(debt.record_type.toStdString());
    show({debt});
    prompts().answer(QStringLiteral("Vitrin"));
    pieces_dialog(pieces);
    testsupport::LogLines log;
    win->crm_manager->_handle_product_payment(debt.record_type);
    EXPECT_TRUE(last_box().startsWith("Hata / Ürün borcu kapatılamadı: ")) << last_box().toStdString();
    // The failure is logged exactly once, besides the box shown to the user.
    EXPECT_EQ(log.count_containing(QStringLiteral("Ürün borcu kapatma hatası: ")), 1);
    EXPECT_EQ(describe(snapshot()), describe(before));
    // Unpaid, without a payment date and with no quantity settled, so the debt can be tried again.
    EXPECT_EQ(debt_row(debt.id), "0|0||0");
    EXPECT_EQ(status(), QString());
  }
  // Removed so that ledger lines can be written again. The checks above do not end the test when
  // they fail, so this line is still reached.
  db().execute(QStringLiteral("DROP TRIGGER ledger_refused"));
}

TEST_F(ProductDebtSettlement, DebtGoneBeforeItsUpdate) {
  const DebtRecord debt = add({.debt_type = "Product", .product = "Yüzük", .quantity = 1});
  show({debt});
  // The record is read, then disappears while the depot question is open.
  prompts().answer(QStringLiteral("Vitrin"));
  // The hook runs as the depot question is asked, which is after the debt was read and before
  // anything is written. That is the moment in which another user could remove the record.
  prompts().on_call = [&](const PromptCall& call) {
    if (call.title == QStringLiteral("Depo Seçin")) db().execute(QStringLiteral("DELETE FROM debt_records"));
  };
  // Taken while the debt still exists, since the hook deletes it only during the call.
  const Snapshot before = snapshot();
  win->crm_manager->_handle_product_payment(QStringLiteral("Receivable"));
  // The hook refers to this test's locals, so it is taken off before they go out of scope.
  prompts().on_call = nullptr;
  EXPECT_EQ(text(last_box()), "Hata / Ürün borcu kapatılamadı: Borç kaydı bulunamadı.");
  Snapshot after = snapshot();
  // The missing debt row is the test's own doing. Its count is put back so that the comparison
  // covers only what the settlement did.
  after.counts.insert(QStringLiteral("debt_records"), before.counts.value(QStringLiteral("debt_records")));
  EXPECT_EQ(describe(after), describe(before)) << "no stock and no ledger line without the debt";
}

// ---- the entry that routes the selected debt ----

TEST_F(ProductDebtSettlement, EntryRoutesByKind) {
  struct Case {
    const char* name;
    DebtFields debt;
    const char* record_type;
    // Given in the order of the questions: the way first, then the amount. An invalid QVariant
    // cancels that question.
    QVariantList answers;  // for the way of settlement and the amount
    bool way_asked;
    bool amount_asked;
    double payment_dialog;  // the total it opened with; -1: not opened
    const char* box;
  };
  // The payment dialog opens with what is left: 100 less 40 gives 60. An empty kind is treated as
  // money. For a product paid in money, 0.00 and -5.0 end quietly, while 0.01 is the smallest
  // amount tried that opens the dialog. The physical way with 2 of 2 settled ends in the goods
  // settlement's own notice, which shows that the call was handed on.
  const Case cases[] = {
      {"a paid record", {.total = 100, .paid = 100, .is_paid = true}, "Receivable", {}, false, false, -1, ""},
      {"a money debt", {.total = 100, .paid = 40}, "Receivable", {}, false, false, 60, ""},
      {"an empty kind", {.debt_type = "", .total = 70}, "Receivable", {}, false, false, 70, ""},
      {"a payable money debt", {.record_type = "Payable", .total = 30}, "Payable", {}, false, false, 30, ""},
      {"the way cancelled", {.debt_type = "Product", .product = "Bilezik", .quantity = 2}, "Receivable",
       {QVariant()}, true, false, -1, ""},
      {"an amount of 0.00", {.debt_type = "Product", .product = "Bilezik", .quantity = 2}, "Receivable",
       {kMoney, 0.0}, true, true, -1, ""},
      {"a negative amount", {.debt_type = "Product", .product = "Bilezik", .quantity = 2}, "Receivable",
       {kMoney, -5.0}, true, true, -1, ""},
      {"the amount cancelled", {.debt_type = "Product", .product = "Bilezik", .quantity = 2}, "Receivable",
       {kMoney, QVariant()}, true, true, -1, ""},
      {"an amount of 0.01", {.debt_type = "Product", .product = "Bilezik", .quantity = 2}, "Receivable",
       {kMoney, 0.01}, true, true, 0.01, ""},
      {"the physical way", {.debt_type = "Product", .product = "Bilezik", .quantity = 2, .paid_quantity = 2},
       "Receivable", {kPhysical}, true, false, -1, "Bilgi / Bu ürün borcu için kapatılacak bakiye kalmadı."},
      {"a payable call with only a receivable selected", {.total = 100}, "Payable", {}, false, false, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DebtRecord debt = add(c.debt);
    show({debt});
    for (const QVariant& answer : c.answers) prompts().answer(answer);
    const qsizetype calls_before = prompts().calls().size();
    // No payment part is given: the closer only records whether the dialog opened and with what
    // total, so nothing may be booked in any of these cases.
    const auto seen = pay({});
    const auto before = all_counts();

    win->crm_manager->_handle_debt_payment(QString::fromLatin1(c.record_type));

    const QList<PromptCall> asked = prompts().calls().mid(calls_before);
    // Walks through the recorded prompts: the expected questions are taken off first, and whatever
    // remains must be the closing box.
    qsizetype at = 0;
    if (c.way_asked) {
      // Has to stop the test, because the lines below would otherwise read past the end of the
      // list.
      ASSERT_GT(asked.size(), at);
      EXPECT_EQ(asked[at].kind, PromptCall::Kind::ItemChoice);
      EXPECT_EQ(asked[at].title, "Ödeme Yöntemi Seçin");
      EXPECT_EQ(asked[at].text, "Bu 'Bilezik' borcunu nasıl kapatmak istersiniz?");
      EXPECT_EQ(asked[at].options, (QStringList{kMoney, kPhysical}));
      EXPECT_EQ(asked[at].current, 0);
      EXPECT_FALSE(asked[at].editable);
      ++at;
    }
    if (c.amount_asked) {
      ASSERT_GT(asked.size(), at);
      EXPECT_EQ(asked[at].kind, PromptCall::Kind::NumberInput);
      EXPECT_EQ(asked[at].title, "Nakit Karşılığı");
      EXPECT_EQ(asked[at].text, "2.0 Bilezik için nakit karşılığını girin (" + win->display_currency + "):");
      EXPECT_EQ(asked[at].decimals, 2);
      EXPECT_EQ(asked[at].proposed, "0");
      ++at;
    }
    QStringList boxes_shown;
    // A question that was not expected also lands here and makes the comparison fail.
    for (; at < asked.size(); ++at) boxes_shown << asked[at].title + " / " + asked[at].text;
    EXPECT_EQ(text(boxes_shown), c.box);
    // A total of -1 stands for a payment dialog that must not open; real totals are never negative
    // here.
    EXPECT_EQ(seen->opened, c.payment_dialog >= 0);
    if (seen->opened) {
      EXPECT_DOUBLE_EQ(seen->total, c.payment_dialog);
    }
    EXPECT_EQ(all_counts(), before);
    release(seen->acted);
  }
}

// The scripted prompts with the program's own number prompt in place of the scripted one.
class RealNumberPrompt : public prompts::Prompts {
 public:
  // Installing happens while the last member is set up, so the other two are ready before a prompt
  // can arrive. The prompts given are kept by reference and must outlive this object.
  explicit RealNumberPrompt(prompts::Prompts& rest) : rest_(rest), previous_(prompts::install(this)) {}
  // Puts back whatever was installed before, so such objects have to be destroyed in the reverse
  // order of their creation.
  ~RealNumberPrompt() override { prompts::install(previous_); }
  // Passed on, as are the other prompts below, so scripted answers are still used up and calls
  // still recorded.
  int message(const prompts::Message& m) override { return rest_.message(m); }
  std::optional<QString> text_input(QWidget* parent, const QString& title, const QString& label, const QString& text,
                                    bool password) override {
    return rest_.text_input(parent, title, label, text, password);
  }
  std::optional<QString> item_choice(QWidget* parent, const QString& title, const QString& label,
                                     const QStringList& items, int current, bool editable) override {
    return rest_.item_choice(parent, title, label, items, current, editable);
  }
  std::optional<double> number_input(QWidget* parent, const QString& title, const QString& label, double value,
                                     int decimals) override {
    // The one prompt not passed on: it opens the program's real dialog, which the test then has to
    // operate by key presses.
    return qt_.number_input(parent, title, label, value, decimals);
  }
  QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override {
    return rest_.save_file_name(parent, caption, proposed, filter);
  }
  QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
    return rest_.open_file_name(parent, caption, folder, filter);
  }
  std::optional<QColor> colour(QWidget* parent, const QColor& initial, const QString& title) override {
    return rest_.colour(parent, initial, title);
  }

 private:
  prompts::Prompts& rest_;
  QtPrompts qt_;
  prompts::Prompts* previous_;
};

// The cash equivalent typed key by key into the real prompt, under C and under the shop's locale:
// the payment opens at, and books, the one figure the text reads as; a text of two readings is
// refused with a message, the prompt stays open, and nothing is booked.
TEST_F(ProductDebtSettlement, TheCashEquivalentIsBookedAsTypedOrRefused) {
  RealNumberPrompt real(prompts());
  for (const char* locale : testsupport::kDesktopLocales) {
    testsupport::ScopedDesktopLocale desktop(locale);
    // Without this check a locale missing on the machine would leave the old one in force, and the
    // loop would test the same thing twice.
    ASSERT_TRUE(desktop.taken()) << locale;
    for (const testsupport::TypedAmount& c : testsupport::kTypedAmounts) {
      SCOPED_TRACE(std::string(locale) + " " + c.typed);
      // Emptied for each text, so that a single row found afterwards can only come from this one.
      db().execute_non_query(QStringLiteral("DELETE FROM financial_transactions"));
      const DebtRecord debt = add({.debt_type = "Product", .product = "Bilezik", .quantity = 2});
      show({debt});
      prompts().answer(kMoney);
      struct Seen {
        QString start, refusal;
        bool stayed_open = false;
      };
      auto seen = std::make_shared<Seen>();
      // A pointer within a pointer, because the payment closer is created only inside the number
      // prompt's callback, while its result is read out here. It stays null when the text is
      // refused.
      auto paid = std::make_shared<std::shared_ptr<DebtSettlement::Seen>>();
      const double expected = c.money.value_or(0.0);
      testsupport::on_next_modal([this, &c, seen, paid, expected](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_TRUE(dialog);
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        seen->start = field->text();
        // With the starting "0.00" selected, the first key replaces it; otherwise the text would
        // be typed in beside it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "nothing is cut as it is typed";
        // The closer for what follows must be armed before Return is pressed: a message box for a
        // text of two readings, the payment dialog for a readable one.
        if (!c.money) {
          testsupport::on_next_modal([seen](QWidget* box) {
            seen->refusal = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text() : QString();
            qobject_cast<QDialog*>(box)->accept();
          });
        } else {
          *paid = pay({part("cash", cash_id, expected)});
        }
        QTest::keyClick(field, Qt::Key_Return);
        // Visible after Return means that the text was refused. The prompt is then cancelled, as
        // the entry under test cannot return while it is open.
        seen->stayed_open = dialog->isVisible();
        if (seen->stayed_open) dialog->reject();
      });
      win->crm_manager->_handle_debt_payment(QStringLiteral("Receivable"));
      EXPECT_EQ(seen->start, QStringLiteral("0.00"));
      const QStringList money = lines(QStringLiteral("SELECT * FROM financial_transactions"), {"amount"});
      if (c.money) {
        EXPECT_FALSE(seen->stayed_open);
        // Checks the inner pointer before using it, since it is null if the callback gave up
        // before arming the payment closer.
        ASSERT_TRUE(*paid && (*paid)->opened);
        EXPECT_DOUBLE_EQ((*paid)->total, *c.money);
        // Exactly one row, so a payment booked twice fails even if each amount is right.
        ASSERT_EQ(money.size(), 1);
        EXPECT_DOUBLE_EQ(money.first().toDouble(), *c.money);
      } else {
        EXPECT_TRUE(seen->stayed_open);
        EXPECT_EQ(money, QStringList{}) << "nothing is booked";
        // The message begins with the title of the prompt in quotes, so the user sees which figure
        // is meant, and it must also name both readings.
        EXPECT_TRUE(seen->refusal.startsWith(QStringLiteral("'Nakit Karşılığı' "))) << text(seen->refusal);
        EXPECT_TRUE(seen->refusal.contains(testsupport::two_readings_of(c.typed))) << text(seen->refusal);
      }
      // No dialog may be left open, since it would block the next text or take its closer.
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
  }
}

// Row 1 is selected before row 0, and the dialog opens with 250, the total of row 1. It is the
// order of selection that counts, not the position in the table, and the totals are not added up.
TEST_F(ProductDebtSettlement, OnlyTheFirstSelectedRowCounts) {
  const DebtRecord first = add({.total = 100});
  const DebtRecord second = add({.total = 250});
  show({first, second}, {1, 0});
  const auto seen = pay({});
  win->crm_manager->_handle_debt_payment(QStringLiteral("Receivable"));
  ASSERT_TRUE(seen->opened);
  EXPECT_DOUBLE_EQ(seen->total, 250);
}

// ---- the window's four actions ----

TEST_F(ProductDebtSettlement, WindowActionsHandTheSideOn) {
  // One debt for each outcome: two open money debts with different totals, and goods with 1 of 1
  // already settled, so that returning them stops at a notice and needs no depot.
  const DebtRecord receivable = add({.total = 80});
  const DebtRecord payable = add({.record_type = "Payable", .total = 45});
  const DebtRecord owed_goods =
      add({.record_type = "Payable", .debt_type = "Product", .product = "Yüzük", .quantity = 1, .paid_quantity = 1});
  struct Case {
    const char* name;
    // A pointer to a member of the window, so each case calls the action itself and the row shows
    // which side that action passes on.
    void (ZivazezEdovaRaz::*action)();
    DebtRecord debt;
    double payment_dialog;
    const char* box;
  };
  // Collecting opens the payment at 80 and paying at 45, so an action that handed on the wrong
  // side would find nothing selected there. The two goods actions must end in the goods
  // settlement, recognised by its boxes.
  const Case cases[] = {
      {"collect", &ZivazezEdovaRaz::_collect_payment, receivable, 80, ""},
      {"pay", &ZivazezEdovaRaz::_make_payment, payable, 45, ""},
      {"receive goods on a money debt", &ZivazezEdovaRaz::_receive_product_payment, receivable, -1,
       "Uyarı / Bu kayıt ürün borcu değil. Nakit ödeme ekranını kullanın."},
      {"return goods", &ZivazezEdovaRaz::_return_product_payment, owed_goods, -1,
       "Bilgi / Bu ürün borcu için kapatılacak bakiye kalmadı."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show({c.debt});
    const qsizetype before = boxes();
    const auto seen = pay({});
    (win.get()->*c.action)();
    EXPECT_EQ(seen->opened, c.payment_dialog >= 0);
    if (seen->opened) {
      EXPECT_DOUBLE_EQ(seen->total, c.payment_dialog);
    }
    // Exactly one box where a text is given and none otherwise, so an additional message also
    // fails.
    EXPECT_EQ(boxes() - before, *c.box ? 1 : 0);
    if (*c.box) {
      EXPECT_EQ(text(last_box()), c.box);
    }
    // The two goods cases open no payment dialog, so their closer is still waiting and would catch
    // a later one.
    release(seen->acted);
  }
}

}  // namespace
