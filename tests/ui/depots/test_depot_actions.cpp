// The depots page's actions over a real server, driven through the page: adding, renaming and
// deleting depots with their refusals and failures, and transfers of coins, scrap and gold pieces
// through the real piece picker.

#include "depots_fixture.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/depots/depots_screen.h"
#include "ui/depots/depots_widgets.h"
#include "ui/gold_batch/modal_driver.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::PromptCall;

// Starts each test with the page open and the shown texts cleared, so a status read later comes
// from the test's own steps. The helpers fill the page's widgets, the tests call the screen's
// action directly, and the outcome is then read from three sides: the prompts, the page and the
// stored rows.
class DepotActions : public depotstest::DepotsPageTest {
 protected:
  void SetUp() override {
    DepotsPageTest::SetUp();
    open();
    testsupport::shown_texts(*win).clear();
  }
  // findData gives -1 for an id the selector does not list, and setting that index leaves nothing
  // chosen. A depot just seeded therefore needs update_depot_displays before this call.
  void choose(const QString& id) { selector()->setCurrentIndex(selector()->findData(id)); }
  // The status texts `action` showed, from a cleared line.
  QStringList status_of(const std::function<void()>& action) {
    // Only texts shown before action returns are collected, so an empty list means the action
    // reported no status.
    testsupport::shown_texts(*win).clear();
    action();
    return testsupport::shown_texts(*win).texts();
  }
  // Ticks the first `n` pieces of the picker when it opens, or the pieces `tick` names, and confirms.
  // The picker's order among equal pieces is the server's, so a case that needs one piece names it.
  void expect_picker(int n, QStringList* listed = nullptr, const QStringList& tick = {}) {
    // Call this before the action that opens the picker. n and tick are copied into the handler,
    // but listed is a plain pointer and must stay alive until the picker has been handled.
    driver.expect<stock::BarcodeSaleSelectionDialog>([n, listed, tick](stock::BarcodeSaleSelectionDialog* picker) {
      for (int r = 0; r < picker->table->rowCount(); ++r) {
        // Column 1 holds the barcode and column 0 the tick box. Every row's code goes to listed,
        // ticked or not.
        const QString code = picker->table->item(r, 1)->text();
        if (listed) *listed << code;
        // When tick is given, n plays no part. With n = 3 and no names, rows 0, 1 and 2 are
        // ticked.
        if (tick.isEmpty() ? r < n : tick.contains(code))
          static_cast<QCheckBox*>(picker->table->cellWidget(r, 0))->setChecked(true);
      }
      picker->verify_selection();
    });
  }
  // type is an index in the type combo: the tests use 0 for gold pieces, 1 for scrap and 2 for
  // coins. The source depot is not part of the form values set here; it is the one picked with
  // choose.
  void fill(const QString& target, int type, const QString& product, const QString& qty) {
    testsupport::part<DepotsWidgets>(*win).depot_trans_dest_combo->setCurrentText(target);
    testsupport::part<DepotsWidgets>(*win).depot_trans_type_combo->setCurrentIndex(type);
    testsupport::part<DepotsWidgets>(*win).depot_trans_product_combo->setCurrentText(product);
    testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry->setText(qty);
  }
  // Counts log rows, not pieces: a transfer of three gold pieces adds one.
  qint64 logs() { return count("stock_movements WHERE operation_type = 'Transfer'"); }
  // The barcode must belong to a stored piece that has a depot, because the row is read unchecked.
  QString depot_of(const QString& barcode) {
    return db().fetch_one("SELECT d.name FROM stock_items s JOIN depots d ON d.id = s.depot_id "
                          "WHERE s.unique_barcode = %s",
                          {barcode})
        ->value("name")
        .toString();
  }

  batchtest::ModalDriver driver;
};

