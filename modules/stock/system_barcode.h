#pragma once

#include "core/database/db_adapters.h"

#include <QSet>
#include <QString>

#include <functional>

namespace stock {

// Where drawn codes come from: draw_system_barcode unless a test scripts the draws.
using SystemBarcodeSource = std::function<QString()>;

// The one generator of "SYS-" codes for pieces entered without a barcode. It draws again while
// the code already names a stock row (any stock type) or a barcode history record of the
// profile, or is in `taken` (the other codes of the same batch). With a cursor the checks see the
// caller's own uncommitted rows.
QString new_system_barcode(core::BaseDBAdapter& db, const QString& profile_id, const QSet<QString>& taken = {},
                           core::Cursor* cursor = nullptr, const SystemBarcodeSource& source = {});

// The same draw where no profile is at hand: only `taken` is avoided.
QString new_system_barcode(const QSet<QString>& taken, const SystemBarcodeSource& source = {});

}  // namespace stock
