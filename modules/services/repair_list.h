#pragma once

// What the repair screen computes without widgets: the status values and their texts, the
// mapping of a status box text back to a value, and the order and filter of the list.

#include "core/config.h"
#include "core/records/records_people.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace repair {

inline const QString STATUS_RECEIVED = QStringLiteral("Received");
inline const QString STATUS_IN_REPAIR = QStringLiteral("In Repair");
inline const QString STATUS_READY = QStringLiteral("Ready");
inline const QString STATUS_DELIVERED = QStringLiteral("Delivered");

// The language keys of the four statuses, in the order the status box lists them.
const QStringList& status_keys();

// The status lower-cased with blanks as "_" ("In Repair" -> "in_repair").
QString status_key(const QString& status);

// The language text of the status's key; the status itself when the language lacks the key.
QString status_display_text(const core::SafeLangDict& lang, const QString& status);

// A letter at the start or after a non-letter upper case, every other letter lower case.
QString title_case(const QString& text);

// The status a box text stands for: the first of the four keys whose text (plain lookup) is the
// box text, else the text itself; title-cased, "_" as blanks. Only the four keys decide, so
// another key of the language file that happens to carry the same text cannot.
QString status_from_box_text(const core::SafeLangDict& lang, const QString& box_text);

// The records the list shows: all of them for `show_all_text`, else those whose customer is
// exactly `filter`; newest receipt day first (unreadable days last), later creation first
// within a day.
std::vector<core::db::RepairRecord> repair_list_rows(std::vector<core::db::RepairRecord> records,
                                                     const QString& filter, const QString& show_all_text);

}  // namespace repair
