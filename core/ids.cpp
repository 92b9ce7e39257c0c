#include "core/ids.h"

#include <QUuid>

namespace core {

QString new_uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace core
