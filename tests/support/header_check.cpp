#include "support/header_check.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace testsupport {
namespace {

QString name_of(const QWidget* w) {
  if (!w) return QStringLiteral("(none)");
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
  return name;
}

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
    for (int i = 0; i < header->count(); ++i) {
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
    // The style's measure of the text, icon, padding and border; layouts never give less unless a
    // fixed or largest size is set or the button's container is squeezed.
    const QSize needed = button->sizeHint();
    if (button->width() >= needed.width() && button->height() >= needed.height()) continue;
    cut << QStringLiteral("button \"%1\" cut (%2x%3 < %4x%5) in %6")
               .arg(button->text())
               .arg(button->width())
               .arg(button->height())
               .arg(needed.width())
               .arg(needed.height())
               .arg(name_of(button->parentWidget()));
  }
  return cut;
}

}  // namespace testsupport