// The cases run in order against the same database, and the second relies on the first: "şUBE" is
// a duplicate only because "Şube" has just been stored.
TEST_F(DepotActions, AddRefusalsAndFailures) {
  struct Case {
    QString typed;
    QString box_title, box_text;  // empty: no box
    QString status;               // empty: no success text
    qint64 live_rows;             // live depots named like the stored name afterwards
  };
  // One character past the limit of 100 that the expected message names.
  const QString long_name(101, QLatin1Char('x'));
  const Case cases[] = {
      {"  Şube  ", "", "", "Kaydedildi: Şube", 1},
      {"şUBE", "Uyarı", "Bu depo zaten var.", "", 1},  // the server's comparison ignores case
      {"   ", "", "", "", 0},
      {long_name, "Hata", "Depo adı en fazla 100 karakter olabilir.", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // Remembers where this case's prompts begin: the call at this index is the name prompt, and
    // anything after it is the message box.
    const qsizetype calls = prompts->calls().size();
    prompts->answer(c.typed);
    const QStringList shown = status_of([this] { testsupport::part<DepotsScreen>(*win)._add_depot(); });
    // Guards the indexing below, which would otherwise read past the end if no prompt was raised.
    ASSERT_GT(prompts->calls().size(), calls);
    const PromptCall& ask = prompts->calls()[calls];
    EXPECT_EQ(ask.kind, PromptCall::Kind::TextInput);
    // The test language file has no entry for this key, and the title expected is the key itself.
    EXPECT_EQ(ask.title, "add_depot");
    const PromptCall* box = prompts->calls().size() > calls + 1 ? &prompts->calls().last() : nullptr;
    if (c.box_title.isEmpty()) {
      EXPECT_FALSE(box);
    } else {
      ASSERT_TRUE(box);
      EXPECT_EQ(box->title, c.box_title);
      EXPECT_EQ(box->text, c.box_text);
    }
    EXPECT_EQ(shown, c.status.isEmpty() ? QStringList() : QStringList{c.status});
    // The name is compared trimmed. "  Şube  " finds the row stored as "Şube", and "şUBE" finds
    // that same row because case is ignored, so both cases expect 1.
    EXPECT_EQ(count("depots WHERE name = %s AND is_deleted = 0", {c.typed.trimmed()}), c.live_rows);
  }
  // Without the is_deleted filter this also shows that the refused duplicate left no row of any
  // kind.
  EXPECT_EQ(count("depots WHERE name = 'Şube'"), 1);
  EXPECT_EQ(selector()->findText("Şube") >= 0, true);

  // A deleted name may come back as a new depot.
  const QString old_id = depot_id("Şube");
  // Deletes through the manager, not the page, so no confirmation has to be scripted.
  testsupport::part<AppServices>(*win).depot_manager->delete_item(old_id);
  prompts->answer("Şube");
  testsupport::part<DepotsScreen>(*win)._add_depot();
  const QString new_id = depot_id("Şube");
  EXPECT_FALSE(new_id.isEmpty());
  EXPECT_NE(new_id, old_id);
  // The deleted row stays in the table under its old name, so both rows match. The selector is
  // checked by id below because the two texts are equal.
  EXPECT_EQ(count("depots WHERE name = 'Şube'"), 2);
  EXPECT_GE(selector()->findData(new_id), 0);
  EXPECT_LT(selector()->findData(old_id), 0);
}

// Covers a real rename, a rename to the same name and two failures, all on one depot whose id
// stays fixed while its name changes.
TEST_F(DepotActions, RenameKeepsTheDepotChosenAndReportsAFailedWrite) {
  const QString id = add_depot("Vitrin");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  choose(id);

  const auto rename = [this] { testsupport::part<DepotsScreen>(*win)._edit_depot(); };
  prompts->answer(" Vitrin 2 ");
  EXPECT_EQ(status_of(rename), QStringList{"Kaydedildi: Vitrin 2"});
  // The prompt opens with the current name filled in. The last call is still that prompt, since a
  // successful rename shows no box.
  EXPECT_EQ(prompts->calls().last().proposed, "Vitrin");
  EXPECT_EQ(testsupport::part<AppServices>(*win).depot_manager->find_by_id(id)->name, "Vitrin 2");
  // The choice has to survive the refresh by id, as the text it was made under no longer exists.
  EXPECT_EQ(selector()->currentData().toString(), id);
  EXPECT_EQ(selector()->currentText(), "Vitrin 2");

  // The same name again: nothing written, the saved text all the same.
  const QString stamp = db().fetch_one("SELECT updated_at FROM depots WHERE id = %s", {id})->value("updated_at").toString();
  prompts->answer("Vitrin 2");
  EXPECT_EQ(status_of(rename), QStringList{"Kaydedildi: Vitrin 2"});
  EXPECT_EQ(db().fetch_one("SELECT updated_at FROM depots WHERE id = %s", {id})->value("updated_at").toString(), stamp);

  struct Failure {
    QString typed;
    QString text;
    bool drop_row;  // the row vanishes while the dialog is open: the write finds nothing
  } failures[] = {
      {QString(101, QLatin1Char('y')), "Depo adı en fazla 100 karakter olabilir.", false},
      {"Vitrin 3", "Kayıt yazılamadı.", true},
  };
  // The case that removes the row must come last: the too-long name leaves the depot in place, but
  // after the removal there is nothing left to rename.
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.text.toStdString());
    prompts->answer(f.typed);
    if (f.drop_row)
      prompts->on_call = [this, id](const PromptCall& call) {
        // Runs while the name is being asked, after the page has chosen its depot and before it
        // writes. The check on the kind limits the delete to that prompt and leaves the error box
        // alone. The row is truly removed here, not marked as deleted.
        if (call.kind == PromptCall::Kind::TextInput) db().execute_non_query("DELETE FROM depots WHERE id = %s", {id});
      };
    EXPECT_EQ(status_of(rename), QStringList());
    // Cleared so that no later prompt runs the delete again.
    prompts->on_call = nullptr;
    const PromptCall* box = last_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon, prompts::Icon::Critical);
    EXPECT_EQ(box->title, "Hata");
    EXPECT_EQ(box->text, f.text);
  }
  // The failed rename refreshed the page: the vanished depot is gone from it.
  EXPECT_LT(selector()->findData(id), 0);
}

