// The agenda: the note store on the real database, saving and deleting the selected day's note,
// the marks of the shown month, the editor's formatting actions, and the start-up reminders.

#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "modules/cash/currency_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/tools/calendar_manager.h"
#include "support/fixed_clock.h"
#include "support/held_table.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "ui/window/main_window.h"
#include "ui/window/startup_reminders_worker.h"
#include "support/window_settled.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using testsupport::PromptCall;
using testsupport::ScriptedPrompts;
using testsupport::WindowTest;

// What the calendar shows for a day, as read back by mark(): nothing, an ordinary note, or a note
// with a reminder.
enum class Mark { None, Note, Reminder };

// Opens a real window for a test and gives it bare agenda widgets, so the window's methods can be
// called directly. The helpers write notes into the store and read marks from the calendar.
class Agenda : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    open(std::nullopt);
  }
  void TearDown() override {
    // The window goes first, before the base fixture takes down what it set up.
    win.reset();
    WindowTest::TearDown();
  }
  // May be called again within a test to change the user. It replaces the window, so pointers and
  // widgets taken from the earlier one are no longer valid.
  void open(const std::optional<QVariantMap>& user) {
    win.reset();
    win = open_window(user);
    // The start-up checks (and their reminders) are over before a test starts.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_startup_phase; }, 60000));
    // Lets pending short timers run out as well, so that late start-up work does not mix with what
    // a test records.
    ASSERT_TRUE(testsupport::wait_past_timers(600));
    // The agenda's widgets, as its builder would set them.
    win->calendar = new QCalendarWidget(win.get());
    // Parented to the window, the widgets are destroyed with it, and reopening does not leak them.
    win->notes_text = new QTextEdit(win.get());
    win->agenda_reminder_checkbox = new QCheckBox(win.get());
    win->font_combo = new QFontComboBox(win.get());
    win->font_size_combo = new QComboBox(win.get());
    // Sizes are added as text because the formatting action reads the combo's text, which may also
    // be something other than a number.
    for (int size : QFontDatabase::standardSizes()) win->font_size_combo->addItem(QString::number(size));
    win->bold_btn = new QPushButton(win.get());
    // setChecked has no effect on a button that is not checkable, and the bold test relies on it.
    win->bold_btn->setCheckable(true);
  }
  // Derives the kind from the day's text format: not bold means no mark, bold with a red
  // foreground is a reminder, and bold in another colour is a plain note.
  Mark mark(const QDate& day) const {
    const QTextCharFormat format = win->calendar->dateTextFormat(day);
    if (format.fontWeight() != QFont::Bold) return Mark::None;
    return format.foreground().color() == QColor("red") ? Mark::Reminder : Mark::Note;
  }
  // Copies the whole map, sets one day and hands it back, so other days stay. It goes round
  // save_note, which would drop blank text, and that lets a test place a blank note in the store.
  void note(const QDate& day, const QString& html, bool reminder = false) {
    QVariantMap notes = win->calendar_manager->data();
    notes.insert(day.toString("dd.MM.yyyy"), QVariantMap{{"html", html}, {"is_reminder", reminder}});
    win->calendar_manager->set_data(notes);
  }
  testsupport::OwnedWindow win;
};

