/*
 * Puts one question to the cloud AI service on a background thread and runs the database queries
 * the service asks for along the way. The conversation is kept in `messages`, which grows by each
 * reply and tool result and is sent whole on every turn. exchange() drives the turns,
 * answer_tool_call() checks and runs a query, and run() turns whatever they throw into an error
 * signal. Workers also register in a process-wide set, so that one call can stop them and wait for
 * them.
 */
#include "modules/ai/ai_agent_worker.h"

#include "core/account/tenant_manager.h"
#include "core/bounded_json.h"
#include "core/database/db_adapters.h"
#include "core/database/runtime_platform.h"
#include "core/json_writer.h"
#include "core/text_case.h"
#include "modules/ai/ai_tool_rows.h"

#include <QMutex>
#include <QSet>

#include <climits>

namespace ai {
namespace {

using ordered_json = nlohmann::ordered_json;

// One turn is one request. The last turn must bring the text, so at most four rounds of queries
// can come before an answer.
constexpr int kMaxTurns = 5;
constexpr qsizetype kServerErrorLength = 300;

// Guards g_workers, which constructors, destructors and wait_for_running_workers() share.
QMutex g_workers_mutex;
QSet<AIAgentWorker*> g_workers;

// A failure of the reply's shape; shown after "Bağlantı Hatası: ".
class ReplyError : public core::RidodaError {
 public:
  using core::RidodaError::RidodaError;
};

// Returns a reference into `object`, so the caller must keep that object alive. A missing key
// throws ReplyError, which ends the question in run().
const ordered_json& member(const ordered_json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw ReplyError(QStringLiteral("Yanıtta '%1' alanı yok.").arg(QLatin1String(key)));
  return object.at(key);
}

const std::string& text_member(const ordered_json& object, const char* key) {
  const ordered_json& value = member(object, key);
  if (!value.is_string()) throw ReplyError(QStringLiteral("Yanıtta '%1' metin değil.").arg(QLatin1String(key)));
  return value.get_ref<const std::string&>();
}

// A trimmed, non-blank text member; empty otherwise.
QString message_of(const ordered_json& object) {
  // The type is checked before the read because this also serves error replies of unknown shape,
  // where a second exception would hide the service's own text.
  if (!object.is_object() || !object.contains("message") || !object["message"].is_string()) return {};
  return QString::fromStdString(object["message"].get<std::string>()).trimmed();
}

// Digits are left out on purpose: has_word() counts them only after a word.
bool is_identifier_char(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }

// `word` standing alone in `upper`. A digit before it counts as a boundary, so a versioned comment
// ("/*!50000SLEEP(5)*/") does not hide it.
bool has_word(const QString& upper, QLatin1String word) {
  // The search moves on by one character after a rejected hit, so a later one still counts: in
  // "MYSLEEP SLEEP(1)" the hit at 2 follows a Y and fails, the one at 8 succeeds.
  for (qsizetype at = upper.indexOf(word); at >= 0; at = upper.indexOf(word, at + 1)) {
    const qsizetype end = at + word.size();
    const bool free_before = at == 0 || !is_identifier_char(upper.at(at - 1));
    const bool free_after = end == upper.size() || !(is_identifier_char(upper.at(end)) || upper.at(end).isDigit());
    if (free_before && free_after) return true;
  }
  return false;
}

// Null, false and [] all mean that no tool was called. Other values that are no list, such as {}
// or "", give false here and are then refused by exchange().
bool is_empty_list(const ordered_json& value) {
  return value.is_null() || (value.is_boolean() && !value.get<bool>()) || (value.is_array() && value.empty());
}

}  // namespace

// The parameter `profile_id` has been moved from by the time `profile_ids` is built, hence
// `this->`. Members are initialised in the order of their declaration, so profile_id must stay
// declared before profile_ids. A blank id gives an empty list.
AIAgentWorker::AIAgentWorker(core::TenantManager* tenant_manager, core::BaseDBAdapter* db, QString profile_id,
                             QString question)
    : tenant_manager(tenant_manager),
      db(db),
      profile_id(std::move(profile_id)),
      profile_ids(this->profile_id.isEmpty() ? QStringList() : QStringList{this->profile_id}),
      question(std::move(question)),
      api_url(core::cloud_url(QStringLiteral("/api/ai/ask.php"))),
      platform(&core::detect_runtime_platform) {
  // The worker deletes itself once its thread has finished, so its creator must not use the
  // pointer after that.
  connect(this, &QThread::finished, this, &QObject::deleteLater);
  const QMutexLocker lock(&g_workers_mutex);
  g_workers.insert(this);
}

AIAgentWorker::~AIAgentWorker() {
  {
    // Leaving the set comes first, so wait_for_running_workers() no longer finds this object. The
    // lock is released before the wait, during which other workers can still register.
    const QMutexLocker lock(&g_workers_mutex);
    g_workers.remove(this);
  }
  requestInterruption();
  wait();
}

void AIAgentWorker::wait_for_running_workers() {
  QList<AIAgentWorker*> running;
  {
    const QMutexLocker lock(&g_workers_mutex);
    running = g_workers.values();
  }
  // All are asked to stop before the first wait, so they wind down side by side and the total wait
  // is near that of the slowest one.
  for (AIAgentWorker* worker : running) worker->requestInterruption();
  for (AIAgentWorker* worker : running) worker->wait();
}

// Judges the upper-cased text by its words and does not parse the SQL. Words inside string
// literals count too, so a query that searches for 'please update it' is refused. Empty text is
// refused since it does not start with SELECT.
bool AIAgentWorker::is_safe_sql(const QString& sql) {
  const QString upper = core::unicode_upper(sql).trimmed();
  if (!upper.startsWith(QLatin1String("SELECT"))) return false;
  // The added spaces let a word at the very end match as well, as in "SELECT ... FOR UPDATE".
  const QString padded = u' ' + upper + u' ';
  for (const char* word : {"INSERT", "UPDATE", "DELETE", "DROP", "ALTER", "TRUNCATE", "REPLACE"})
    if (padded.contains(u' ' + QLatin1String(word) + u' ')) return false;
  // Server variables carry the server's own paths (datadir, socket, tmpdir, secure_file_priv),
  // read as @@name or from the tables that list them, which every account may read.
  if (upper.contains(QLatin1String("@@"))) return false;
  // The server takes a dotted capital I in a name for I.
  QString names = upper;
  names.replace(QChar(0x0130), u'I');
  // Matched as whole names, so a longer name such as GLOBAL_STATUS_ID does not trip the test.
  for (const char* word : {"GLOBAL_VARIABLES", "SESSION_VARIABLES", "SYSTEM_VARIABLES", "GLOBAL_STATUS",
                           "SESSION_STATUS", "VARIABLES_BY_THREAD", "USER_VARIABLES_BY_THREAD", "STATUS_BY_THREAD",
                           "STATUS_BY_ACCOUNT", "STATUS_BY_HOST", "STATUS_BY_USER", "PERSISTED_VARIABLES",
                           "VARIABLES_INFO"})
    if (has_word(names, QLatin1String(word))) return false;
  // These hold locks, keep the connection busy or show what other sessions run. A column that
  // bears one of these names is refused as well.
  for (const char* word : {"GET_LOCK", "RELEASE_LOCK", "RELEASE_ALL_LOCKS", "IS_FREE_LOCK", "IS_USED_LOCK", "SLEEP",
                           "BENCHMARK", "MASTER_POS_WAIT", "MASTER_GTID_WAIT", "PROCESSLIST"})
    if (has_word(names, QLatin1String(word))) return false;
  return true;
}

// Looks for the most specific text first: "message", then "error.message", then
// "details.error.message", then the raw body, and the bare status code when the body is blank.
QString AIAgentWorker::_extract_server_error(const core::http_client::HttpResponse& resp) {
  const ordered_json data = core::bounded_json::parse_reply(resp.body);
  if (data.is_object()) {
    QString text = message_of(data);
    if (text.isEmpty() && data.contains("error") && data["error"].is_object()) text = message_of(data["error"]);
    if (text.isEmpty() && data.contains("details") && data["details"].is_object() &&
        data["details"].contains("error") && data["details"]["error"].is_object())
      text = message_of(data["details"]["error"]);
    if (!text.isEmpty()) return text;
  }
  const QString body = QString::fromUtf8(resp.body).simplified();
  if (!body.isEmpty()) return left_code_points(body, kServerErrorLength);
  return QStringLiteral("HTTP %1 Hatasi").arg(resp.status);
}

// exchange() calls this once, so all turns of a question share the same token and time-out.
core::http_client::RequestOptions AIAgentWorker::_request_options(const QString& token, bool macos) {
  core::http_client::RequestOptions options;
  options.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
  options.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  if (macos) options.headers.insert(QStringLiteral("User-Agent"), core::http_client::kBrowserUserAgent);
  options.timeout = macos ? 60 : 40;
  options.verify = !core::http_client::should_disable_ssl_verification();
  options.max_body = core::bounded_json::kReplyLimit;
  return options;
}

// No exception may leave this method, since that would end the program. The time-out has its own
// handler for a clearer text than the exception's.
void AIAgentWorker::run() {
  try {
    exchange();
  } catch (const core::http_client::HttpTimeout&) {
    emit error_occurred(QStringLiteral("Bağlantı Hatası: Sunucu zamanında yanıt vermedi."));
  } catch (const std::exception& error) {
    emit error_occurred(QStringLiteral("Bağlantı Hatası: ") + QString::fromUtf8(error.what()));
  } catch (...) {
    emit error_occurred(QStringLiteral("Bağlantı Hatası: Beklenmeyen hata."));
  }
}

void AIAgentWorker::exchange() {
  const std::optional<QString> token = tenant_manager->get_api_token();
  if (!token || token->isEmpty()) {
    emit error_occurred(QStringLiteral("Lütfen önce sisteme giriş yapın (API Token yok)."));
    return;
  }
  core::http_client::Request request;
  request.method = core::http_client::Method::Post;
  request.url = QUrl(api_url);
  request.options = _request_options(*token, platform() == QLatin1String("macos"));
  // Gives a request in flight a way to see the stop asked for by the destructor or by
  // wait_for_running_workers().
  request.cancelled = [this] { return isInterruptionRequested(); };

  messages.push_back(ordered_json{{"role", "user"}, {"content", question.toStdString()}});
  bool is_new_question = true;
  for (int turn = 0; turn < kMaxTurns; ++turn) {
    // Rebuilt on each turn because `messages` has grown. A question that needs one query sends one
    // message first, then three: the question, the reply with the call, and the result. Only the
    // first turn is marked as a new question.
    const ordered_json body{{"messages", messages}, {"is_new_question", is_new_question}, {"profile_id", profile_id.toStdString()}};
    is_new_question = false;
    request.body = QByteArray::fromStdString(core::json::dumps_compact(body));
    emit status_update(QStringLiteral("Yapay zeka düşünüyor..."));
    const core::http_client::HttpResponse resp = core::http_client::send(request);
    // Tested before the general status check, which would show the server's own text for it.
    if (resp.status == 429) {
      emit error_occurred(QStringLiteral("Günlük 100 soruluk yapay zeka limitinizi doldurdunuz."));
      return;
    }
    if (resp.status != 200) {
      emit error_occurred(QStringLiteral("Sunucu Hatası: ") + _extract_server_error(resp));
      return;
    }
    const ordered_json data = core::bounded_json::parse_reply(resp.body);
    if (data.is_discarded()) {
      emit error_occurred(QStringLiteral("Sunucu Hatası: Gecersiz JSON yaniti alindi."));
      return;
    }
    if (!data.is_object()) throw ReplyError(QStringLiteral("Yanıt bir JSON nesnesi değil."));
    // A reply with HTTP status 200 can still report a failure. Its text is shown as it came,
    // without the prefix run() puts before a ReplyError.
    if (!data.contains("status") || data["status"] != "ok") {
      emit error_occurred(data.contains("message") ? core::json::value_text(data["message"]) : QStringLiteral("API Hatası."));
      return;
    }
    // On success this key holds the assistant's turn as an object, while in a failure reply it
    // holds the text to show.
    const ordered_json& message = member(data, "message");
    if (!message.is_object()) throw ReplyError(QStringLiteral("Yanıttaki 'message' bir nesne değil."));
    int quota = 0;
    if (data.contains("remaining_quota")) {
      const ordered_json& value = data["remaining_quota"];
      // The range is checked on the wide type before the value is narrowed to int: 3000000000 is
      // refused here and not wrapped. A missing quota stays 0.
      if (!value.is_number_integer() || value.get<long long>() < INT_MIN || value.get<long long>() > INT_MAX)
        throw ReplyError(QStringLiteral("Yanıttaki 'remaining_quota' tam sayı değil."));
      quota = value.get<int>();
    }
    // Appended before the calls are answered, so that each result follows the turn that asked for
    // it.
    messages.push_back(message);

    const ordered_json tool_calls = message.value("tool_calls", ordered_json());
    if (!is_empty_list(tool_calls)) {
      if (!tool_calls.is_array()) throw ReplyError(QStringLiteral("Yanıttaki 'tool_calls' bir liste değil."));
      emit status_update(QStringLiteral("Veritabanınız inceleniyor..."));
      for (const ordered_json& call : tool_calls) answer_tool_call(call);
      // The results go out with the next request. Text that came along with tool calls is not
      // shown.
      continue;
    }
    const ordered_json content = message.value("content", ordered_json());
    if (!content.is_null() && !content.is_string()) throw ReplyError(QStringLiteral("Yanıttaki 'content' metin değil."));
    // A reply with neither calls nor text ends nothing: it stays in the conversation and the next
    // turn asks again.
    if (content.is_string() && !content.get_ref<const std::string&>().empty()) {
      emit response_ready(QString::fromStdString(content.get<std::string>()), quota);
      return;
    }
  }
  emit error_occurred(QStringLiteral("Zaman aşımı. Soru çok karmaşıktı."));
}

void AIAgentWorker::answer_tool_call(const ordered_json& call) {
  const ordered_json& id = member(call, "id");
  const ordered_json& function = member(call, "function");
  if (text_member(function, "name") != "execute_sql") return;
  // The arguments arrive as JSON text inside the JSON reply, hence a second parse.
  const ordered_json arguments =
      core::bounded_json::parse(text_member(function, "arguments"), core::bounded_json::kReplyLimit);
  if (!arguments.is_object()) throw ReplyError(QStringLiteral("Araç argümanları bir nesne değil."));
  // A missing query becomes empty text, which is_safe_sql() refuses, so the service gets an error
  // result and the question goes on.
  const QString query =
      arguments.contains("query") ? QString::fromStdString(text_member(arguments, "query")) : QString();

  QString result;
  if (!is_safe_sql(query)) {
    result = tool_error_json(QStringLiteral("Güvenlik: Sadece SELECT kullanılabilir."));
  } else {
    try {
      result = tool_rows_json(*db, query, query_seconds, profile_ids);
    } catch (const std::exception& error) {
      // The service hears why its query failed and may try another.
      result = tool_error_json(QString::fromUtf8(error.what()));
    }
  }
  // The id goes back unchanged, so the service can match the result to its call. Refusals and
  // database errors travel the same way as rows.
  messages.push_back(ordered_json{
      {"tool_call_id", id}, {"role", "tool"}, {"name", "execute_sql"}, {"content", result.toStdString()}});
}

}  // namespace ai
