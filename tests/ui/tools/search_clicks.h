#pragma once

// Pressing a go button of the search page's hit list the way a user does: the page is brought to
// the front and the button's cell clicked.

#include "ui/tools/search_results_model.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace searchtest {

inline void bring_to_front(QWidget* widget) {
  for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) tabs->setCurrentWidget(w);
  }
}

inline void click_go(QTableView* view, int row) {
  bring_to_front(view);
  QApplication::processEvents();
  const QModelIndex cell = view->model()->index(row, utils::SearchResultsModel::GO_COLUMN);
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), view->visualRect(cell).center());
}

}  // namespace searchtest
