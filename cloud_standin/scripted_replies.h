#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace cloud_standin {

// A reply a test queues for one path, served instead of the real handler.
struct CannedReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Held this long before answering; a stop of the stand-in cuts it short.
  std::chrono::milliseconds delay{0};
  // When valid, held after that until it is ready (the test lets the answer go), or the stand-in stops.
  std::shared_future<void> until{};
};

// One request as it arrived.
struct ReceivedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name, letter case ignored; empty when absent.
  std::string header(const std::string& name) const;
};

// The requests a stand-in received (the most recent ones) and the replies tests queued per path.
class ScriptedReplies {
 public:
  void queue(const std::string& path, CannedReply reply);
  void record(const httplib::Request& request);
  // Answers with the next reply queued for the request's path; false when there is none.
  bool serve(const httplib::Request& request, httplib::Response& response);
  // Every kept request, or those of one path, oldest first.
  std::vector<ReceivedRequest> received(const std::string& path = {}) const;
  // Ends every hold at once, now and later.
  void stop();

 private:
  static constexpr std::size_t kKeptRequests = 256;

  mutable std::mutex mutex_;
  std::condition_variable stopped_cv_;
  bool stopped_ = false;
  std::map<std::string, std::deque<CannedReply>> queued_;
  std::deque<ReceivedRequest> received_;
};

}  // namespace cloud_standin
