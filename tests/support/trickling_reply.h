#pragma once

// A reply that arrives a few bytes at a time: fast enough that a client's stall limit never runs
// out, far too slow ever to finish. The handler ends as soon as the client hangs up.

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace testsupport {

inline void serve_trickling(httplib::Server& server, const std::string& path, const std::string& body,
                            std::size_t piece = 32, std::chrono::milliseconds pause = std::chrono::milliseconds(20)) {
  server.Get(path, [body, piece, pause](const httplib::Request&, httplib::Response& res) {
    // A type no server compresses, so every piece leaves at once.
    res.set_chunked_content_provider("application/octet-stream", [body, piece, pause](std::size_t offset,
                                                                                      httplib::DataSink& sink) {
      if (offset >= body.size()) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(pause);
      return sink.write(body.data() + offset, std::min(piece, body.size() - offset));
    });
  });
}

}  // namespace testsupport
