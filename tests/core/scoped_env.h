#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <optional>

// Sets one environment variable (or, without a value, unsets it) for a scope; the old value, or
// its absence, comes back afterwards, also when the test fails half-way.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qunsetenv(name_);
  }
  ScopedEnv(const char* name, const QByteArray& value) : ScopedEnv(name) { qputenv(name_, value); }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// The process's zone for a scope (without one, TZ unset: the machine's own); the C library reads TZ
// again at both ends.
class ScopedZone {
 public:
  explicit ScopedZone(const QByteArray& zone) : env_(std::in_place, "TZ", zone) { tzset(); }
  ScopedZone() : env_(std::in_place, "TZ") { tzset(); }
  ~ScopedZone() {
    env_.reset();
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<ScopedEnv> env_;
};
