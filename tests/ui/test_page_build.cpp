// The window's pages built from the event loop: the queue's order and failures, and a window that
// opens on its frame and dashboard while its categories fill.

#include "ui/window/page_build_queue.h"

#include "core/records/settings_manager.h"
#include "support/window_fixture.h"
#include "ui/window/main_window.h"
#include "support/window_settled.h"

#include <QPointer>
#include <QPushButton>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testsupport::WindowTest;

// Upper bound in milliseconds for the waits below; each returns as soon as its condition holds, so
// a passing run does not pay for the length.
constexpr int kWaitMs = 60000;

TEST(PageBuildQueue, RunsFromTheEventLoopInOrderWithATurnedToCategoryFirst) {
  QObject shopping, settings;
  PageBuildQueue queue;
  QStringList ran;
  for (const char* name : {"pos 1", "pos 2"}) queue.add(&shopping, [&ran, name] { ran << name; });
  for (const char* name : {"general", "backup"}) queue.add(&settings, [&ran, name] { ran << name; });
  QSignalSpy finished(&queue, &PageBuildQueue::finished);
  queue.start();
  // Called after start() but before the event loop turns, so it shows that start() merely
  // schedules: nothing has run yet and the order can still change. The move is per category and
  // stable, so "general" still precedes "backup".
  queue.put_first(&settings);
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_TRUE(queue.taking_steps());
  ASSERT_TRUE(finished.wait(kWaitMs));
  EXPECT_EQ(ran, (QStringList{"general", "backup", "pos 1", "pos 2"}));
  EXPECT_TRUE(queue.done());
  EXPECT_FALSE(queue.taking_steps());
  // A timer left running after the last step could emit finished a second time; the extra turns
  // give it the chance to do so.
  ASSERT_TRUE(testsupport::wait_past_timers(20));
  EXPECT_EQ(finished.count(), 1);
}

TEST(PageBuildQueue, AFailingStepOrAGoneCategoryLeavesTheRestBuilt) {
  testsupport::LogLines log;
  QObject kept;
  auto* gone = new QObject;
  PageBuildQueue queue;
  QStringList ran;
  // The throwing step stands first on purpose: its exception must be caught and logged inside the
  // queue, or the steps behind it would be lost.
  queue.add(&kept, [] { throw std::runtime_error("sayfa kurulamadı"); });
  queue.add(gone, [&ran] { ran << "gone"; });
  queue.add(&kept, [&ran] { ran << "kept"; });
  // The category dies after its step was queued and before the queue starts. The step must be
  // skipped, since a real one would build into a deleted widget.
  delete gone;
  QSignalSpy finished(&queue, &PageBuildQueue::finished);
  queue.start();
  // finish() runs what is left synchronously, which is why the results are checked without
  // waiting. The turn that start() had already scheduled must then find nothing to do and not emit
  // again.
  queue.finish();
  EXPECT_EQ(ran, QStringList{"kept"});
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(log.count_containing("Page not built: sayfa kurulamadı"), 1) << log.lines().join('\n').toStdString();
  ASSERT_TRUE(testsupport::wait_past_timers(20));
  EXPECT_EQ(finished.count(), 1);
}

// Gives null both for a destroyed category and for one that is not a tab widget, so callers assert
// the result before using it.
QTabWidget* tabs_of(const QPointer<QWidget>& category) { return qobject_cast<QTabWidget*>(category.data()); }

class PagesFromTheEventLoop : public WindowTest {
 protected:
  // A window as the program opens one: constructed, shown, and left to the event loop.
  testsupport::OwnedWindow opening_window() {
    auto win = testsupport::make_window(QStringLiteral("Merkez"), QStringLiteral("Merkez"));
    win->show();
    return win;
  }

  // Flattens the window into lines of the form "category > page (class)", so one list comparison
  // catches a missing page, a wrong order, a changed title and a wrong widget class. Main tabs
  // without inner tabs add nothing.
  static QStringList sub_tab_titles(ZivazezEdovaRaz& win) {
    QStringList titles;
    for (int i = 0; i < win.tabs->count(); ++i) {
      QTabWidget* inner = win._resolve_sub_tab_widget(win.tabs->widget(i));
      if (!inner) continue;
      for (int j = 0; j < inner->count(); ++j)
        titles << win.tabs->tabText(i) + " > " + inner->tabText(j) + " (" + inner->widget(j)->metaObject()->className() + ")";
    }
    return titles;
  }
};

