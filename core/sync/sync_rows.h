#pragma once

// Small pieces the row writers of the sync worker share: row images are JSON objects as the
// events carry them, and their values go to the adapter as plain QVariants.

#include "core/database/db_adapters.h"

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

namespace core::sync_rows {

using Json = nlohmann::ordered_json;

// The column the server stamps on every change of a row. The sync writers set it themselves (the
// event's stamp, the before row's, or the row keeps its own): left to the server, a row would get
// the second the write ran in, and each installation would end with a stamp of its own.
inline constexpr char kStampColumn[] = "updated_at";
// The assignment that keeps a row's stamp through a write.
inline constexpr char kKeepStamp[] = "`updated_at` = `updated_at`";
// The columns of a queued change event as the push and the stock rebase read them; a WHERE or
// ORDER clause follows.
inline constexpr char kSelectQueuedEvents[] =
    "SELECT id, transaction_uuid, table_name, action_type, record_id, payload_json FROM local_sync_queue ";

// Text form of a value: a string as it is, null as "", anything else in compact JSON.
QString text_of(const Json& value);
// The member `key` of an object as text; "" when `row` is no object or lacks it.
QString member_text(const Json& row, const char* key);
// An object with at least one member.
bool is_filled_object(const Json& value);
// The value bound to a placeholder: scalars as they are (booleans as 1/0), objects and arrays as
// their compact JSON text.
QVariant bound(const Json& value);

}  // namespace core::sync_rows
