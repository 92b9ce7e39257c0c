#pragma once

// A file copied with its permission bits and its access and modification times.

#include <QString>

namespace core {

// Replaces `target` only once the whole content is on disk. Raises RidodaError with a Turkish
// reason when the source cannot be read, the target is the source itself (checked before anything
// is written, so the source stays whole) or the target cannot be written.
void copy_file_with_times(const QString& source, const QString& target);

}  // namespace core
