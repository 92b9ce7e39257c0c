/*
 * Checks how key bindings are registered per widget and released again. A key may be bound once on
 * a widget; a second binding returns null and logs a warning, while another widget may use the
 * same key. The bindings are actions owned by their page, so page and registry can end in either
 * order, and the last two tests try both.
 */
#include "ui/widgets/shortcuts.h"

#include "core/logging.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(ShortcutRegistry, AbsentWidgetRegistersNothing) {
  testsupport::LogLines log;
  ShortcutManager registry(&lc_config);
  EXPECT_EQ(registry.add(nullptr, "Alt+1", [] {}), nullptr);
  EXPECT_EQ(registry.widget_count(), 0);
  EXPECT_EQ(log.count_containing("Shortcut collision"), 0);
}

TEST(ShortcutRegistry, SecondBindingOnOnePageIsRefusedAndLogged) {
  testsupport::LogLines log;
  ShortcutManager registry(&lc_config);
  QWidget page;
  page.setObjectName("customer_accounts_page");
  QAction* first = registry.add(&page, "Alt+1", [] {}, "Nakit islemleri");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->shortcutContext(), Qt::WidgetWithChildrenShortcut);
  EXPECT_EQ(first->parent(), &page);
  EXPECT_TRUE(page.actions().contains(first));
  // Lower case on purpose: the key is compared in normalised form, so "alt+1" meets the existing
  // "Alt+1".
  EXPECT_EQ(registry.add(&page, "alt+1", [] {}, "İkinci"), nullptr);
  EXPECT_EQ(log.count_containing(
                "WARNING - Shortcut collision (skipped): widget=customer_accounts_page key=Alt+1 existing=Nakit islemleri"),
            1);
  EXPECT_EQ(page.actions().size(), 1);

  // No object name: the class name; empty description: the key text.
  QLineEdit unnamed;
  QAction* plain = registry.add(&unnamed, "Alt+T", [] {});
  EXPECT_EQ(plain->text(), "Alt+T");
  registry.add(&unnamed, "Alt+T", [] {});
  EXPECT_EQ(log.count_containing("widget=QLineEdit key=Alt+T existing=Alt+T"), 1);

  // An empty key is filed under the empty text.
  EXPECT_NE(registry.add(&unnamed, "", [] {}), nullptr);
  // Even an empty key collides with itself on the same widget.
  EXPECT_EQ(registry.add(&unnamed, "", [] {}), nullptr);
}

TEST(ShortcutRegistry, SameKeyOnTwoPagesFiresOnlyInsideItsPage) {
  ShortcutManager registry(&lc_config);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* left = new QWidget;
  auto* right = new QWidget;
  auto* left_edit = new QLineEdit(left);
  auto* right_edit = new QLineEdit(right);
  layout->addWidget(left);
  layout->addWidget(right);
  int left_hits = 0, right_hits = 0;
  ASSERT_NE(registry.add(left, "Ctrl+L", [&] { ++left_hits; }), nullptr);
  ASSERT_NE(registry.add(right, "Ctrl+L", [&] { ++right_hits; }), nullptr);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Focus decides which page gets the key, so it is moved before each group of presses: one on the
  // left, two on the right. Unequal counts would expose swapped handlers.
  left_edit->setFocus();
  QTest::keyClick(left_edit, Qt::Key_L, Qt::ControlModifier);
  right_edit->setFocus();
  QTest::keyClick(right_edit, Qt::Key_L, Qt::ControlModifier);
  QTest::keyClick(right_edit, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(left_hits, 1);
  EXPECT_EQ(right_hits, 2);
}

TEST(ShortcutRegistry, DestroyedPageLeavesTheRegistry) {
  testsupport::LogLines log;
  ShortcutManager registry(&lc_config);
  auto page = std::make_unique<QWidget>();
  registry.add(page.get(), "Ctrl+Shift+E", [] {});
  registry.add(page.get(), "Ctrl+Shift+S", [] {});
  // Widgets are counted, not bindings: two keys on one page make one.
  EXPECT_EQ(registry.widget_count(), 1);
  page.reset();
  EXPECT_EQ(registry.widget_count(), 0);
  QWidget next;
  EXPECT_NE(registry.add(&next, "Ctrl+Shift+E", [] {}), nullptr);
  EXPECT_EQ(log.count_containing("Shortcut collision"), 0);
}

TEST(ShortcutRegistry, PageOutlivingTheRegistryIsHarmless) {
  QWidget page;
  {
    ShortcutManager registry(&lc_config);
    registry.add(&page, "Alt+1", [] {});
  }
  // Reaching this line shows that the registry could go first; the page, with its action, is
  // destroyed after it at the end of the test.
  SUCCEED();
}

}  // namespace
