/*
 * Measures visible widgets against the space their style asks for and gives one text line for each
 * shortfall. The three checks gather their widgets through `shown`, which leaves hidden ones out,
 * and name the place of a fault through `name_of`. They keep no state between calls, so
 * `settled_faults` can repeat one while the event loop runs, until its list is empty or the time
 * is up.
 */
#include "support/header_check.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace testsupport {
namespace {

QString name_of(const QWidget* w) {
  if (!w) return QStringLiteral("(none)");
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
  return name;
}

// findChildren gives descendants only, so `root` itself is put in front when it has the type. A
// widget under a hidden parent is not visible either: a page not shown yet adds no faults.
template <typename T>
QList<T*> shown(QWidget* root) {
  QList<T*> found = root->findChildren<T*>();
  if (auto* itself = qobject_cast<T*>(root)) found.prepend(itself);
  found.removeIf([](const T* w) { return !w->isVisible(); });
  return found;
}

}  // namespace

QStringList cut_headers(QWidget* root) {
  QStringList cut;
  for (const QHeaderView* header : shown<QHeaderView>(root)) {
    if (header->orientation() != Qt::Horizontal || !header->model()) continue;
    // `i` is a logical index, which the size, hidden state and header text all take, so columns
    // the user has moved are still named rightly.
    for (int i = 0; i < header->count(); ++i) {
      // A hidden section has size 0 and would otherwise be reported as cut.
      if (header->isSectionHidden(i)) continue;
      // The style's own measure: the font, padding and border the section is painted with.
      const int needed = header->sectionSizeHint(i);
      if (header->sectionSize(i) >= needed) continue;
      cut << QStringLiteral("header \"%1\" cut (%2 < %3) in %4")
                 .arg(header->model()->headerData(i, Qt::Horizontal).toString())
                 .arg(header->sectionSize(i))
                 .arg(needed)
                 .arg(name_of(header->parentWidget()));
    }
  }
  return cut;
}

QStringList cut_tabs(QWidget* root) {
  QStringList cut;
  for (const QTabBar* bar : shown<QTabBar>(root)) {
    const QString where = name_of(bar->parentWidget());
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
      if (arrow->isVisible()) cut << QStringLiteral("scroll arrows shown on the tabs of %1").arg(where);
    // The whole tab must lie inside: a bar 200 wide covers 0..199, so a tab at 150..209 is
    // reported.
    for (int i = 0; i < bar->count(); ++i)
      if (bar->isTabVisible(i) && !bar->rect().contains(bar->tabRect(i)))
        cut << QStringLiteral("tab \"%1\" at %2..%3 outside a bar %4 wide in %5")
                   .arg(bar->tabText(i))
                   .arg(bar->tabRect(i).left())
                   .arg(bar->tabRect(i).right())
                   .arg(bar->width())
                   .arg(where);
    const bool across = bar->shape() == QTabBar::RoundedNorth || bar->shape() == QTabBar::RoundedSouth ||
                        bar->shape() == QTabBar::TriangularNorth || bar->shape() == QTabBar::TriangularSouth;
    // Catches tabs squeezed to fit, which stay inside the bar and need no arrows. Tabs at the side
    // are stacked, so there the length is the height.
    const int needed = across ? bar->sizeHint().width() : bar->sizeHint().height();
    const int has = across ? bar->width() : bar->height();
    if (needed > has) cut << QStringLiteral("tabs need %1 in a bar %2 long in %3").arg(needed).arg(has).arg(where);
  }
  return cut;
}

QStringList cut_buttons(QWidget* root) {
  QStringList cut;
  for (const QPushButton* button : shown<QPushButton>(root)) {
    if (button->text().isEmpty()) continue;
    // The label as the style lays it out: the icon and the text centred in the space the padding
    // and border leave. A squeezed padding still shows it whole; no space at all, or a label wider
    // or taller than the button, does not.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QString text = button->text();
    // The mnemonic mark is not painted: "&Save" is measured as "Save".
    text.remove(QLatin1Char('&'));
    const QFontMetrics metrics = button->fontMetrics();
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    // A text of 60x14 with a 16x16 icon gives a label of 80x16.
    const QSize label(metrics.horizontalAdvance(text) + icon, std::max(metrics.height(), icon ? button->iconSize().height() : 0));
    // The label is held against the whole button, not `contents`: 80 wide passes in a button of 90
    // whose contents are only 70 wide.
    if (contents.width() > 0 && contents.height() > 0 && label.width() <= button->width() &&
        label.height() <= button->height())
      continue;
    cut << QStringLiteral("button \"%1\" cut (%2x%3 for a label of %4x%5, %6x%7 inside) in %8")
               .arg(button->text())
               .arg(button->width())
               .arg(button->height())
               .arg(label.width())
               .arg(label.height())
               .arg(contents.width())
               .arg(contents.height())
               .arg(name_of(button->parentWidget()));
  }
  return cut;
}

QStringList settled_faults(const std::function<QStringList()>& check, int timeout_ms) {
  // What is already posted runs first: a screen that looks whole only before it is never passed.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QStringList faults;
  // The wait's own result is dropped because the list tells the same: empty when the check passed,
  // else the faults of the last try.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        faults = check();
        return faults.isEmpty();
      },
      timeout_ms));
  return faults;
}

}  // namespace testsupport
