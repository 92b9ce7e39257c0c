// Upkeep of the cash and card accounts and the account choices of the money screens, on the real
// server: names as typed or trimmed, duplicates by the server's comparison, the registries kept
// in step, the delete rules, writes that fail under the dialog, and the refill of every combo.

#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "tests/ui/money/finance_fixture.h"
#include "ui/context/app_services.h"
#include "ui/money/money_widgets.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace financetest {
namespace {

// An alias of the fixture, so these tests run under a suite name of their own.
class FinanceAccounts : public FinanceTest {};

// Runs each typed name through the add dialog and checks the row, the registry, the sync queue,
// the status line and the boxes together. The cases share one database, so accounts made by
// earlier cases are still there for later ones.
TEST_F(FinanceAccounts, AddingTrimsCashNamesKeepsCardNamesAndRefusesDuplicatesOfTheSameKind) {
  open();
  add_cash("Şube Kasa");
  const QString old_id = add_cash("Eski Kasa");
  // Leaves a deleted account behind, for the case in which its name is typed again.
  ASSERT_TRUE(testsupport::part<AppServices>(*win).cash_account_manager->delete_item(old_id));
  struct Case {
    const char* name;
    bool cash;
    QVariant typed;            // null: cancelled
    QString stored;            // empty: nothing stored
    bool duplicate_warning;
  };
  // Cash names are trimmed before use, so "   " becomes empty and is dropped, while the same three
  // blanks are a valid card name. "ŞUBE KASA" is refused against "Şube Kasa" because the
  // comparison ignores case; the card of that name passes because duplicates are sought within one
  // kind.
  const Case cases[] = {
      {"cash name trimmed", true, "  Gün Sonu  ", "Gün Sonu", false},
      {"card name kept with blanks", false, "  Banka  ", "  Banka  ", false},
      {"blank cash name does nothing", true, "   ", "", false},
      {"blank card name is a name", false, "   ", "   ", false},
      {"cancelled", true, QVariant(), "", false},
      {"same name in capitals", true, "ŞUBE KASA", "", true},
      {"a card may share a cash name", false, "Şube Kasa", "Şube Kasa", false},
      {"a deleted name still blocks", true, "Eski Kasa", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken afresh for each case, so the checks below measure what this one call changed and not
    // what earlier cases added.
    const qint64 accounts_before = count("financial_accounts");
    const qint64 events_before = count("local_sync_queue WHERE table_name = 'financial_accounts'");
    const int boxes_before = boxes().size();
    const int registry_before =
        (c.cash ? testsupport::part<AppServices>(*win).cash_managers : testsupport::part<AppServices>(*win).card_managers)
            ->size();
    // The answer is queued first, because the dialog opens and is answered inside the call that
    // follows. A null answer stands for a cancelled dialog.
    prompts->answer(c.typed);
    c.cash ? finance()._add_cash_account() : finance()._add_card_account();
    if (c.stored.isEmpty()) {
      EXPECT_EQ(count("financial_accounts"), accounts_before);
      // A duplicate brings one warning; a blank cash name and a cancelled dialog end silently.
      EXPECT_EQ(boxes().size(), boxes_before + (c.duplicate_warning ? 1 : 0));
      if (c.duplicate_warning) {
        EXPECT_EQ(last_box()->title, "Uyarı");
        EXPECT_EQ(last_box()->text, "Zaten kayıtlı");
      }
      continue;
    }
    const QString type = c.cash ? "cash" : "card";
    // BINARY compares bytes, so case and blanks count: a row stored as "Banka" would not satisfy a
    // search for "  Banka  ". Without it, a wrongly trimmed or recased name might still match
    // under the server's own comparison.
    ASSERT_EQ(count("financial_accounts WHERE name = %s AND type = %s AND BINARY name = BINARY %s",
                    {c.stored, type, c.stored}),
              1);
    // The kind is part of the lookup, since a cash and a card account may both be called "Şube
    // Kasa".
    const QString id = row("SELECT id FROM financial_accounts WHERE BINARY name = BINARY %s AND type = %s",
                           {c.stored, type})
                           .value("id")
                           .toString();
    AppServices::TransactionManagers* registry =
        c.cash ? testsupport::part<AppServices>(*win).cash_managers : testsupport::part<AppServices>(*win).card_managers;
    EXPECT_EQ(registry->size(), registry_before + 1);
    ASSERT_TRUE(registry->contains(id));
    // The key alone is not enough: the manager stored under it must work on the same account, or
    // movements would land elsewhere.
    EXPECT_EQ(*registry->value(id)->account_id, id);
    EXPECT_EQ(count("local_sync_queue WHERE record_id = %s AND action_type = 'ADD'", {id}), 1);
    // The check above covers this record; this one covers the whole accounts table, so an extra
    // event for some other account would show up too.
    EXPECT_EQ(count("local_sync_queue WHERE table_name = 'financial_accounts'"), events_before + 1);
    EXPECT_EQ(status(), (c.cash ? "Cash account '" : "Card account '") + c.stored + "' added.");
    EXPECT_EQ(boxes().size(), boxes_before);
    // The selectors list it after the refresh.
    QComboBox* selector = c.cash ? testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo
                                 : testsupport::part<MoneyWidgets>(*win).card_account_selector_combo;
    EXPECT_GE(selector->findData(id), 0);
  }
}

// Renames one cash and one card account several times over. The cases build on each other: the
// second turns "Vitrin" into "Vitrin 2", and the check of the selector text after the loop relies
// on that.
TEST_F(FinanceAccounts, RenameRulesOfBothKinds) {
  open();
  const QString cash_id = add_cash("Vitrin");
  const QString card_id = add_card("Pos 1");
  // The selectors must be filled before an account can be picked, and the edit actions work on the
  // account picked there.
  finance().update_all_account_combos();
  testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->setCurrentIndex(
      testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->findData(cash_id));
  testsupport::part<MoneyWidgets>(*win).card_account_selector_combo->setCurrentIndex(
      testsupport::part<MoneyWidgets>(*win).card_account_selector_combo->findData(card_id));
  struct Case {
    const char* name;
    bool cash;
    QString typed;
    QString expected_name;
    QString expected_status;  // empty: no message and no write
  };
  // The two kinds differ on purpose in the expectations. For cash, "  Vitrin " trims to the stored
  // "Vitrin", so there is no write, no sync event and no message. For a card, the unchanged "Pos
  // 1" is written again and queues an UPDATE.
  const Case cases[] = {
      {"cash: same name with blanks writes nothing", true, "  Vitrin ", "Vitrin", ""},
      {"cash: new name trimmed", true, " Vitrin 2 ", "Vitrin 2", "Cash account updated to 'Vitrin 2'."},
      {"card: same name is written again", false, "Pos 1", "Pos 1", "Card account 'Pos 1' updated."},
      {"card: blanks kept", false, " Pos 2 ", " Pos 2 ", "Card account ' Pos 2 ' updated."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = c.cash ? cash_id : card_id;
    const qint64 updates_before = count("local_sync_queue WHERE record_id = %s AND action_type = 'UPDATE'", {id});
    // Clears the status text of the previous case; otherwise an expected empty status could not be
    // told from a leftover message.
    testsupport::shown_texts(*win).clear();
    prompts->answer(c.typed);
    c.cash ? finance()._edit_cash_account() : finance()._edit_card_account();
    EXPECT_EQ(row("SELECT name FROM financial_accounts WHERE id = %s", {id}).value("name").toString(), c.expected_name);
    EXPECT_EQ(status(), c.expected_status);
    EXPECT_EQ(count("local_sync_queue WHERE record_id = %s AND action_type = 'UPDATE'", {id}),
              updates_before + (c.expected_status.isEmpty() ? 0 : 1));
    // The rename dialog opened on the stored name.
    EXPECT_EQ(prompts->calls().last().kind, testsupport::PromptCall::Kind::TextInput);
  }
  // The selection follows the renamed account.
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->currentText(), "Vitrin 2");
  // Checked by id, since the card's name now has blanks around it and the point is that the same
  // account stays picked.
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).card_account_selector_combo->currentData().toString(), card_id);
}

