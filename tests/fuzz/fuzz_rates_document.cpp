// A rates reply as the feed could send it: read under the reply caps, then every item through the
// key, price and buy/sell readers that the lookups use.
#include "core/bounded_json.h"
#include "modules/cash/currency_manager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace bj = core::bounded_json;
  bj::ordered_json document;
  try {
    document = bj::parse(std::string_view(reinterpret_cast<const char*>(data), size), bj::kReplyLimit);
  } catch (const bj::InvalidInput&) {
    return 0;
  }
  if (!document.is_object()) return 0;
  for (auto it = document.begin(); it != document.end(); ++it) {
    const QString code = cash::CurrencyManager::_normalize_rate_key(bj::ordered_json(it.key()));
    for (const QChar c : code)
      if (c.unicode() > 0x7F || !c.isLetterOrNumber()) std::abort();
    const auto [buy, sell] = cash::CurrencyManager::_extract_buy_sell(it.value());
    if (std::isnan(buy) || std::isnan(sell)) std::abort();
    (void)cash::CurrencyManager::_parse_rate(it.value());
  }
  return 0;
}