// Two refusals come from stock and one from a missing permission; only the depot with no stock row
// under its name is deleted.
TEST_F(DepotActions, DeleteNeedsTheRightAndAnEmptyDepot) {
  const QString empty = add_depot("Boş");
  const QString zero = add_depot("Sıfır");
  const QString twin = add_depot("Ortak");
  // A second depot with the same name. The coin below is seeded by name, so the test does not fix
  // which of the two holds it, and deleting twin has to be refused either way.
  add_depot("Ortak");
  add_stock("Scrap", "Hurda", 0, 10, "Sıfır");  // emptied row: still ties the depot
  add_stock("Ziynet", "Çeyrek", 1, 10, "Ortak");
  testsupport::part<WindowRequests>(*win).update_depot_displays();

  struct Case {
    QString id;
    // box_title is compared for the refusals only; the case that deletes checks the question icon
    // instead.
    QString box_title, box_text;
    bool deleted;
  } cases[] = {
      {zero, "Uyarı", "içinde stok bulunan depo silinemez.", false},
      {twin, "Uyarı", "içinde stok bulunan depo silinemez.", false},  // the test goes by name
      {empty, "Evet", "Boş silinsin mi?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box_text.toStdString());
    choose(c.id);
    prompts->answer("Evet");
    const QStringList shown = status_of([this] { testsupport::part<DepotsScreen>(*win)._delete_depot(); });
    const PromptCall* box = last_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(shown, c.deleted ? QStringList{"Silindi: Boş"} : QStringList());
    if (c.deleted) {
      EXPECT_EQ(box->icon, prompts::Icon::Question);
      EXPECT_EQ(box->text, c.box_text);
    } else {
      EXPECT_EQ(box->title, c.box_title);
      EXPECT_EQ(box->text, c.box_text);
    }
    // A delete marks the row and keeps it, so the check looks for the mark, not for a missing row.
    EXPECT_EQ(count("depots WHERE id = %s AND is_deleted = 1", {c.id}), c.deleted ? 1 : 0);
  }
  EXPECT_LT(selector()->findData(empty), 0);

  // Staff without "delete_all": refused before the selection is even looked at.
  win.reset();
  // The right to delete stock is given on purpose, to show that it does not cover deleting a
  // depot.
  open(employee_user("Ali", {"perm_depots", "delete_stock"}));
  prompts->answer(0);
  testsupport::part<DepotsScreen>(*win)._delete_depot();
  const PromptCall* box = last_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "Yetki Hatası");
  EXPECT_EQ(box->text, "Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)");
}

