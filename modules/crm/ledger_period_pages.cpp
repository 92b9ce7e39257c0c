/*
 * Runs reading, mapping and handing over as a three-step pipeline, in which page N is taken while
 * N+1 is mapped and N+2 is read, each round first waiting for the cells that carry the key of the
 * next read.
 */
#include "modules/crm/ledger_period_pages.h"

#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace crm {

void for_each_period_page(CustomerHistoryManager& ledger, const QDateTime& start, const QDateTime& end, int limit,
                          const std::function<void(CustomerHistoryManager::LedgerPage)>& take) {
  using Cells = CustomerHistoryManager::PeriodCells;
  using Page = CustomerHistoryManager::LedgerPage;
  const auto read = [&ledger, start, end, limit](std::optional<CustomerHistoryManager::PageKey> after) {
    return ledger.get_period_cells(start, end, after, limit);
  };
  const auto map = [&ledger](const std::shared_ptr<const Cells>& cells) { return ledger.ledger_page_from_cells(*cells); };
  std::future<Cells> reading = std::async(std::launch::async, read, std::nullopt);
  std::future<Page> mapping;
  for (;;) {
    auto cells = std::make_shared<const Cells>(reading.get());
    const bool more = cells->next.has_value();
    if (more) reading = std::async(std::launch::async, read, cells->next);
    std::future<Page> mapped = std::async(std::launch::async, map, std::move(cells));
    // The first round has nothing mapped yet, so a ledger that fits one page reaches the callback
    // only through the take after the loop.
    if (mapping.valid()) take(mapping.get());
    mapping = std::move(mapped);
    if (!more) break;
  }
  take(mapping.get());
}

}  // namespace crm
