/*
 * Replaces characters one for one, so "a b/c" becomes "a_b_c".
 */
#include "core/file_names.h"

namespace core {

QString bare_file_name(QString name) {
  for (const QChar c : {QLatin1Char(' '), QLatin1Char('/'), QLatin1Char('\\')}) name.replace(c, QLatin1Char('_'));
  return name;
}

}  // namespace core
