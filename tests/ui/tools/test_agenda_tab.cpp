// The agenda page as the window builds it: the calendar's language, the note of the chosen day in
// the editor (none, plain text, a note record, an unreadable value), the first load after the
// page is built, and the size tool's start value.

#include "core/records/settings_manager.h"
#include "support/screenshot.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/tools/tools_widgets.h"
#include "ui/window/ui_builder.h"
#include "support/window_settled.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::LogLines;
using testsupport::WindowTest;

// Opens the window over stored agenda notes and checks what the calendar, the editor, the reminder
// box and the size tool show. Tests write their rows straight into the table, then open() waits
// until the start-up phase and the first timers are over, so the day's note is already loaded when
// the checks begin. The window is released before the base fixture is taken down.
class AgendaTab : public WindowTest {
 protected:
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }
  // Goes past the page, so a test can store values in any form. The key is the day as text: 6 May
  // 2024 becomes "06.05.2024".
  void store_row(const QDate& day, const QString& value) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO agenda_notes (profile_id, note_key, note_value) VALUES (%s, %s, %s)"),
        {profile_id, day.toString(QStringLiteral("dd.MM.yyyy")), value});
  }
  void open() {
    win = open_window();
    // The start-up checks are over before a test goes on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    // The page loads its first note from a timer, so this wait lets that load finish before a test
    // chooses days itself.
    ASSERT_TRUE(testsupport::wait_past_timers(200));
  }
  testsupport::OwnedWindow win;
};

TEST_F(AgendaTab, CalendarSpeaksTheWindowsLanguage) {
  struct Case {
    const char* code;
    QLocale::Language language;
  };
  for (const Case& c : {Case{"TR", QLocale::Turkish}, Case{"EN", QLocale::English}}) {
    // The profile's own setting names the window's language.
    open();
    // The setting is stored through one window and checked in the next, since the language is
    // taken up when a window is built.
    testsupport::part<AppServices>(*win).settings_manager->set_setting("language", c.code);
    win.reset();
    open();
    ASSERT_EQ(testsupport::part<AppServices>(*win).current_lang_code, QString::fromLatin1(c.code));
    ASSERT_TRUE(testsupport::part<ToolsWidgets>(*win).calendar) << c.code;
    // A fixed month makes the expected name independent of today's date: "Mayıs" in Turkish, "May"
    // in English.
    testsupport::part<ToolsWidgets>(*win).calendar->setCurrentPage(2024, 5);
    EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).calendar->locale().language(), c.language) << c.code;
    // The calendar offers no accessor for its month button, so it is found by the object name Qt
    // gives it.
    auto* month = testsupport::part<ToolsWidgets>(*win).calendar->findChild<QToolButton*>(
        QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QLocale(c.language).standaloneMonthName(5)) << c.code;
    win.reset();
  }
}

TEST_F(AgendaTab, ChosenDayFillsTheEditor) {
  // One day for each form of value, and one without a row.
  const QDate plain(2024, 5, 6), record(2024, 5, 7), number(2024, 5, 8), none(2024, 5, 9);
  store_row(plain, QStringLiteral("eski düz not"));
  store_row(record, QStringLiteral(R"({"html": "<p>Kasa sayımı <b>öğlen</b></p>", "is_reminder": true})"));
  // Valid JSON, but a number and not a record with fields.
  store_row(number, QStringLiteral("42"));
  open();
  ASSERT_TRUE(testsupport::part<ToolsWidgets>(*win).calendar && testsupport::part<ToolsWidgets>(*win).notes_text &&
              testsupport::part<ToolsWidgets>(*win).agenda_reminder_checkbox);

  // The record comes first, so its ticked reminder shows that the plain note after it really
  // clears the box.
  testsupport::part<ToolsWidgets>(*win).calendar->setSelectedDate(record);
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText(), QStringLiteral("Kasa sayımı öğlen"));
  EXPECT_TRUE(testsupport::part<ToolsWidgets>(*win).agenda_reminder_checkbox->isChecked());

  testsupport::part<ToolsWidgets>(*win).calendar->setSelectedDate(plain);
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText(), QStringLiteral("eski düz not"));
  EXPECT_FALSE(testsupport::part<ToolsWidgets>(*win).agenda_reminder_checkbox->isChecked());

  // An unreadable value is logged; the editor keeps the day before.
  LogLines log;
  // The log is caught from just before this choice, so the one line counted belongs to this day.
  testsupport::part<ToolsWidgets>(*win).calendar->setSelectedDate(number);
  EXPECT_EQ(log.count_containing(QStringLiteral("Ajanda notu yüklenirken hata: ")), 1);
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText(), QStringLiteral("eski düz not"));

  // Ticked by hand, with the old text still in the editor, so the empty day has both to clear.
  testsupport::part<ToolsWidgets>(*win).agenda_reminder_checkbox->setChecked(true);
  testsupport::part<ToolsWidgets>(*win).calendar->setSelectedDate(none);
  EXPECT_TRUE(testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText().isEmpty());
  EXPECT_FALSE(testsupport::part<ToolsWidgets>(*win).agenda_reminder_checkbox->isChecked());
}

TEST_F(AgendaTab, TodaysNoteShowsShortlyAfterBuildingAndTheSizeToolStartsQuietly) {
  // Stored under the current date, the day the page opens with.
  store_row(QDate::currentDate(), QStringLiteral(R"({"html": "<p>Bugün altın teslimi</p>", "is_reminder": false})"));
  open();
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText(), QStringLiteral("Bugün altın teslimi"));

  // Building the page again: a size change while building would reach the editor already there.
  QPointer<QTextEdit> earlier = testsupport::part<ToolsWidgets>(*win).notes_text;
  // 20 differs from the tool's start value of 12, so a size change that reached this editor would
  // show.
  earlier->setFontPointSize(20);
  // The new page is not put into the window, so the test owns it. The widget pointers now lead to
  // the new page's parts, while earlier still holds the old editor.
  std::unique_ptr<QWidget> page(testsupport::part<InterfaceBuilder>(*win).create_agenda_tab());
  EXPECT_EQ(earlier->fontPointSize(), 20);
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).font_size_combo->currentText(), QStringLiteral("12"));
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).notes_text->fontPointSize(), 12);
  // The day's note comes with the timer, not at once.
  EXPECT_TRUE(testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText().isEmpty());
  // Waits for the new page's own timer to bring the note.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText().isEmpty(); }, 60000));
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).notes_text->toPlainText(), QStringLiteral("Bugün altın teslimi"));

  page->resize(900, 520);
  page->show();
  testsupport::save_screenshot(page.get(), QStringLiteral("agenda.png"));
}

}  // namespace