// Takes one lot of 5 through four refusals, a failed write and a successful move. Every step
// before the last must leave the stock and the log as they were, since the final figures count
// from 5.
TEST_F(DepotActions, BulkTransferThroughThePage) {
  add_depot("Şube");
  add_stock("Scrap", "Hurda 22", 5, 100, "Merkez");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  choose(depot_id("Merkez"));

  // The first case breaks two rules at once, an empty product and equal depots, and expects the
  // message about fields, so that check has to come first. The comma is the decimal mark, which
  // makes "0,000" a zero amount. Asking for 6 when 5 are there gives the figures 6.0 and 5.0.
  struct Case {
    QString target, product, qty;
    QString title, text;
  } refusals[] = {
      {"Merkez", "", "1", "Uyarı", "Lütfen tüm alanları doldurun (ürün ve Miktar)."},
      {"Merkez", "Hurda 22", "1", "Uyarı", "Kaynak ve hedef depolar farklı olmalıdır."},
      {"Şube", "Hurda 22", "0,000", "Hata", "Geçersiz miktar."},
      {"Şube", "Hurda 22", "6", "Yetersiz Stok", "Yetersiz stok! İstenen: 6.0, Mevcut: 5.0"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.text.toStdString());
    fill(c.target, 1, c.product, c.qty);
    testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
    const PromptCall* box = last_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, c.title);
    EXPECT_EQ(box->text, c.text);
    // A refusal leaves the typed amount in the form for the user to correct.
    EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry->text(), c.qty);
    EXPECT_EQ(logs(), 0);
  }

  // A log row that cannot be written takes the move back.
  db().execute_non_query(
      "CREATE TRIGGER refuse_log BEFORE INSERT ON stock_movements FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log refused'");
  fill("Şube", 1, "Hurda 22", "2,5");
  testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
  db().execute_non_query("DROP TRIGGER refuse_log");
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_TRUE(last_box()->text.startsWith("Transfer başarısız:\n")) << last_box()->text.toStdString();
  // The server's own wording must not reach the user.
  EXPECT_FALSE(last_box()->text.contains("log refused"));
  // No row at all may remain in the target, not even one with a quantity of zero.
  EXPECT_EQ(count("stock_items WHERE depot_id = %s", {depot_id("Şube")}), 0);

  const qsizetype calls = prompts->calls().size();
  // The form is not filled again: this retry runs on the values the failed attempt left, so its
  // success also shows that they were kept.
  EXPECT_EQ(status_of([this] { testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer(); }),
            QStringList{"Transfer Başarılı."});
  EXPECT_EQ(prompts->calls().size(), calls);
  EXPECT_TRUE(testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry->text().isEmpty());
  EXPECT_EQ(logs(), 1);
  // The page still shows the source depot: 5 less 2,5 leaves 2.5, written with three decimals.
  EXPECT_EQ(model()->cell_text(0, 3), "2.500 gr");
}

// Coins move whole through the depot page too: a fraction is refused naming the field, as typed,
// and moves nothing.
TEST_F(DepotActions, CoinsMoveWholeThroughThePage) {
  add_depot("Şube");
  add_stock("Ziynet", "Çeyrek", 4, 100, "Merkez");
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  choose(depot_id("Merkez"));

  // The second form has no digit before the comma; the message must quote it exactly so, not as
  // "0,5".
  for (const char* typed : {"1,5", ",5"}) {
    fill("Şube", 2, "Çeyrek", QString::fromLatin1(typed));
    testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
    ASSERT_TRUE(last_box());
    EXPECT_EQ(last_box()->text,
              QStringLiteral("'Miktar' alanı küsurat almaz: \"%1\". Tam sayı yazınız, örneğin 2500.").arg(typed));
    EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry->text(), typed);
    EXPECT_EQ(logs(), 0);
    EXPECT_EQ(count("stock_items WHERE depot_id = %s", {depot_id("Şube")}), 0);
  }
  fill("Şube", 2, "Çeyrek", "2");
  testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
  EXPECT_EQ(logs(), 1);
  // The lot is split: 2 of the 4 coins now stand in a row of their own in the target.
  EXPECT_EQ(count("stock_items WHERE depot_id = %s AND quantity = 2", {depot_id("Şube")}), 1);
}

