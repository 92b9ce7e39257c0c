/*
 * Keeps a log of requests and a queue of prepared replies per path, both under one mutex. A
 * request takes the oldest reply off its path's queue, so each is used once; false leaves the
 * answer to the caller. A held reply waits on the condition variable, which frees the mutex, so
 * other requests go on meanwhile.
 */
#include "cloud_standin/scripted_replies.h"

#include "cloud_standin/ascii_text.h"

#include <httplib.h>

namespace cloud_standin {

std::string ReceivedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (same_ascii_name(key, name)) return value;
  return {};
}

void ScriptedReplies::queue(const std::string& path, CannedReply reply) {
  const std::lock_guard lock(mutex_);
  queued_[path].push_back(std::move(reply));
}

void ScriptedReplies::record(const httplib::Request& request) {
  // Copied before locking, so the mutex covers only the move and the trimming.
  ReceivedRequest seen{request.method, request.path, {}, request.body};
  for (const auto& [key, value] : request.headers) seen.headers.emplace_back(key, value);
  const std::lock_guard lock(mutex_);
  received_.push_back(std::move(seen));
  while (received_.size() > kKeptRequests) received_.pop_front();
}

bool ScriptedReplies::serve(const httplib::Request& request, httplib::Response& response) {
  CannedReply reply;
  {
    std::unique_lock lock(mutex_);
    const auto it = queued_.find(request.path);
    if (it == queued_.end() || it->second.empty()) return false;
    reply = std::move(it->second.front());
    // Removed before any wait, so a second request gets the next reply.
    it->second.pop_front();
    if (reply.delay.count() > 0) stopped_cv_.wait_for(lock, reply.delay, [this] { return stopped_; });
    // The future cannot wake the condition variable, so it is polled every 10 ms. A hold cut short
    // by a stop still sends its reply.
    if (reply.until.valid())
      while (!stopped_ && reply.until.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        stopped_cv_.wait_for(lock, std::chrono::milliseconds(10));
  }
  response.status = reply.status;
  std::string content_type = "text/plain; charset=utf-8";
  for (const auto& [key, value] : reply.headers) {
    if (same_ascii_name(key, "Content-Type"))
      content_type = value;
    else
      response.set_header(key, value);
  }
  response.set_content(reply.body, content_type);
  return true;
}

std::vector<ReceivedRequest> ScriptedReplies::received(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  std::vector<ReceivedRequest> out;
  for (const ReceivedRequest& seen : received_)
    if (path.empty() || seen.path == path) out.push_back(seen);
  return out;
}

void ScriptedReplies::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopped_cv_.notify_all();
}

}  // namespace cloud_standin
