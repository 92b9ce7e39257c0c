#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>

namespace cloud_standin {

// The stand-in's whole state as one JSON document, kept in a file so sessions survive a restart.
// Every read and change takes the one lock; a change is written out (temporary file, then rename)
// before the lock is let go.
class StandinState {
 public:
  // An empty path keeps the state in memory only.
  explicit StandinState(std::string path);

  void read(const std::function<void(const nlohmann::ordered_json&)>& reader) const;
  // The writer returns true when it changed the document.
  void update(const std::function<bool(nlohmann::ordered_json&)>& writer);

  const std::string& path() const { return path_; }

 private:
  void load();
  void save_locked() const;

  std::string path_;
  mutable std::mutex mutex_;
  nlohmann::ordered_json doc_;
};

// "YYYY-MM-DDTHH:MM:SSZ", now plus the given seconds.
std::string utc_iso_time(long long seconds_from_now = 0);
// Hex text of the given number of random bytes.
std::string random_token(std::size_t bytes);

}  // namespace cloud_standin