// Covers rename and delete when the row vanishes between the question and the write. A write that
// touches no row must end in an error box, with no success text in the status line.
TEST_F(FinanceAccounts, ARowGoneUnderTheDialogIsNeverReportedAsDone) {
  open();
  const QString cash_id = add_cash("Geçici");
  // With another cash account in the profile, the rule that the last one must stay cannot be what
  // stops the delete further down.
  add_cash("Kalan");
  finance().update_all_account_combos();
  QComboBox* selector = testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo;
  selector->setCurrentIndex(selector->findData(cash_id));
  // Another installation removes the row while the dialog is up.
  prompts->on_call = [this, cash_id](const testsupport::PromptCall& call) {
    if (call.kind != testsupport::PromptCall::Kind::Message || call.icon == prompts::Icon::Question)
      db().execute_non_query("DELETE FROM financial_accounts WHERE id = %s", {cash_id});
  };
  prompts->answer("Yeni Ad");
  testsupport::shown_texts(*win).clear();
  finance()._edit_cash_account();
  ASSERT_NE(last_box(), nullptr);
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Hesap güncellenemedi.");
  EXPECT_EQ(status(), "");

  // Delete: the row is back, then gone again under the confirmation.
  db().execute_non_query(
      "INSERT INTO financial_accounts (id, profile_id, name, type) VALUES (%s, %s, 'Geçici', 'cash')",
      {cash_id, profile_id});
  // The hook is still in place, so answering this question removes the row that was just put back
  // under its old id.
  prompts->answer("Evet");
  finance()._delete_cash_account();
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Hesap silinemedi.");
  // The registry entry may leave only after a delete that worked; here the account must remain
  // usable in memory.
  EXPECT_TRUE(testsupport::part<AppServices>(*win).cash_managers->contains(cash_id));
  EXPECT_EQ(status(), "");
}