// Covers saving, replacing, blank text and deleting, then reads everything again through new
// stores to show that it reached the database.
TEST_F(Agenda, StoreKeepsNotesAndReadsThemBack) {
  utils::CalendarManager& store = *win->calendar_manager;
  EXPECT_TRUE(store.get_note_data("01.05.2024").isEmpty());
  // Asking for a missing day must not create an entry for it in the map.
  EXPECT_FALSE(store.data().contains("01.05.2024"));
  store.save_note("01.05.2024", "<p>Altın ölç</p>", true);
  store.save_note("02.05.2024", "<p>Eski</p>", false);
  // A second save for the same day replaces both text and reminder flag. The later read expects
  // "Yeni" with the reminder set.
  store.save_note("02.05.2024", "<p>Yeni</p>", true);
  // Three kinds of empty text remove the day's note.
  struct Case {
    const char* html;
    bool empty;
  };
  // The test for emptiness goes by the form of the markup, not by how it renders: a bare skeleton
  // with spaces is empty, but a self-closing br or a style attribute makes it count as content.
  for (const Case& c : {Case{"", true}, Case{" \t\n ", true}, Case{"<html><body> <p> <br> </p> </body></html>", true},
                        Case{"<body><p><br/></p></body>", false}, Case{"<body style=\"x\"><p><br></p></body>", false}})
    EXPECT_EQ(utils::CalendarManager::counts_as_empty(c.html), c.empty) << c.html;
  store.save_note("03.05.2024", "<p>Silinecek</p>", false);
  // Saving blank text over an existing note acts as a delete.
  store.save_note("03.05.2024", "   ", false);
  EXPECT_FALSE(store.data().contains("03.05.2024"));

  // A plain-text value stored by an older version reads as a note without reminder.
  db().execute("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES (%s, '04.05.2024', 'düz metin')",
               {profile_id});
  // A second store on the same data manager loads from the database, as the row inserted by SQL
  // shows, so its contents do not come from the first store's memory.
  utils::CalendarManager again(*win->data_manager);
  EXPECT_EQ(again.get_note_data("01.05.2024"), (QVariantMap{{"html", "<p>Altın ölç</p>"}, {"is_reminder", true}}));
  EXPECT_EQ(again.get_note_data("02.05.2024"), (QVariantMap{{"html", "<p>Yeni</p>"}, {"is_reminder", true}}));
  EXPECT_EQ(again.get_note_data("04.05.2024"), (QVariantMap{{"html", "düz metin"}, {"is_reminder", false}}));
  EXPECT_FALSE(again.data().contains("03.05.2024"));
  // Deleting a day without a note writes nothing.
  again.delete_note("09.05.2024");
  again.delete_note("01.05.2024");
  // A third store is needed to see that the deletion was written and not just applied to the map
  // of the second one.
  utils::CalendarManager third(*win->data_manager);
  EXPECT_TRUE(third.get_note_data("01.05.2024").isEmpty());
}

// Tries a leap February, a common February and a month of thirty days, with notes on both edges
// and on the days just outside.
TEST_F(Agenda, MarksCoverExactlyTheShownMonth) {
  struct Case {
    int year, month, days;
  };
  for (const Case& c : {Case{2024, 2, 29}, Case{2023, 2, 28}, Case{2024, 4, 30}}) {
    const QDate first(c.year, c.month, 1);
    const QDate last(c.year, c.month, c.days);
    note(first, "<p>ilk</p>");
    // The last day gets a reminder and the first a plain note, so one pass shows both marks and
    // covers both ends of the month.
    note(last, "<p>son</p>", true);
    note(last.addDays(1), "<p>sonraki ay</p>", true);
    note(first.addDays(-1), "<p>önceki ay</p>");
    // The shown page decides which month is marked, so it must be set before the markers are
    // updated.
    win->calendar->setCurrentPage(c.year, c.month);
    // The arguments are not read: the shown month is marked.
    win->_update_calendar_markers(1999, 7);
    EXPECT_EQ(mark(first), Mark::Note) << c.year << "-" << c.month;
    EXPECT_EQ(mark(last), Mark::Reminder) << c.year << "-" << c.month;
    // This day has a reminder in the store, for example 1 March 2024 after February, so a missing
    // mark means that the pass stopped at the month's end.
    EXPECT_EQ(mark(last.addDays(1)), Mark::None) << c.year << "-" << c.month;
    EXPECT_EQ(mark(first.addDays(-1)), Mark::None) << c.year << "-" << c.month;
    // The second day has no note at all and guards against marks spilling over from the first.
    EXPECT_EQ(mark(first.addDays(1)), Mark::None) << c.year << "-" << c.month;
  }
}

