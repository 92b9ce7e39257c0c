#pragma once

#include "core/database/db_adapters.h"

#include <QSet>
#include <QString>

namespace stock {

// The one generator of "SYS-" codes for pieces entered without a barcode. It draws again while
// the code already names a stock row or a barcode history record of the profile, or is in
// `taken` (the other codes of the same batch). With a cursor the checks see the caller's own
// uncommitted rows.
QString new_system_barcode(core::BaseDBAdapter& db, const QString& profile_id, const QSet<QString>& taken = {},
                           core::Cursor* cursor = nullptr);

}  // namespace stock