// Goes through the delete rules in one profile: a minimum of one cash account, no minimum for
// cards, and movements that survive their account.
TEST_F(FinanceAccounts, DeleteRules) {
  open();
  const QString only_cash = main_cash();
  const QString card_id = add_card("Tek Kart");
  cash::FinancialTransactionManager* card_manager = testsupport::part<AppServices>(*win).card_managers->value(card_id);
  // Gives the card account a movement, so the delete below can show that it does not cascade.
  const QString movement = add_movement(card_manager, "Income", 50);
  finance().update_all_account_combos();
  testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->setCurrentIndex(
      testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->findData(only_cash));
  testsupport::part<MoneyWidgets>(*win).card_account_selector_combo->setCurrentIndex(
      testsupport::part<MoneyWidgets>(*win).card_account_selector_combo->findData(card_id));

  // The profile's last cash account stays, with no question asked.
  finance()._delete_cash_account();
  // The refusal is itself the last box. The row stays undeleted although no answer was queued, so
  // no confirmation came first.
  EXPECT_EQ(last_box()->text, "You must have at least one cash account.");
  EXPECT_EQ(count("financial_accounts WHERE id = %s AND is_deleted = 0", {only_cash}), 1);

  // Declined: nothing changes.
  prompts->answer("Hayır");
  finance()._delete_card_account();
  // The card question has the "emin misiniz?" wording, while the cash question near the end of
  // this test reads "silinsin mi?". The two texts are not shared.
  EXPECT_EQ(prompts->calls().last().text, "'Tek Kart' - emin misiniz?");
  EXPECT_TRUE(testsupport::part<AppServices>(*win).card_managers->contains(card_id));

  // The only card account can go; its movements stay, its registry entry leaves.
  prompts->answer("Evet");
  finance()._delete_card_account();
  // Deletion is a mark: the row stays with is_deleted = 1, which is why it can still be counted
  // here.
  EXPECT_EQ(count("financial_accounts WHERE id = %s AND is_deleted = 1", {card_id}), 1);
  EXPECT_EQ(count("financial_transactions WHERE id = %s AND is_deleted = 0", {movement}), 1);
  EXPECT_FALSE(testsupport::part<AppServices>(*win).card_managers->contains(card_id));
  EXPECT_EQ(testsupport::part<MoneyWidgets>(*win).card_account_selector_combo->count(), 0);
  EXPECT_EQ(status(), "Card account 'Tek Kart' deleted.");
  EXPECT_EQ(count("local_sync_queue WHERE record_id = %s AND action_type = 'DELETE'", {card_id}), 1);

  // A staff member who may reach one of two cash accounts may delete it: every account counts.
  const QString second = add_cash("İkinci");
  // The first window is closed before the staff member's is opened, so the new one builds its
  // account lists under that user's scope.
  win.reset();
  // Remembers where the next prompt will be recorded, so the question can be read by position even
  // if more calls follow it.
  const int calls_before = prompts->calls().size();
  open(employee_user("Ayşe", {"perm_cash_view", "delete_all"}, {}, {second}));
  // The selector lists one account while the profile has two, the main one and "İkinci". Counting
  // the visible accounts would give 1 and refuse the delete; counting the profile's gives 2 and
  // allows it.
  ASSERT_EQ(testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo->count(), 1);
  prompts->answer("Evet");
  finance()._delete_cash_account();
  EXPECT_EQ(prompts->calls().at(calls_before).text, "İkinci silinsin mi?");
  EXPECT_EQ(count("financial_accounts WHERE id = %s AND is_deleted = 1", {second}), 1);
}