// Updating the marks clears a day of the shown month whose note became blank, but does not reach
// back into a month shown earlier.
TEST_F(Agenda, WhitespaceNoteClearsItsMarkAndOtherMonthsKeepTheirs) {
  const QDate day(2024, 3, 10);
  note(day, "<p>var</p>", true);
  win->calendar->setCurrentPage(2024, 3);
  win->_update_calendar_markers();
  ASSERT_EQ(mark(day), Mark::Reminder);
  // The blank note stays in the map because the helper does not go through save_note. The marker
  // pass itself therefore has to treat it as no note.
  note(day, "  \n ");
  win->_update_calendar_markers();
  EXPECT_EQ(mark(day), Mark::None);

  note(day, "<p>var</p>");
  win->_update_calendar_markers();
  // Turning the page alone does not update the marks here, so the pass for April is called
  // explicitly before March is looked at.
  win->calendar->setCurrentPage(2024, 4);
  win->_update_calendar_markers();
  // Left behind: March keeps its mark although April's pass ran.
  EXPECT_EQ(mark(day), Mark::Note);
  // A destroyed calendar ends the pass quietly.
  delete win->calendar.data();
  win->_update_calendar_markers();
}

// Saving uses the selected day as key but marks the month on display, and the two are set apart on
// purpose. The second half blanks the editor and expects the note to go.
TEST_F(Agenda, SaveStoresTheSelectedDayAndBlankEditorRemovesTheNote) {
  const QDate day(2024, 5, 10);
  win->calendar->setSelectedDate(day);
  // Comes after setSelectedDate, because selecting a date also turns the calendar to that date's
  // month.
  win->calendar->setCurrentPage(2024, 6);
  win->notes_text->setPlainText("Kuyumcu fuarı");
  win->agenda_reminder_checkbox->setChecked(true);
  win->_save_calendar_note();
  const QVariantMap stored = win->calendar_manager->get_note_data("10.05.2024");
  EXPECT_TRUE(stored.value("html").toString().contains("Kuyumcu fuarı"));
  EXPECT_TRUE(stored.value("is_reminder").toBool());
  EXPECT_EQ(testsupport::shown_texts(*win).last(), win->lang["note_saved"]);
  // Only the shown month (June) was marked.
  EXPECT_EQ(mark(day), Mark::None);
  win->calendar->setCurrentPage(2024, 5);
  win->agenda_reminder_checkbox->setChecked(false);
  // Saves the same text again with May on display and the box unticked. The result is a plain note
  // mark, so the new flag replaced the old one.
  win->_save_calendar_note();
  EXPECT_EQ(mark(day), Mark::Note);

  // An editor whose text is blank: its HTML is a whole document, yet the note goes.
  win->notes_text->setPlainText("  \n  ");
  // Even blank text yields a non-empty HTML document, so saving cannot tell a blank editor by
  // checking whether the HTML is empty.
  ASSERT_FALSE(win->notes_text->toHtml().trimmed().isEmpty());
  win->_save_calendar_note();
  EXPECT_TRUE(win->calendar_manager->get_note_data("10.05.2024").isEmpty());
  EXPECT_EQ(mark(day), Mark::None);
  // Reads through a new store to confirm that the removal reached the database.
  utils::CalendarManager reread(*win->data_manager);
  EXPECT_TRUE(reread.get_note_data("10.05.2024").isEmpty());
}

