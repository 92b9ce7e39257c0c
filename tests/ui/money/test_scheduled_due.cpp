// The due check offscreen: the notice, one prompt per due item with its three choices, the
// postponement as typed, the completion's boxes, the employee's accounts, and a failing read.

#include "tests/ui/money/scheduled_fixture.h"

#include "support/screenshot.h"
#include "support/shown_texts.h"
#include "support/window_parts.h"
#include "support/window_settled.h"
#include "ui/widgets/qt_prompts.h"
#include "ui/window/main_window.h"

#include <QAbstractButton>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace scheduledtest {
namespace {

using Kind = testsupport::PromptCall::Kind;
using testsupport::PromptCall;

// Drives the window's due check through scripted prompts. A test stores items, queues one answer
// for each prompt it expects, in the order they will open, and then calls the window. It reads
// back the recorded prompts, the status text and the database rows. Items returned by add_item are
// copies from the moment of storing, so several tests change or delete the row behind such a copy
// to see how the window copes with stale data.
class ScheduledDue : public ScheduledTest {
 protected:
  // Reads the row afresh, so a postponement is judged by what was stored and not by the test's own
  // copy. A row without a date gives an empty string.
  QString due_of(const QString& id) { return stored(id).value("due_date").toDate().toString("dd.MM.yyyy"); }
  qsizetype count_kind(Kind kind) const {
    qsizetype n = 0;
    for (const auto& call : prompts->calls()) n += call.kind == kind ? 1 : 0;
    return n;
  }
  // A due prompt: no icon, a rich-text body, complete (Enter), postpone, ignore (Escape).
  void expect_due_prompt(const PromptCall& p) const {
    EXPECT_EQ(p.kind, Kind::Message);
    EXPECT_EQ(p.icon, prompts::Icon::NoIcon);
    EXPECT_TRUE(p.rich_text);
    EXPECT_EQ(p.options, QStringList({"Şimdi Tamamla", "Ertele", "Yoksay"}));
    // Button numbers are positions in the options list above: 0 is "Şimdi Tamamla" and 2 is
    // "Yoksay". Reordering the labels changes what Enter and Escape do.
    EXPECT_EQ(p.default_button, 0);
    EXPECT_EQ(p.escape_button, 2);
    EXPECT_EQ(p.parent, win.get());
  }
};

// Of the six items three are due: today's, yesterday's and the one 30 days old. Tomorrow's, the
// undated one and the completed one must not be prompted for.
TEST_F(ScheduledDue, NoticeThenOnePromptPerDueItemInListOrder) {
  open_page();
  const QString pos = add_card("Pos");
  const auto today = add_item(main_cash(), days_from_today(0), "bugün");
  const auto tomorrow = add_item(main_cash(), days_from_today(1), "yarın");
  // The markup characters in the description check the escaping in a rich-text body, and 1250.5
  // checks the grouping and the two decimals.
  const auto yesterday = add_item(pos, days_from_today(-1), "dün <b>&", "Pending", 1250.5, "Expense");
  const auto undated = add_item(main_cash(), "", "tarihsiz");
  // No account has this id. The item still counts as due, and its prompt names the source
  // "Unknown".
  const auto lost = add_item("nowhere", days_from_today(-30), "kayıp");
  const auto done = add_item(main_cash(), days_from_today(-3), "bitti", "Completed");
  // The expected order comes from the manager's own pending list, not from the order of insertion,
  // so the test holds whatever that list sorts by.
  const std::vector<core::db::ScheduledTransaction> pending = win->scheduled_transaction_manager->get_pending_transactions();
  QStringList expected_order;
  for (const auto& p : pending)
    if (p.id == today.id || p.id == yesterday.id || p.id == lost.id) expected_order << p.description;

  // Answers are used up in the order queued, so the notice's must come before those of the three
  // prompts.
  prompts->answer(QVariant());  // the notice's OK
  for (int i = 0; i < 3; ++i) prompts->answer("Yoksay");
  win->_check_for_due_transactions();

  // first() on an empty list is undefined, hence ASSERT here and not EXPECT.
  ASSERT_GE(prompts->calls().size(), 1);
  EXPECT_EQ(prompts->remaining_answers(), 0);
  const auto& notice = prompts->calls().first();
  EXPECT_EQ(notice.kind, Kind::Message);
  EXPECT_EQ(notice.icon, prompts::Icon::Information);
  EXPECT_EQ(notice.title, "Vadesi Gelenler");
  EXPECT_EQ(notice.text, "3 işlemin vadesi geldi.");
  EXPECT_FALSE(notice.rich_text);
  const QList<const PromptCall*> due = due_prompts();
  ASSERT_EQ(due.size(), 3);
  // Rebuilds the order shown by looking for each description in the prompt texts. A prompt that
  // matches none leaves the list short and fails the comparison below.
  QStringList order;
  for (const PromptCall* p : due) {
    expect_due_prompt(*p);
    for (const char* d : {"bugün", "dün &lt;b&gt;&amp;", "kayıp"})
      if (p->text.contains(QString::fromUtf8(d))) order << QString::fromUtf8(d);
  }
  // The expected list holds raw descriptions while the prompts hold escaped ones, so this one
  // entry is converted before comparing.
  QStringList escaped_order = expected_order;
  escaped_order.replaceInStrings("dün <b>&", "dün &lt;b&gt;&amp;");
  EXPECT_EQ(order, escaped_order);
  // Rich text collapses this whitespace on screen, but the recorded text is compared character by
  // character and needs it.
  const QString indent = "\n        ";
  // The position in the expected order serves as the prompt's position, which holds because both
  // follow the pending list. The lookup uses the raw description, as expected_order was not
  // escaped.
  const PromptCall& card_prompt = *due[static_cast<int>(expected_order.indexOf("dün <b>&"))];
  EXPECT_EQ(card_prompt.text, indent + "<b>Vade:</b> " + yesterday.due_date + "<br>" + indent + "<b>Tür:</b> Gider<br>" +
                                  indent + "<b>Tutar:</b> 1,250.50 TRY<br>" + indent +
                                  "<b>Açıklama:</b> dün &lt;b&gt;&amp;<br>" + indent + "<b>Kaynak:</b> Kart (Pos)" + indent);
  const PromptCall& lost_prompt = *due[static_cast<int>(expected_order.indexOf("kayıp"))];
  EXPECT_TRUE(lost_prompt.text.contains("<b>Kaynak:</b> Unknown" + indent)) << lost_prompt.text.toStdString();

  // Ignored: no box after the prompts, everything stays as it was.
  EXPECT_EQ(prompts->calls().size(), 4);
  for (const auto& t : {today, tomorrow, yesterday, undated, lost})
    EXPECT_EQ(stored(t.id).value("status").toString(), "Pending");
  EXPECT_EQ(count("financial_transactions"), 0);
  (void)done;
}

// With no item due even the notice is left out: one item lies ahead, one has no date and one is
// past but already completed.
TEST_F(ScheduledDue, NothingDueShowsNothing) {
  open_page();
  add_item(main_cash(), days_from_today(1), "yarın");
  add_item(main_cash(), "", "tarihsiz");
  add_item(main_cash(), days_from_today(-1), "bitti", "Completed");
  win->_check_for_due_transactions();
  EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(ScheduledDue, CompleteFromThePromptPostsTheItem) {
  open_page();
  const auto t = add_item(main_cash(), days_from_today(-2), "kira", "Pending", 400, "Expense");
  prompts->answer(QVariant());
  prompts->answer("Şimdi Tamamla");
  win->_check_for_due_transactions();
  ASSERT_EQ(due_prompts().size(), 1);
  expect_due_prompt(*due_prompts().first());
  // The notice and one prompt: a successful completion opens no further box and reports in the
  // status text.
  EXPECT_EQ(prompts->calls().size(), 2);
  EXPECT_EQ(stored(t.id).value("status").toString(), "Completed");
  const QVariantMap posted = row("SELECT * FROM financial_transactions", {});
  // The posting carries the day of completion, not the due date two days earlier.
  EXPECT_EQ(posted.value("transaction_date").toDate(), QDate::currentDate());
  EXPECT_EQ(posted.value("related_record_id").toString(), t.id);
  EXPECT_EQ(posted.value("transaction_type").toString(), "Expense");
  EXPECT_EQ(status(), "Tamamlandı.");
}

TEST_F(ScheduledDue, CompletionFailuresShowTheirBoxes) {
  open_page();
  const QString pos = add_card("Pos");
  // A target both maps hold whose row is a card account: the cash side does not find it, so the
  // prompt says "Unknown" without asking the card side.
  win->cash_managers->insert(pos, win->card_managers->value(pos));
  const auto shadowed = add_item(pos, days_from_today(0), "gölge");
  const auto lost = add_item("nowhere", days_from_today(0), "kayıp");
  // _handle_due_transaction opens the prompt directly, without the notice, so no answer is queued
  // for one.
  prompts->answer("Yoksay");
  prompts->answer("Şimdi Tamamla");
  win->_handle_due_transaction(shadowed);
  win->_handle_due_transaction(lost);
  ASSERT_EQ(due_prompts().size(), 2);
  EXPECT_TRUE(due_prompts()[0]->text.contains("<b>Kaynak:</b> Unknown")) << due_prompts()[0]->text.toStdString();
  // Two due prompts and one error box; the ignored item adds no box.
  ASSERT_EQ(prompts->calls().size(), 3);
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->icon, prompts::Icon::Critical);
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Account for scheduled transaction not found (ID: nowhere)");
  EXPECT_EQ(count("financial_transactions"), 0);

  // Completed elsewhere after the list was read: refused under the lock, posted once.
  const auto twice = add_item(main_cash(), days_from_today(0), "iki kez");
  // Both calls pass the same copy, which still says "Pending". The second is refused because of
  // the stored status, so the count stays at 1.
  win->_complete_scheduled_transaction(twice);
  win->_complete_scheduled_transaction(twice);
  EXPECT_EQ(count("financial_transactions"), 1);
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Scheduled transaction could not be completed:\nScheduled transaction is not pending.");

  // A row gone meanwhile.
  const auto gone = add_item(main_cash(), days_from_today(0), "silindi");
  // The copy keeps its id after the row is deleted, so completion starts normally and fails on the
  // lookup.
  db().execute_non_query("DELETE FROM scheduled_transactions WHERE id = %s", {gone.id});
  win->_complete_scheduled_transaction(gone);
  EXPECT_EQ(last_box()->text,
            "Scheduled transaction could not be completed:\nScheduled transaction not found or not in this profile.");
  EXPECT_EQ(count("financial_transactions"), 1);
}

TEST_F(ScheduledDue, PostponementAsTyped) {
  open_page();
  // A fixed date keeps this case independent of the day the test runs: January has 31 days, so
  // 25.01 plus 10 days is 04.02.
  const QString month_end = "25.01.2026";
  // Three outcomes are covered. Accepted input moves the date, and 0 counts as accepted although
  // the date stays the same. A blank, sign, letter, empty text or cancel ends quietly. Numbers too
  // large bring a warning: 99999999999 exceeds a 32-bit int, while 2147483647 just fits one but
  // leads to an unusable date.
  struct Case {
    const char* name;
    QString due;
    QVariant typed;  // null: cancel
    QString moved;   // empty: unchanged
    bool warned;
  } const cases[] = {
      {"ten", days_from_today(-1), "10", days_from_today(9), false},
      {"zero", days_from_today(-1), "0", days_from_today(-1), false},
      {"across a month end", month_end, "10", "04.02.2026", false},
      {"leading blank", days_from_today(-1), " 1", "", false},
      {"minus", days_from_today(-1), "-1", "", false},
      {"letter", days_from_today(-1), "a", "", false},
      {"empty", days_from_today(-1), "", "", false},
      {"cancel", days_from_today(-1), QVariant(), "", false},
      {"huge", days_from_today(-1), "99999999999", "", true},
      {"past the calendar", days_from_today(-1), "2147483647", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto t = add_item(main_cash(), c.due, c.name);
    // Recorded calls pile up over the cases, so each case indexes from the count it started with.
    const qsizetype calls = prompts->calls().size();
    // Clears the "Ertelendi." of an earlier case, which would otherwise fail the cases that expect
    // an empty status.
    testsupport::shown_texts(*win).clear();
    prompts->answer("Ertele");
    // Goes to the day input that "Ertele" opens; a null QVariant stands for cancelling it.
    prompts->answer(c.typed);
    win->_handle_due_transaction(t);
    ASSERT_GE(prompts->calls().size(), calls + 2);
    EXPECT_EQ(prompts->calls()[calls].title, "Vadesi Gelenler");
    const auto& input = prompts->calls()[calls + 1];
    EXPECT_EQ(input.kind, Kind::TextInput);
    EXPECT_EQ(input.title, "Ertele");
    EXPECT_EQ(input.text, "Gün sayısı");
    EXPECT_TRUE(input.proposed.isEmpty());
    EXPECT_EQ(due_of(t.id), c.moved.isEmpty() ? c.due : c.moved);
    EXPECT_EQ(status(), c.moved.isEmpty() ? QString() : QString("Ertelendi."));
    if (c.warned) {
      // Due prompt, input and warning: after the warning the input is not opened again.
      ASSERT_EQ(prompts->calls().size(), calls + 3);
      EXPECT_EQ(last_box()->title, "Uyarı");
      EXPECT_EQ(last_box()->text, "Geçersiz değer");
    } else {
      EXPECT_EQ(prompts->calls().size(), calls + 2);
    }
  }
}

// The store refuses the write (the item went meanwhile): an error box, never the success text.
TEST_F(ScheduledDue, StoreRefusalsShowTheErrorBox) {
  open_page();
  const auto postponed = add_item(main_cash(), days_from_today(-1), "ertelenen");
  // The row goes while the test still holds its copy, so the prompt opens as usual and the update
  // finds nothing to change.
  db().execute_non_query("DELETE FROM scheduled_transactions WHERE id = %s", {postponed.id});
  prompts->answer("Ertele");
  prompts->answer("3");
  win->_handle_due_transaction(postponed);
  ASSERT_TRUE(last_box());
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Scheduled transaction could not be updated.");
  EXPECT_TRUE(status().isEmpty());

  const auto deleted = add_item(main_cash(), days_from_today(5), "silinen");
  // The item must be selected while its row exists. The page then still offers it for deletion
  // after the row is gone.
  select(deleted.id);
  db().execute_non_query("DELETE FROM scheduled_transactions WHERE id = %s", {deleted.id});
  // Confirms the question asked before deleting.
  prompts->answer("Evet");
  win->_delete_scheduled_transaction();
  EXPECT_EQ(last_box()->title, "Hata");
  EXPECT_EQ(last_box()->text, "Scheduled transaction could not be deleted.");
  EXPECT_TRUE(status().isEmpty());
}

TEST_F(ScheduledDue, AnEmployeeIsPromptedOnlyForAccountsInReach) {
  open_page(employee_user("Su", {"perm_scheduled"}));
  const QString mine = add_cash("Benim Kasam");
  const QString other = add_cash("Başka Kasa");
  const QString pos = add_card("Pos");
  // The rights are set after the page opens because the account ids exist only once the accounts
  // are added.
  win->current_user["allowed_cash_accounts"] = QStringList{mine};
  win->current_user["allowed_card_accounts"] = QStringList{pos};
  const auto a = add_item(mine, days_from_today(0), "benim");
  const auto b = add_item(other, days_from_today(0), "başkası");
  const auto c = add_item(pos, days_from_today(0), "pos");
  // One answer for the notice and two for the prompts. None is queued for the item in the other
  // cash account, and the notice must not count it either.
  prompts->answer(QVariant());
  prompts->answer("Şimdi Tamamla");
  prompts->answer("Şimdi Tamamla");
  win->_check_for_due_transactions();
  EXPECT_EQ(prompts->calls().first().text, "2 işlemin vadesi geldi.");
  EXPECT_EQ(due_prompts().size(), 2);
  EXPECT_EQ(prompts->remaining_answers(), 0);
  EXPECT_EQ(stored(a.id).value("status").toString(), "Completed");
  EXPECT_EQ(stored(c.id).value("status").toString(), "Completed");
  EXPECT_EQ(stored(b.id).value("status").toString(), "Pending");

  // Nor may the employee complete it another way.
  win->_complete_scheduled_transaction(b);
  EXPECT_EQ(last_box()->title, "Yetki Hatası");
  EXPECT_EQ(last_box()->text, "Bu hesabı kullanma yetkiniz yok.");
  EXPECT_EQ(stored(b.id).value("status").toString(), "Pending");
  // The two postings come from the first and third items; the refused completion adds none.
  EXPECT_EQ(count("financial_transactions"), 2);
}

TEST_F(ScheduledDue, AFailingReadIsLoggedAndShowsNothing) {
  open_page();
  add_item(main_cash(), days_from_today(0), "kira");
  testsupport::LogLines log;
  // Makes the read fail while an item is due, so the silence cannot come from an empty list. The
  // table gets its name back before the checks, whatever their outcome.
  db().execute_non_query("RENAME TABLE scheduled_transactions TO scheduled_away");
  win->_check_for_due_transactions();
  db().execute_non_query("RENAME TABLE scheduled_away TO scheduled_transactions");
  EXPECT_TRUE(prompts->calls().isEmpty());
  // Matches the fixed start of the message, leaving the error detail after it open.
  EXPECT_EQ(log.count_containing("Due scheduled transactions could not be read: "), 1);
}

TEST_F(ScheduledDue, StartUpChecksPromptForDueItems) {
  open_page();
  const auto t = add_item(main_cash(), days_from_today(0), "kira");
  prompts->answer(QVariant());
  prompts->answer("Yoksay");
  // The start-up path must lead to the same notice and prompt as a direct check, so the answers
  // are queued in the same order.
  win->_run_startup_checks();
  EXPECT_EQ(due_prompts().size(), 1);
  EXPECT_EQ(prompts->calls().first().text, "1 işlemin vadesi geldi.");
  EXPECT_EQ(stored(t.id).value("status").toString(), "Pending");
}

// The real box: the body read as rich text, Enter on complete, Escape on ignore.
TEST_F(ScheduledDue, ScreenOfThePrompt) {
  open_page();
  const QString pos = add_card("Pos");
  const auto t = add_item(pos, days_from_today(0), "Elektrik <fatura>", "Pending", 1250.75, "Expense");
  ASSERT_TRUE(testsupport::wait_for_window_settled(*win));
  QtPrompts qt;
  // install returns the prompts it replaces. They must be put back before the local qt goes out of
  // scope.
  prompts::Prompts* scripted = prompts::install(&qt);
  Qt::TextFormat format = Qt::AutoText;
  QString text;
  QMap<QString, QMessageBox::ButtonRole> roles;
  QString default_button;
  // Registered before the call below, which does not return until the box is closed. The box's
  // values are copied into locals that outlive it.
  testsupport::on_next_modal([&](QWidget* modal) {
    testsupport::save_screenshot(modal, "scheduled-due-prompt.png");
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      format = box->textFormat();
      text = box->text();
      for (QAbstractButton* b : box->buttons()) roles.insert(b->text(), box->buttonRole(b));
      if (box->defaultButton()) default_button = box->defaultButton()->text();
    }
    // Stands outside the type check so that a modal of another kind is sent Escape too and does
    // not hold up the test.
    QTest::keyClick(modal, Qt::Key_Escape);
  }, 5000);
  win->_handle_due_transaction(t);
  prompts::install(scripted);

  EXPECT_EQ(format, Qt::RichText);
  EXPECT_TRUE(text.contains("<b>Açıklama:</b> Elektrik &lt;fatura&gt;<br>")) << text.toStdString();
  const QMap<QString, QMessageBox::ButtonRole> expected{{"Şimdi Tamamla", QMessageBox::AcceptRole},
                                                        {"Ertele", QMessageBox::ActionRole},
                                                        {"Yoksay", QMessageBox::RejectRole}};
  // The map is keyed by label, so this checks each button's role but not the order on screen.
  EXPECT_EQ(roles, expected);
  EXPECT_EQ(default_button, "Şimdi Tamamla");
  // Escape acted as "Yoksay": the item is untouched.
  EXPECT_EQ(stored(t.id).value("status").toString(), "Pending");
  // The scripted prompts recorded nothing, which shows that the real ones handled the box.
  EXPECT_TRUE(prompts->calls().isEmpty());
}

}  // namespace
}  // namespace scheduledtest
