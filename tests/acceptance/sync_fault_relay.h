#pragma once

// A loopback relay between the installations and the cloud stand-in that loses what a shop's line
// loses: the reply of a push the cloud has already stored, or the second half of a pull reply.
// Every other request and reply passes through unchanged.

#include <httplib.h>

#include <mutex>
#include <string>
#include <utility>

#include "cloud_standin/loopback_server.h"

namespace acceptance {

class SyncFaultRelay {
 public:
  enum class Fault { None, LosePushReply, CutPullReply };

  SyncFaultRelay(std::string cloud_host, int cloud_port) : host_(std::move(cloud_host)), port_(cloud_port) {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      forward(request, response);
    };
    relay_.server().Get(".*", handler);
    relay_.server().Post(".*", handler);
    relay_.start();
  }
  ~SyncFaultRelay() { relay_.stop(); }
  SyncFaultRelay(const SyncFaultRelay&) = delete;
  SyncFaultRelay& operator=(const SyncFaultRelay&) = delete;

  std::string base_url() const { return relay_.base_url(); }

  // The `nth` push (or pull) from now on meets `fault`; the ones before it pass.
  void arm(Fault fault, int nth) {
    const std::lock_guard lock(mutex_);
    fault_ = fault;
    countdown_ = nth;
    fired_ = false;
  }
  // True when the armed fault has met its request; the relay is then disarmed.
  bool disarm() {
    const std::lock_guard lock(mutex_);
    fault_ = Fault::None;
    return fired_;
  }

 private:
  static bool on_path(const httplib::Request& request, const char* folder) {
    return request.path.find(folder) != std::string::npos;
  }

  bool meets_fault(const httplib::Request& request) {
    const std::lock_guard lock(mutex_);
    const bool hit = (fault_ == Fault::LosePushReply && on_path(request, "/api/sync/push")) ||
                     (fault_ == Fault::CutPullReply && on_path(request, "/api/sync/pull"));
    if (!hit || --countdown_ > 0) return false;
    fault_ = Fault::None;
    fired_ = true;
    return true;
  }

  void forward(const httplib::Request& request, httplib::Response& response) {
    httplib::Client cloud(host_, port_);
    cloud.set_read_timeout(60, 0);
    httplib::Headers headers;
    for (const char* name : {"Authorization", "User-Agent"})
      if (request.has_header(name)) headers.emplace(name, request.get_header_value(name));
    const std::string type = request.get_header_value("Content-Type");
    const httplib::Result reply = request.method == "GET" ? cloud.Get(request.path, headers)
                                                          : cloud.Post(request.path, headers, request.body, type);
    if (!reply) {
      response.status = 502;
      return;
    }
    response.status = reply->status;
    const std::string reply_type = reply->get_header_value("Content-Type");
    if (!meets_fault(request)) {
      response.set_content(reply->body, reply_type);
      return;
    }
    // The cloud has done its part; the line drops after the headers, or halfway through the body.
    const std::string body = reply->body;
    const std::size_t kept = on_path(request, "/api/sync/pull") ? body.size() / 2 : 0;
    response.set_content_provider(body.size(), reply_type,
                                  [body, kept](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset == 0 && kept > 0) sink.write(body.data(), kept);
                                    return false;
                                  });
  }

  std::string host_;
  int port_ = 0;
  cloud_standin::LoopbackServer relay_;
  std::mutex mutex_;
  Fault fault_ = Fault::None;
  int countdown_ = 0;
  bool fired_ = false;
};

}  // namespace acceptance