TEST_F(PagesFromTheEventLoop, TheWindowOpensOnItsDashboardAndEndsAsOneBuiltAtOnce) {
  QStringList whole;
  {
    auto at_once = open_window();
    whole = sub_tab_titles(*at_once);
  }
  // Keeps the later comparison from passing on two empty or nearly empty lists.
  ASSERT_GT(whole.size(), 30);

  auto win = opening_window();
  EXPECT_FALSE(win->pages_built());
  EXPECT_TRUE(win->dashboard_tab_widget);
  EXPECT_EQ(win->tabs->currentWidget(), win->dashboard_tab_widget);
  ASSERT_TRUE(tabs_of(win->shopping_tab_widget));
  // The category's tab widget already exists and is empty: the frame is there before its pages.
  EXPECT_EQ(tabs_of(win->shopping_tab_widget)->count(), 0);

  ASSERT_TRUE(QTest::qWaitFor([&win] { return !win->_startup_phase; }, kWaitMs));
  EXPECT_TRUE(win->pages_built());
  EXPECT_EQ(sub_tab_titles(*win), whole);
  ASSERT_TRUE(win->settings_tabs_widget);
  EXPECT_EQ(win->settings_tabs_widget->currentIndex(), 0);
}

TEST_F(PagesFromTheEventLoop, ACategoryTurnedToWhileOpeningIsBuiltFirst) {
  auto win = opening_window();
  ASSERT_TRUE(win->settings_category_widget);
  const int settings = win->tabs->indexOf(win->settings_category_widget);
  ASSERT_GT(settings, 0);
  win->tabs->setCurrentIndex(settings);
  // Checked at every turn of the loop: no counter page before the last settings page.
  bool counter_page_first = false;
  // A zero-interval timer fires between the queue's steps, so a wrong order is seen while it
  // lasts; the end state would look the same either way.
  QTimer turns;
  QObject::connect(&turns, &QTimer::timeout, [&] {
    if (tabs_of(win->shopping_tab_widget)->count() > 0 && win->settings_tabs_widget->count() < 10)
      counter_page_first = true;
  });
  turns.start(0);
  ASSERT_TRUE(QTest::qWaitFor([&win] { return win->pages_built(); }, kWaitMs));
  EXPECT_FALSE(counter_page_first);
  EXPECT_EQ(win->settings_tabs_widget->count(), 10);
}

TEST_F(PagesFromTheEventLoop, AWindowClosedWhileOpeningLeavesNothingRunning) {
  auto win = opening_window();
  QTest::qWait(1);
  // Taken before the window goes, so that it turns null if the window really destroys its
  // half-filled category.
  const QPointer<QWidget> shopping = win->shopping_tab_widget;
  win.reset();
  EXPECT_FALSE(shopping);
  // Nothing left behind runs, and nothing fails when it would.
  ASSERT_TRUE(testsupport::wait_past_timers(100));
}

TEST_F(PagesFromTheEventLoop, ARebuiltCategoryGetsEveryPageAndTheOldOneNone) {
  auto win = opening_window();
  const QPointer<QWidget> old_shopping = win->shopping_tab_widget;
  win->rebuild_shopping_category_tab();
  // Checked with no wait in between: the rebuild returns with no page still pending, even though
  // the opening was interrupted.
  EXPECT_TRUE(win->pages_built());
  ASSERT_TRUE(tabs_of(win->shopping_tab_widget));
  EXPECT_NE(win->shopping_tab_widget, old_shopping);
  EXPECT_EQ(tabs_of(win->shopping_tab_widget)->count(), 6);
  EXPECT_TRUE(QTest::qWaitFor([&old_shopping] { return !old_shopping; }, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&win] { return !win->_startup_phase; }, kWaitMs));
}

TEST_F(PagesFromTheEventLoop, TheMenuBarLayoutListsTheSubTabsBuiltLater) {
  {
    // The first window serves to store the layout setting and is gone before the second opens,
    // which has to pick the setting up at construction.
    auto first = open_window();
    first->settings_manager->set_setting("tab_position", "Üst 2");
  }
  auto win = opening_window();
  ASSERT_TRUE(QTest::qWaitFor([&win] { return !win->_startup_phase; }, kWaitMs));
  ASSERT_FALSE(win->mac_menu_buttons.isEmpty());
  const QPointer<QPushButton> money = win->mac_menu_buttons.value(win->tabs->indexOf(win->finance_tab_widget));
  ASSERT_TRUE(money);
  ASSERT_TRUE(money->menu());
  QTabWidget* finance = tabs_of(win->finance_tab_widget);
  ASSERT_TRUE(finance);
  EXPECT_GT(finance->count(), 0);
  // The menu has to match the pages that exist after the build; one filled while the category was
  // still empty would have no actions.
  EXPECT_EQ(money->menu()->actions().size(), finance->count());
  EXPECT_TRUE(finance->tabBar()->isHidden());
}

}  // namespace