// Runs the same delete for four users. With the right it clears store, editor and checkbox without
// a question; without it one error box appears and all three stay.
TEST_F(Agenda, DeleteNeedsTheRightAndAskesNothing) {
  struct Case {
    const char* name;
    std::optional<QVariantMap> user;
    bool allowed;
  };
  // The last case has no permission list at all and is refused, while an admin without a list is
  // allowed, so the role decides what a missing list means.
  const std::vector<Case> cases{
      {"admin without list", admin_user(), true},
      {"employee with delete_all", employee_user("Ayşe", {"delete_all"}), true},
      {"employee without it", employee_user("Can", {"sales"}), false},
      {"employee without a list", QVariantMap{{"role", "employee"}, {"name", "Ece"}}, false},
  };
  for (const Case& c : cases) {
    // The rights belong to the user the window was opened with, so a new window is needed for the
    // next case.
    open(c.user);
    // New prompts for this round start with no calls, so the counts below concern this user alone.
    ScriptedPrompts prompts;
    const QDate day(2024, 5, 10);
    win->calendar->setSelectedDate(day);
    win->calendar->setCurrentPage(2024, 5);
    note(day, "<p>not</p>", true);
    // Editor and checkbox are filled by hand, so the checks can tell whether the delete emptied
    // them or left them.
    win->notes_text->setPlainText("not");
    win->agenda_reminder_checkbox->setChecked(true);
    win->_delete_calendar_note();
    if (c.allowed) {
      EXPECT_TRUE(prompts.calls().isEmpty()) << c.name;
      EXPECT_TRUE(win->calendar_manager->get_note_data("10.05.2024").isEmpty()) << c.name;
      EXPECT_TRUE(win->notes_text->toPlainText().isEmpty()) << c.name;
      EXPECT_FALSE(win->agenda_reminder_checkbox->isChecked()) << c.name;
      EXPECT_EQ(testsupport::shown_texts(*win).last(), win->lang["note_deleted"]) << c.name;
    } else {
      // Exactly one box is expected: the refusal is reported, and no confirmation comes before it.
      ASSERT_EQ(prompts.calls().size(), 1) << c.name;
      EXPECT_EQ(prompts.calls()[0].title, "Yetki Hatası");
      EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Critical);
      EXPECT_FALSE(win->calendar_manager->get_note_data("10.05.2024").isEmpty()) << c.name;
      EXPECT_EQ(win->notes_text->toPlainText(), "not") << c.name;
      EXPECT_TRUE(win->agenda_reminder_checkbox->isChecked()) << c.name;
    }
  }
}

// Uses a store over the boss view, which refuses writes, and checks that both save and delete turn
// the refusal into an error box.
TEST_F(Agenda, StoreRefusalShowsAnErrorBoxAndTheWindowStays) {
  core::db::AggregateDataManager boss(db(), QStringList{profile_id}, QMap<QString, QString>{{profile_id, "Merkez"}});
  utils::CalendarManager refusing(boss);
  // The refusing store is a local object, so the window's own store is kept here and put back
  // before the test ends.
  utils::CalendarManager* own = win->calendar_manager;
  win->calendar_manager = &refusing;
  ScriptedPrompts prompts;
  win->calendar->setSelectedDate(QDate(2024, 5, 10));
  win->notes_text->setPlainText("patron");
  win->_save_calendar_note();
  // Writes into the refusing store's map, as the pointer is already swapped. Without a note on
  // that day the delete would have nothing to write and could not be refused.
  note(QDate(2024, 5, 11), "<p>x</p>");
  win->calendar->setSelectedDate(QDate(2024, 5, 11));
  win->notes_text->setPlainText("kalır");
  win->_delete_calendar_note();
  win->calendar_manager = own;
  ASSERT_EQ(prompts.calls().size(), 2);
  for (const PromptCall& call : prompts.calls()) {
    EXPECT_EQ(call.title, "Hata");
    EXPECT_EQ(call.text, QString::fromUtf8(core::db::BOSS_VIEW_SAVE_REFUSAL));
  }
  // The failed delete left the editor as it was.
  EXPECT_EQ(win->notes_text->toPlainText(), "kalır");
}

