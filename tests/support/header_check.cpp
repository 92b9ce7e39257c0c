#include "support/header_check.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QWidget>

namespace testsupport {
namespace {

QString name_of(const QWidget* w) {
  if (!w) return QStringLiteral("(none)");
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
  return name;
}

}  // namespace

QStringList cut_headers(QWidget* root) {
  QList<QHeaderView*> headers = root->findChildren<QHeaderView*>();
  if (auto* itself = qobject_cast<QHeaderView*>(root)) headers.prepend(itself);
  QStringList cut;
  for (const QHeaderView* header : headers) {
    if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model()) continue;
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

}  // namespace testsupport
