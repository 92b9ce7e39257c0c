#pragma once

#include <QVariant>

namespace core {

// Python's truth test on a JSON value, reversed: empty text, null, false, zero, an empty list or
// map are "empty". Settings and language values are such values.
bool is_empty_value(const QVariant& v);

}  // namespace core