// Calls the formatting actions one by one and reads the result from the editor's current character
// format.
TEST_F(Agenda, FormattingActions) {
  QTextEdit* editor = win->notes_text;
  win->font_combo->setCurrentFont(QFont("DejaVu Serif"));
  win->_apply_font_family();
  // Compares with the font the combo actually took rather than the requested name, which the
  // machine may not have.
  EXPECT_EQ(editor->currentFont().family(), win->font_combo->currentFont().family());

  win->font_size_combo->setCurrentText("18");
  win->_apply_font_size();
  EXPECT_EQ(editor->fontPointSize(), 18);
  // Text that is not a number must be ignored: the size stays at the 18 set before.
  win->font_size_combo->addItem("büyük");
  win->font_size_combo->setCurrentText("büyük");
  win->_apply_font_size();
  EXPECT_EQ(editor->fontPointSize(), 18);

  win->bold_btn->setChecked(true);
  win->_apply_bold_style();
  EXPECT_EQ(editor->fontWeight(), QFont::Bold);
  // Unticking the button has to bring the weight back to normal, so the action follows the
  // button's state in both directions.
  win->bold_btn->setChecked(false);
  win->_apply_bold_style();
  EXPECT_EQ(editor->fontWeight(), QFont::Normal);

  ScriptedPrompts prompts;
  editor->setTextColor(QColor("black"));
  prompts.answer(QColor("blue"));
  win->_apply_font_color();
  EXPECT_EQ(editor->textColor(), QColor("blue"));
  // An invalid QVariant plays a cancelled colour dialog, after which the blue chosen before must
  // remain.
  prompts.answer(QVariant());
  win->_apply_font_color();
  EXPECT_EQ(editor->textColor(), QColor("blue"));
  ASSERT_EQ(prompts.calls().size(), 2);
  EXPECT_EQ(prompts.calls()[0].kind, PromptCall::Kind::Colour);
  EXPECT_EQ(prompts.calls()[0].parent, win.get());

  // Without their widgets the actions do nothing.
  delete win->font_combo.data();
  // Deleting the widgets behind the window's back checks that the actions look for them before
  // use.
  delete win->bold_btn.data();
  win->_apply_font_family();
  win->_apply_bold_style();
}

// ---- start-up reminders ----

using testsupport::HeldTable;

// Adds debts and a fixed date to the agenda fixture. The debts are read by a worker that lives as
// a child of the window, and the helpers use that child to tell whether a read is going on.
class Reminders : public Agenda {
 protected:
  // For "Cash" total and paid are amounts of money. For another kind they are quantities of a
  // product, and the money total stays 0.
  void add_debt(const QString& person, const QString& due, const QString& kind, double total, double paid,
                bool is_paid = false, const QString& record_type = "Receivable") {
    core::db::DebtRecord debt{.record_type = record_type, .person_full_name = person, .transaction_date = "01.05.2024",
                              .debt_type = kind, .total_amount_base = kind == "Cash" ? total : 0.0};
    if (kind != "Cash") {
      // The angle brackets are there to show that product names are escaped before they enter the
      // rich-text box.
      debt.product_type = QStringLiteral("22 Ayar <Bilezik>");
      debt.product_quantity = total;
      debt.paid_quantity = paid;
    } else {
      debt.paid_amount_base = paid;
    }
    // An empty string leaves the due date unset, which is how a debt without a date is made.
    if (!due.isEmpty()) debt.due_date = due;
    debt.is_paid = is_paid;
    win->debt_manager->add_item(debt);
  }
  // The worker counts as reading for as long as it is a child of the window, so this turns false
  // when the object is gone and not when its thread ends.
  bool reading() const { return !win->findChildren<StartupRemindersWorker*>().isEmpty(); }
  // The reminders as the start-up checks show them: their read is over when the call has returned
  // and the worker is gone.
  void show_reminders() {
    win->_show_startup_reminders();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !reading(); }, 60000));
  }
  // Today is 10 May 2024 for these tests, and their due dates are chosen around it. As a fixture
  // member it is built before SetUp opens the window.
  testsupport::FixedClock clock{QDateTime(QDate(2024, 5, 10), QTime(9, 0))};
};

