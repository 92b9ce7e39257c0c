#include "core/ids.h"

#include <QUuid>

namespace core {

QString new_uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString uuid_of_name(const QString& name) {
  // The namespace is this program's own, fixed once.
  static const QUuid kNamespace(QStringLiteral("5b0e6d2a-8f31-4c57-9a0e-3d7c2f1b6a94"));
  return QUuid::createUuidV5(kNamespace, name).toString(QUuid::WithoutBraces);
}

}  // namespace core