// Gold is stored one row per barcode, so the amount typed only says how many pieces to pick.
// Amounts that cannot be met are refused before the picker opens, which is why the first two
// attempts set no expectation on the driver.
TEST_F(DepotActions, GoldMovesPieceByPieceThroughThePicker) {
  add_depot("Şube");
  // Creates B1 to B4, each a single piece of 5 grams.
  for (int i = 1; i <= 4; ++i) add_stock("Product", "Bilezik", 1, 100, "Merkez", QStringLiteral("B%1").arg(i), 5);
  testsupport::part<WindowRequests>(*win).update_depot_displays();
  choose(depot_id("Merkez"));

  fill("Şube", 0, "Bilezik", "1,5");
  testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
  EXPECT_EQ(last_box()->text, "'Miktar' alanı küsurat almaz: \"1,5\". Tam sayı yazınız, örneğin 2500.");
  // One more than the four pieces in stock.
  fill("Şube", 0, "Bilezik", "5");
  testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
  EXPECT_EQ(last_box()->title, "Yetersiz Stok");
  EXPECT_EQ(last_box()->text, "'Merkez' deposunda yeterli 'Bilezik' yok.\nMevcut: 4 Adet");

  // Cancelling the picker writes nothing and keeps the form.
  driver.expect<stock::BarcodeSaleSelectionDialog>([](stock::BarcodeSaleSelectionDialog* picker) { picker->reject(); });
  fill("Şube", 0, "Bilezik", "3");
  testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry->text(), "3");
  EXPECT_EQ(logs(), 0);

  // One piece's row refuses its write midway: nothing moves, the form keeps its values.
  db().execute_non_query(
      "CREATE TRIGGER stop_second BEFORE UPDATE ON stock_items FOR EACH ROW "
      "BEGIN IF NEW.unique_barcode = 'B2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
  QStringList listed;
  // The form still holds 3 from the cancelled attempt, and three pieces are named to match it, B2
  // among them so that the trigger is sure to fire.
  expect_picker(3, &listed, {"B1", "B2", "B3"});
  testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer();
  db().execute_non_query("DROP TRIGGER stop_second");
  // Sorted because the picker's order is not fixed; the point is that all four pieces are offered,
  // not just the three ticked.
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"B1", "B2", "B3", "B4"}));
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_TRUE(last_box()->text.startsWith("Transfer başarısız:\n"));
  EXPECT_EQ(testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry->text(), "3");
  for (const char* code : {"B1", "B2", "B3", "B4"}) EXPECT_EQ(depot_of(code), "Merkez") << code;
  EXPECT_EQ(logs(), 0);

  expect_picker(3);
  EXPECT_EQ(status_of([this] { testsupport::part<DepotsScreen>(*win)._execute_general_depot_transfer(); }),
            QStringList{"Transfer Başarılı: 3 adet altın taşındı."});
  // One picker each for the cancelled, the refused and the completed transfer.
  EXPECT_EQ(driver.handled(), 3);
  EXPECT_TRUE(testsupport::part<DepotsWidgets>(*win).depot_trans_qty_entry->text().isEmpty());
  // The last picker ticked the first three rows, whichever they were, so the pieces moved are
  // counted and not named.
  int moved = 0;
  for (const char* code : {"B1", "B2", "B3", "B4"}) moved += depot_of(code) == "Şube" ? 1 : 0;
  EXPECT_EQ(moved, 3);
  EXPECT_EQ(logs(), 1);
  // The page still shows "Merkez", where one of the four pieces is left.
  EXPECT_EQ(model()->rowCount(), 1);
}

}  // namespace
