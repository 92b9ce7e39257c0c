#pragma once

#include "modules/crm/customer_history_manager.h"

#include <QDateTime>

#include <functional>

namespace crm {

// The ledger's lines dated from `start` to `end` (both inclusive), `limit` to a page, handed to
// `take` one page after another in (date, entry order) order, on the calling thread. While one
// page is taken the next is mapped into records and the one after read, each on a thread of its
// own.
// A failing read is raised once the reads under way have stopped.
void for_each_period_page(CustomerHistoryManager& ledger, const QDateTime& start, const QDateTime& end, int limit,
                          const std::function<void(CustomerHistoryManager::LedgerPage)>& take);

}  // namespace crm