// The staff member may view both kinds but lacks the delete_all right, so both delete actions must
// stop at the permission box.
TEST_F(FinanceAccounts, DeletingNeedsTheRightBeforeAnythingElse) {
  // Creates the account under the default user and closes that window again, so the id is known
  // when the staff member's scope is put together.
  const QString second = [this] {
    open();
    const QString id = add_cash("İkinci");
    win.reset();
    return id;
  }();
  open(employee_user("Ali", {"perm_cash_view", "perm_card_view"}, {}, {second}));
  // The card action is refused with the same box although this test adds no card account: the
  // right is checked before the selection.
  for (void (cash::FinanceManager::*action)() : {&cash::FinanceManager::_delete_cash_account,
                                                   &cash::FinanceManager::_delete_card_account}) {
    (finance().*action)();
    ASSERT_NE(last_box(), nullptr);
    EXPECT_EQ(last_box()->title, "Yetki Hatası");
    EXPECT_EQ(last_box()->text, "Bu kaydı silmeye yetkiniz yok.\n(Yönetici onayı gerekir)");
  }
  // One box for each action: the refusal is not followed by a question or a second warning.
  EXPECT_EQ(boxes().size(), 2);
  EXPECT_EQ(count("financial_accounts WHERE id = %s AND is_deleted = 0", {second}), 1);
}

