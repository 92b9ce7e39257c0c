/*
 * Keeps one JSON document in memory under a mutex and mirrors it to a file, and makes the
 * timestamps and random hex tokens. The constructor loads the file; after that, callers reach the
 * document through callbacks, and a change is saved before the lock is released. Those callbacks
 * run with a non-recursive lock held, so one that calls read or update on the same object would
 * deadlock.
 */
#include "cloud_standin/standin_state.h"

#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace cloud_standin {
namespace {

nlohmann::ordered_json empty_state() {
  return nlohmann::ordered_json{{"sessions", nlohmann::ordered_json::array()}};
}

}  // namespace

StandinState::StandinState(std::string path) : path_(std::move(path)), doc_(empty_state()) { load(); }

// Takes no lock, as it runs from the constructor. A missing file leaves the empty state in place.
void StandinState::load() {
  if (path_.empty()) return;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  try {
    auto parsed = nlohmann::ordered_json::parse(in);
    if (parsed.is_object()) {
      // Other members are kept; just a missing or mistyped session list is replaced.
      if (!parsed.contains("sessions") || !parsed["sessions"].is_array())
        parsed["sessions"] = nlohmann::ordered_json::array();
      doc_ = std::move(parsed);
      return;
    }
  } catch (const nlohmann::json::exception&) {
  }
  // Reached by a parse error and by valid JSON that is no object, such as [].
  std::cerr << "ridoda-cloud-standin: ignoring unreadable state file " << path_ << '\n';
}

void StandinState::save_locked() const {
  if (path_.empty()) return;
  const std::filesystem::path target(path_);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  // Sits beside the target, so the rename stays within one file system and replaces the old file
  // in one step.
  const std::string temp = path_ + ".tmp";
  const std::string text = doc_.dump(4);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write state file: " + std::string(std::strerror(errno)));
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take fewer bytes than asked, so each round goes on from what was written.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw std::runtime_error("cannot write state file: " + std::string(std::strerror(errno)));
    }
    written += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  if (::rename(temp.c_str(), path_.c_str()) != 0)
    throw std::runtime_error("cannot replace state file: " + std::string(std::strerror(errno)));
}

void StandinState::read(const std::function<void(const nlohmann::ordered_json&)>& reader) const {
  std::lock_guard lock(mutex_);
  reader(doc_);
}

void StandinState::update(const std::function<bool(nlohmann::ordered_json&)>& writer) {
  std::lock_guard lock(mutex_);
  if (writer(doc_)) save_locked();
}

std::string utc_iso_time(long long seconds_from_now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) +
                        static_cast<std::time_t>(seconds_from_now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

std::string random_token(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random source");
  static const char* digits = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes * 2);
  for (unsigned char c : raw) {
    // High half first: byte 0x3f becomes "3f".
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 0x0f]);
  }
  return hex;
}

}  // namespace cloud_standin
