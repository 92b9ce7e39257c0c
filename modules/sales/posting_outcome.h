#pragma once

// A counter posting whose COMMIT reply was lost: the server may have stored it or not. Its own row
// (whose id the posting chose before writing) tells which, so a stored sale is never reported as
// failed and a retry by hand never posts it twice.

#include <QString>

namespace core {
class BaseDBAdapter;
class DatabaseError;
}  // namespace core

namespace sales {

// Returns when the row `id` of `table` is stored (the posting went through). Otherwise throws a
// database failure that says whether the posting was not stored or could not be checked.
void confirm_posted_or_throw(core::BaseDBAdapter& db, const QString& table, const QString& id,
                             const core::DatabaseError& lost);

}  // namespace sales