// The week runs from 10 to 17 May with both ends included, so 9 and 18 May fall outside. Paid,
// undated, deleted and foreign debts are left out too.
TEST_F(Reminders, NoteAndTheUnpaidDuesOfTheInclusiveWeek) {
  // Due on the first day of the range. The box shows what is still owed, 1000 - 250 = 750, and the
  // tags in the name must come out escaped.
  add_debt("Ali <b>Usta</b>", "10.05.2024", "Cash", 1000, 250);
  // Due on the last day of the range. It is a product debt and a payable one, with 5 - 2 = 3 left,
  // shown as "3.000" before the product name.
  add_debt("Veli", "17.05.2024", "Product", 5, 2, false, "Payable");
  add_debt("Sekiz Gün", "18.05.2024", "Cash", 100, 0);
  add_debt("Dünkü", "09.05.2024", "Cash", 100, 0);
  add_debt("Ödenmiş", "11.05.2024", "Cash", 100, 0, true);
  add_debt("Tarihsiz", "", "Cash", 100, 0);
  add_debt("Silinmiş", "12.05.2024", "Cash", 100, 0);
  // The record is added and then deleted, so it would be due within the week if deleted debts were
  // still read.
  ASSERT_TRUE(win->debt_manager->delete_item(win->debt_manager->find_by_attribute("person_full_name", "Silinmiş")->id));
  // Another profile's debt due this week, and one whose paid flag was never written.
  const QString other = add_profile("Şube");
  db().execute("INSERT INTO debt_records (id, profile_id, person_full_name, record_type, debt_category, "
               "total_amount_base, due_date) VALUES (%s, %s, 'Şubenin', 'Receivable', 'Cash', 100, '2024-05-11')",
               {core::db::new_record_id(), other});
  // A NULL paid flag has to count as unpaid, so this debt of 40 is expected in the box.
  db().execute("INSERT INTO debt_records (id, profile_id, person_full_name, record_type, debt_category, "
               "total_amount_base, due_date, is_paid) VALUES (%s, %s, 'Boş Bayrak', 'Receivable', 'Cash', 40, "
               "'2024-05-13', NULL)",
               {core::db::new_record_id(), profile_id});
  // The note's tags are stripped and its text escaped again, so the italic is lost while the
  // ampersand still shows correctly in rich text.
  note(QDate(2024, 5, 10), "<p>Kasa sayımı &amp; <i>vitrin</i></p>", true);

  ScriptedPrompts prompts;
  show_reminders();
  ASSERT_EQ(prompts.calls().size(), 1);
  const PromptCall& box = prompts.calls()[0];
  EXPECT_EQ(box.title, win->lang["reminders"]);
  EXPECT_TRUE(box.rich_text);
  EXPECT_EQ(box.parent, win.get());
  // Expected amounts go through the window's own conversion and format, so the test does not
  // depend on the display currency or its rate.
  const auto money = [this](double amount) {
    return win->currency_manager->format_currency(
        win->currency_manager->_convert_to_display_currency(amount, win->display_currency), win->display_currency);
  };
  const QString due = win->lang["due_date"];
  const QString head = "<b>" + win->lang["agenda_reminders_for_today"] + "</b><br>- Kasa sayımı &amp; vitrin<br><br><b>" +
                       win->lang["upcoming_due_dates"] + "</b><br>";
  ASSERT_TRUE(box.text.startsWith(head)) << box.text.toStdString();
  // Soonest first.
  EXPECT_EQ(box.text.mid(head.size()).split("<br>"),
            (QStringList{"- Ali &lt;b&gt;Usta&lt;/b&gt;: " + money(750) + " (" + due + ": 10.05.2024)",
                         "- Boş Bayrak: " + money(40) + " (" + due + ": 13.05.2024)",
                         "- Veli: 3.000 22 Ayar &lt;Bilezik&gt; (" + due + ": 17.05.2024)"}));
}

// Two notes for today that must not count as reminders, the first for its flag and the second for
// its lack of text. The debts are shown alone in both rounds.
TEST_F(Reminders, DuesOnlyAndPlainOrEmptyNotes) {
  add_debt("Ali", "12.05.2024", "Cash", 100, 0);
  // Not a reminder, or markup without text: no agenda part.
  const std::vector<std::pair<QString, bool>> notes{{"<p>düz not</p>", false}, {"<p> <br> </p>", true}};
  for (const auto& [html, reminder] : notes) {
    note(QDate(2024, 5, 10), html, reminder);
    ScriptedPrompts prompts;
    show_reminders();
    ASSERT_EQ(prompts.calls().size(), 1);
    // Without an agenda part the text begins directly with the break and heading of the debts.
    EXPECT_TRUE(prompts.calls()[0].text.startsWith("<br><b>")) << html.toStdString();
    EXPECT_EQ(prompts.calls()[0].text.count("<br>- "), 1) << html.toStdString();
  }
}

