/*
 * Walks the tabs under a root widget by looking again at which tab widgets are visible after every
 * step, so nested ones come into the walk as soon as their page opens. A set of path texts records
 * what has been opened, and the walk ends when no visible, enabled tab is left outside it.
 */
#include "support/page_walk.h"

#include <QCoreApplication>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {
namespace {

int depth_of(const QWidget* w) {
  int depth = 0;
  for (; w; w = w->parentWidget()) ++depth;
  return depth;
}

}  // namespace

QString page_path(const QWidget* w) {
  QStringList path;
  for (; w; w = w->parentWidget())
    if (auto* tabs = qobject_cast<const QTabWidget*>(w)) path.prepend(tabs->tabText(tabs->currentIndex()));
  return path.join(QStringLiteral(" > "));
}

// The tab already showing at the start is opened and visited too, under its own path, after the
// "(start)" call.
void visit_every_page(QWidget* root, const std::function<void(const QString&)>& visit) {
  visit(QStringLiteral("(start)"));
  QSet<QString> seen;
  for (int opened = 0; opened < 400; ++opened) {
    QList<QTabWidget*> shown;
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>())
      if (tabs->isVisible()) shown << tabs;
    // Deepest first, because opening an outer tab would hide the inner tabs not yet visited.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const QWidget* a, const QWidget* b) { return depth_of(a) > depth_of(b); });
    QTabWidget* next = nullptr;
    int index = -1;
    for (QTabWidget* tabs : shown) {
      for (int i = 0; i < tabs->count() && !next; ++i)
        if (!seen.contains(page_path(tabs->parentWidget()) + QStringLiteral(" > ") + tabs->tabText(i)) &&
            tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
          next = tabs;
          index = i;
        }
      if (next) break;
    }
    if (!next) return;
    // Built from the parent's path plus the tab's text, exactly as in the search above; a
    // top-level tab "Sales" gives " > Sales". Any difference between the two would open the same
    // tab again.
    seen.insert(page_path(next->parentWidget()) + QStringLiteral(" > ") + next->tabText(index));
    next->setCurrentIndex(index);
    // A page built on first show is built from the event loop once it is shown.
    if (!QTest::qWaitFor([next] { return next->currentWidget() && next->currentWidget()->isVisible(); }, 60000))
      ADD_FAILURE() << "page not shown: " << next->tabText(index).toStdString();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    visit(page_path(next->currentWidget()));
  }
  ADD_FAILURE() << "pages keep appearing";
}

}  // namespace testsupport
