#pragma once

#include <QString>

namespace core {

// A random (version 4) UUID in its 36-character lower-case text form.
QString new_uuid();
// A name-based (version 5) UUID of `name`: every installation that names the same thing gets the
// same id, as two installations booking one stock position must.
QString uuid_of_name(const QString& name);

}  // namespace core