// With nothing to show there is a status text and no box. With unreadable debts the failure is
// logged and today's note is still shown.
TEST_F(Reminders, NothingToShowAndAFailedDebtRead) {
  ScriptedPrompts prompts;
  // Clears the texts left from the window's start, so a message counted below comes from this
  // call.
  testsupport::shown_texts(*win).clear();
  show_reminders();
  EXPECT_TRUE(prompts.calls().isEmpty());
  // The rates' own timer may write the line meanwhile: only the reminders' text counts here.
  EXPECT_EQ(testsupport::shown_texts(*win).all().count(win->lang["no_reminders"]), 1)
      << testsupport::shown_texts(*win).listed();
  EXPECT_TRUE(testsupport::shown_texts(*win).texts().isEmpty()) << testsupport::shown_texts(*win).listed();

  note(QDate(2024, 5, 10), "<p>yine de</p>", true);
  db().execute_non_query("RENAME TABLE debt_records TO debt_records_away");
  testsupport::LogLines log;
  show_reminders();
  // Putting the name back here is late enough, because show_reminders waits until the worker is
  // gone.
  db().execute_non_query("RENAME TABLE debt_records_away TO debt_records");
  EXPECT_EQ(log.count_containing("Start-up reminders: debts could not be read: "), 1);
  ASSERT_EQ(prompts.calls().size(), 1);
  // The box ends after the note, so a failed read adds neither a heading for debts nor an error
  // text.
  EXPECT_EQ(prompts.calls()[0].text, "<b>" + win->lang["agenda_reminders_for_today"] + "</b><br>- yine de");
}

// The debts are read while the window goes on: its event loop turns with the read held up on the
// server, and the box comes once the read is let through.
TEST_F(Reminders, TheWindowTurnsWhileTheDebtsAreRead) {
  add_debt("Ali", "12.05.2024", "Cash", 100, 0);
  ScriptedPrompts prompts;
  {
    // Holds the table until the end of this block, so the worker stays in its read while the
    // checks inside run.
    HeldTable held(db(), "debt_records");
    bool turned = false;
    // A zero timer fires when the event loop gets its turn, so the flag shows that the window was
    // not blocked by the read.
    QTimer::singleShot(0, win.get(), [&turned] { turned = true; });
    win->_show_startup_reminders();
    ASSERT_TRUE(QTest::qWaitFor([&turned] { return turned; }, 60000));
    // Checked after the turn of the loop: the read is still under way and no box has been shown
    // yet.
    EXPECT_TRUE(reading());
    EXPECT_TRUE(prompts.calls().isEmpty());
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return !reading(); }, 60000));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].text.count("<br>- Ali: "), 1);
}

// A window left while its debts are still being read shows nothing and is not held by the read.
TEST_F(Reminders, AWindowLeftDuringTheReadShowsNothing) {
  add_debt("Ali", "12.05.2024", "Cash", 100, 0);
  ScriptedPrompts prompts;
  HeldTable held(db(), "debt_records");
  win->_show_startup_reminders();
  // Makes sure that the shutdown below meets a running read, since otherwise the test would prove
  // nothing.
  ASSERT_TRUE(reading());
  // The table is still held at this point, so the call can return only if it does not wait for the
  // read to complete.
  win->_shutdown_runtime_services();
  const QList<StartupRemindersWorker*> workers = win->findChildren<StartupRemindersWorker*>();
  // Workers may already be gone from the window, and an empty list passes as well. What matters is
  // that none of those left is running.
  EXPECT_TRUE(std::none_of(workers.begin(), workers.end(), [](StartupRemindersWorker* w) { return w->isRunning(); }));
  // Released after the shutdown, so a read that was still alive could now finish and try to show
  // its box.
  held.let_go();
  // A finished signal of the stopped worker would be queued by now: deliver it.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(prompts.calls().isEmpty());
}

}  // namespace
