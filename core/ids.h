#pragma once

#include <QString>

namespace core {

// A random (version 4) UUID in its 36-character lower-case text form.
QString new_uuid();

}  // namespace core
