// Any bytes as a sync pull reply, read with a few cursors and bounds: the streamed reader must
// agree with the bounded reader on whether the reply is usable (a number past the double range
// costs only its own entry, so the bounded reader reads the reply with each such number written
// as 0), read the two flags only from JSON true, an operation size only from a JSON number from 1
// up, keep only ordered events above
// the cursor within the bound, set aside what cannot be ordered, give each an object payload,
// take only `profiles` events apart, and nothing else may happen. The whole input is read as an
// event's payload text as well.
#include "core/bounded_json.h"
#include "core/bounded_json_overflow.h"
#include "core/sync/sync_pull_reply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace {

namespace sp = core::sync_pull;
namespace bj = core::bounded_json;

void check(std::string_view body, const bj::ordered_json* document, qint64 cursor, std::size_t bound) {
  const sp::PullReply reply = sp::read_pull_reply(body, cursor, bound);
  const bool usable = document && document->is_object();
  if (reply.readable != usable) std::abort();
  if (!reply.readable) {
    if (reply.ok || reply.profile_missing || !reply.events.empty()) std::abort();
    return;
  }
  const auto status = document->find("status");
  const bool ok = status != document->end() && status->is_string() &&
                  QString::fromStdString(status->get<std::string>()).toLower() == QLatin1String("ok");
  if (reply.ok != ok) std::abort();
  const auto flag = [document](const char* name) {
    const auto it = document->find(name);
    return it != document->end() && it->is_boolean() && it->get<bool>();
  };
  if (reply.profile_missing != flag("profile_missing") || reply.more_events != flag("more_events")) std::abort();
  const auto list = document->find("events");
  const std::size_t entries = list != document->end() && list->is_array() ? list->size() : 0;
  if (reply.events.size() > bound || reply.unordered.size() > sp::kUnorderedKept) std::abort();
  if (reply.events.size() + reply.held_back + reply.unordered.size() + reply.unordered_more > entries) std::abort();
  // An operation size is read only from a JSON number from 1 up that some entry gives.
  bool sizes_given = false;
  if (list != document->end() && list->is_array())
    for (const auto& entry : *list)
      if (entry.is_object() && entry.contains("operation_size") && entry["operation_size"].is_number() &&
          entry["operation_size"].get<double>() >= 1)
        sizes_given = true;
  qint64 last = std::numeric_limits<qint64>::min();
  for (const sp::RemoteEvent& event : reply.events) {
    if (event.operation_size < 0 || (event.operation_size > 0 && !sizes_given)) std::abort();
    if (event.id <= cursor || event.id < last || !event.payload.is_object()) std::abort();
    last = event.id;
    if (sp::is_profile_event(event) && event.table != QLatin1String("profiles")) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::optional<bj::OverflowRewrite> rewrite = bj::rewrite_overflowing_numbers(body);
  std::optional<bj::ordered_json> document;
  try {
    document = bj::parse(rewrite ? std::string_view(rewrite->text) : body, bj::kPullReplyLimit);
  } catch (const bj::InvalidInput&) {
  }
  const bj::ordered_json* parsed = document ? &*document : nullptr;
  check(body, parsed, 0, 1000);
  check(body, parsed, -1, 1);
  check(body, parsed, 3, 2);
  if (!sp::payload_object(bj::ordered_json(std::string(body))).is_object()) std::abort();
  return 0;
}