// Compares all account lists for three users. Code point order puts capitals before small letters
// and Ç after both: A, Z, a, Ç. An order by Turkish collation or without regard to case would give
// another list.
TEST_F(FinanceAccounts, AccountChoicesFollowTheUsersScopeInCodePointOrder) {
  open();
  const QString ana = main_cash();
  const QString zeta = add_cash("Zeta");
  const QString ali = add_cash("ali");
  const QString carsi = add_cash("Çarşı");
  const QString banka = add_card("Banka");
  const QString vakif = add_card("Vakıf");

  struct Case {
    const char* name;
    std::optional<QVariantMap> user;
    QStringList cash_selector;
    QStringList card_selector;
    QStringList account_combo;
  };
  // Cash accounts come first, then cards, each group sorted by itself; that is why "Kart - Banka"
  // follows "Nakit - Çarşı".
  const QStringList all_accounts{"Nakit - Ana Kasa", "Nakit - Zeta", "Nakit - ali", "Nakit - Çarşı", "Kart - Banka",
                                 "Kart - Vakıf"};
  const std::vector<Case> cases{
      {"admin", std::nullopt, {"Ana Kasa", "Zeta", "ali", "Çarşı"}, {"Banka", "Vakıf"}, all_accounts},
      {"staff with one card account", employee_user("Can", {"perm_card_view"}, {}, {}, {vakif}), {}, {"Vakıf"},
       {"Kart - Vakıf"}},
      {"empty scope", employee_user("Nur", {"perm_cash_view", "perm_card_view"}), {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win.reset();
    open(c.user);
    MoneyWidgets& m = testsupport::part<MoneyWidgets>(*win);
    // The eight account combos, whether their pages are built or not.
    const QList<QPointer<QComboBox>*> account_slots{
        &m.daily_income_dest_account_combo, &m.daily_expense_source_account_combo, &m.st_target_account_combo,
        &m.exchange_source_account_combo,   &m.exchange_dest_account_combo,        &m.transfer_source_combo,
        &m.transfer_dest_combo,             &m.quick_acc_account_combo};
    std::vector<std::unique_ptr<QComboBox>> owned;
    QList<QComboBox*> account_combos;
    for (QPointer<QComboBox>* slot : account_slots) {
      // A fresh, empty combo for each slot makes the test independent of which pages the user's
      // window has built.
      owned.push_back(std::make_unique<QComboBox>());
      *slot = owned.back().get();
      account_combos << owned.back().get();
    }
    std::unique_ptr<QComboBox> own_cash, own_card;
    // The selectors are replaced only where the window has none; an existing one is used as it
    // stands.
    if (!m.cash_account_selector_combo) m.cash_account_selector_combo = (own_cash = std::make_unique<QComboBox>()).get();
    if (!m.card_account_selector_combo) m.card_account_selector_combo = (own_card = std::make_unique<QComboBox>()).get();
    QList<QComboBox*> all = account_combos;
    all << m.cash_account_selector_combo << m.card_account_selector_combo;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Attached before the refill, so even the step from an empty combo to a filled one must pass
    // without currentIndexChanged.
    for (QComboBox* combo : all) spies.push_back(std::make_unique<QSignalSpy>(combo, &QComboBox::currentIndexChanged));

    finance().update_all_account_combos();

    EXPECT_EQ(items(m.cash_account_selector_combo), c.cash_selector);
    EXPECT_EQ(items(m.card_account_selector_combo), c.card_selector);
    for (QComboBox* combo : account_combos) EXPECT_EQ(items(combo), c.account_combo);
    for (const auto& spy : spies) EXPECT_EQ(spy->count(), 0);
    if (!c.cash_selector.isEmpty()) {
      // The selectors carry the bare account id, unlike the account combos, whose data is a pair
      // of kind and id. Position 1 is "Zeta", right after "Ana Kasa".
      EXPECT_EQ(m.cash_account_selector_combo->itemData(1).toString(), zeta);
    }
    if (c.account_combo.size() == all_accounts.size()) {
      EXPECT_EQ(account_combos[0]->itemData(0).toStringList(), QStringList({"cash", ana}));
      // Index 4 is the first card, after the four cash accounts at 0 to 3.
      EXPECT_EQ(account_combos[0]->itemData(4).toStringList(), QStringList({"card", banka}));
    }
    if (c.account_combo.isEmpty()) {
      // With nothing listed there is no current item, so its data is an invalid variant. Code that
      // reads the choice must expect that.
      for (QComboBox* combo : all) EXPECT_FALSE(combo->currentData().isValid());
    }
    // Takes the test's combos out of the window's slots before they go out of scope at the end of
    // this pass.
    for (QPointer<QComboBox>* slot : account_slots) *slot = nullptr;
    if (own_cash) m.cash_account_selector_combo = nullptr;
    if (own_card) m.card_account_selector_combo = nullptr;
  }
  Q_UNUSED(ali);
  Q_UNUSED(carsi);
}

// Shows that a refill restores the choice by account and not by position or label, and what
// happens when the chosen account no longer exists.
TEST_F(FinanceAccounts, ARefillKeepsEachChoiceByItsData) {
  open();
  const QString ana = main_cash();
  add_cash("Bakırköy");
  const QString card = add_card("Garanti");
  QComboBox transfer;
  testsupport::part<MoneyWidgets>(*win).transfer_source_combo = &transfer;
  finance().update_all_account_combos();
  // The whole pair is searched for, since this combo's data holds the kind as well as the id.
  transfer.setCurrentIndex(transfer.findData(QStringList({"card", card})));
  QComboBox* selector = testsupport::part<MoneyWidgets>(*win).cash_account_selector_combo;
  selector->setCurrentIndex(selector->findData(ana));

  // A new cash account sorts before the chosen ones; each keeps its choice.
  add_cash("Aaa Kasa");
  // The chosen account is renamed too, so neither its position nor its old text could find it
  // again. Cash now reads Aaa Kasa, Bakırköy, Merkez Kasa, which moves "Garanti" from index 2 to
  // 3; keeping the index would have landed on "Merkez Kasa".
  ASSERT_TRUE(testsupport::part<AppServices>(*win).cash_account_manager->update_item(
      ana, core::db::ColumnMap{{"name", "Merkez Kasa"}}));
  finance().update_all_account_combos();
  EXPECT_EQ(transfer.currentData().toStringList(), QStringList({"card", card}));
  EXPECT_EQ(transfer.currentText(), "Kart - Garanti");
  EXPECT_EQ(selector->currentData().toString(), ana);
  EXPECT_EQ(selector->currentText(), "Merkez Kasa");

  // The chosen card account is gone: the first entry takes its place, without a signal.
  ASSERT_TRUE(testsupport::part<AppServices>(*win).card_account_manager->delete_item(card));
  // Created after the delete, so it records the refill alone.
  QSignalSpy spy(&transfer, &QComboBox::currentIndexChanged);
  finance().update_all_account_combos();
  EXPECT_EQ(transfer.currentIndex(), 0);
  EXPECT_EQ(transfer.currentText(), "Nakit - Aaa Kasa");
  EXPECT_EQ(spy.count(), 0);
  // The refill must leave signals on, or later choices by the user would go unnoticed by the page.
  EXPECT_FALSE(transfer.signalsBlocked());
  // The combo is a local of this test while the window belongs to the fixture and lives longer, so
  // the window must let go of it here.
  testsupport::part<MoneyWidgets>(*win).transfer_source_combo = nullptr;
}

}  // namespace
}  // namespace financetest
