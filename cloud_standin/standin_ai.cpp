// The assistant endpoint of the stand-in, with a fixed script: a new question gets one
// "execute_sql" tool call with the configured query; the tool result gets an answer with a bold
// line and a pipe table made from the rows. Each new question spends one of the day's 100 (UTC);
// past them the reply is HTTP 429.

#include "cloud_standin/standin_server.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>

namespace cloud_standin {
namespace {

using json = nlohmann::ordered_json;

constexpr int kDailyQuestions = 100;

// A bar or a line break inside a value would break the table row, so they become a slash and a
// blank. Null shows as "-", and other values that are not strings as their JSON text.
std::string cell_text(const json& value) {
  std::string text = value.is_string() ? value.get<std::string>() : value.is_null() ? "-" : value.dump();
  std::replace(text.begin(), text.end(), '|', '/');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The answer to a tool result: its rows as a table, or why there are none.
std::string answer_for(const std::string& tool_content) {
  // Parsing without exceptions turns broken JSON, such as a result cut off midway, into a value
  // that is neither object nor array; it gets the "too long" answer below.
  const json rows = json::parse(tool_content, nullptr, false);
  if (rows.is_object() && rows.contains("error"))
    return "**Sorgu çalıştırılamadı:** " + cell_text(rows["error"]);
  if (!rows.is_array()) return "**Sonuç çok uzun**, ilk kayıtlar okunabildi.";
  if (rows.empty()) return "**Sonuç:** Kayıt bulunamadı.";
  std::string text = "**Sonuç:** " + std::to_string(rows.size()) + " kayıt bulundu.\n\n|";
  std::string separator = "|";
  // The first row alone sets the columns. For [{"a":1,"b":2},{"a":3}] the second row becomes "| 3
  // | - |", and a key found only in later rows is not shown.
  const json& first = rows.front();
  for (const auto& [column, value] : first.items()) {
    text += " " + cell_text(column) + " |";
    separator += "---|";
  }
  text += "\n" + separator + "\n";
  for (const json& row : rows) {
    text += "|";
    for (const auto& [column, value] : first.items()) text += " " + cell_text(row.value(column, json())) + " |";
    text += "\n";
  }
  return text;
}

json tool_call(const std::string& query, int number) {
  // The arguments are a string holding JSON, not a nested object, hence the inner dump.
  return json{{"id", "call_" + std::to_string(number)},
              {"type", "function"},
              {"function", {{"name", "execute_sql"}, {"arguments", json{{"query", query}}.dump()}}}};
}

}  // namespace

void CloudStandin::install_ai_routes() {
  server_.server().Post("/api/ai/ask.php", [this](const httplib::Request& req, httplib::Response& res) {
    // Recorded first, so refused requests and those with a queued reply are logged too. A queued
    // reply comes before the session check and the quota, so it needs no session and spends no
    // question.
    replies_.record(req);
    if (replies_.serve(req, res)) return;
    if (!session_for(req)) {
      reply(res, 401, json{{"status", "error"}, {"code", "UNAUTHORIZED"}, {"message", "Oturum bulunamadi."}});
      return;
    }
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array() || body["messages"].empty() ||
        !body["messages"].back().is_object()) {
      reply(res, 400, json{{"status", "error"}, {"code", "INVALID_REQUEST"}, {"message", "Gecersiz istek."}});
      return;
    }
    const bool new_question = body.value("is_new_question", false) == true;
    const std::string today = utc_iso_time().substr(0, 10);
    int used = 0;
    bool refused = false;
    state_.update([&](json& doc) {
      // Indexing adds a missing day as null, which the type check turns into 0.
      json& count = doc["ai_questions"][today];
      if (!count.is_number_integer()) count = 0;
      used = count.get<int>();
      if (!new_question) return false;
      // With 99 used, a question still passes and leaves 0 remaining; the next one is refused.
      // Requests that are not new questions return earlier, so a tool result is answered even at
      // the limit.
      if (used >= kDailyQuestions) {
        refused = true;
        return false;
      }
      count = ++used;
      return true;
    });
    if (refused) {
      reply(res, 429, json{{"status", "error"}, {"message", "Gunluk limit doldu."}});
      return;
    }
    const int remaining = kDailyQuestions - used;
    const json& last = body["messages"].back();
    json message;
    if (last.value("role", std::string()) == "tool") {
      message = json{{"role", "assistant"}, {"content", answer_for(last.value("content", std::string()))}};
    } else {
      std::string query;
      {
        // Copied under the lock, because set_ai_query may replace the text while a request is
        // being answered.
        const std::lock_guard lock(ai_mutex_);
        query = ai_query_;
      }
      // The call id comes from the length of the conversation: three messages give "call_3".
      message = json{{"role", "assistant"},
                     {"content", nullptr},
                     {"tool_calls", json::array({tool_call(query, static_cast<int>(body["messages"].size()))})}};
    }
    reply(res, 200, json{{"status", "ok"}, {"message", message}, {"remaining_quota", remaining}});
  });
}

void CloudStandin::set_ai_query(std::string query) {
  const std::lock_guard lock(ai_mutex_);
  ai_query_ = std::move(query);
}

}  // namespace cloud_standin
