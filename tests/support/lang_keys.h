#pragma once

// The language keys the program's sources look up, read from the sources themselves in every form
// the code uses: the dictionary's own lookups with and without a default, helpers (functions and
// lambdas) that hand one of their parameters to a lookup, a key held in a local variable, and
// tables of key/default pairs that feed a lookup through a member.

#include <QMap>
#include <QSet>
#include <QString>

namespace testsupport {

using Sources = QMap<QString, QString>;  // path -> text

QSet<QString> collect_lookup_keys(const Sources& sources);
// core/, modules/, ui/ and main.cpp of the source tree at `root`.
Sources program_sources(const QString& root);

}  // namespace testsupport
