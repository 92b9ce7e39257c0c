/*
 * Runs the sync thread's loop and prepares the numbers it depends on. The constructor turns
 * loosely typed settings into bounded whole seconds before the thread can start, so the loop needs
 * no range checks of its own. Each step of a pass goes through a guard that logs an exception, and
 * the next step still runs. Stopping is cooperative: the loop reads the interruption flag between
 * passes and during the pause, and the destructor sets that flag and waits for the thread to end.
 */
#include "core/sync/sync_worker.h"

#include "core/account/profile_sync_service.h"
#include "core/account/tenant_manager.h"
#include "core/database/runtime_platform.h"
#include "core/errors.h"
#include "core/logging.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

namespace core {
namespace {

// Whole seconds as the constructor takes them: null, empty or zero means `fallback`, a fraction
// is cut off, then at least `minimum`. Anything that is no number raises ValidationError.
int whole_seconds(const QVariant& value, int fallback, int minimum, const char* name) {
  double seconds = fallback;
  if (value.isValid() && !value.isNull()) {
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
      const QString text = value.toString().trimmed();
      // Text of nothing but spaces is empty after the trim and keeps the fallback. Text with a
      // fraction, such as "2.5", raises, although the number 2.5 gives 2.
      if (!text.isEmpty()) {
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        if (!ok) throw ValidationError(QStringLiteral("%1 is not a whole number: %2").arg(QLatin1String(name), text));
        if (whole != 0) seconds = static_cast<double>(whole);
      }
    } else {
      bool ok = false;
      const double number = value.toDouble(&ok);
      if (!ok || !std::isfinite(number))
        throw ValidationError(QStringLiteral("%1 is not a number: %2").arg(QLatin1String(name), value.toString()));
      // The test for zero comes before the cut: 0 keeps the fallback, but 0.5 becomes 0 here and
      // is then raised to `minimum`.
      if (number != 0) seconds = std::trunc(number);
    }
  }
  // The pause counts steps of 100 ms in an int: keep the product in range.
  constexpr double kLargest = std::numeric_limits<int>::max() / 10;
  // The upper bound is 214748364, and ten times that is 2147483640, which still fits an int. The
  // cast is in range because the clamp comes first.
  return static_cast<int>(std::clamp(seconds, static_cast<double>(minimum), kLargest));
}

// Catches everything because an exception that leaves QThread::run() would end the program.
template <class Step>
void guarded(const char* prefix, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QLatin1String(prefix) + QString::fromUtf8(e.what());
  } catch (...) {
    qCCritical(lc_config).noquote() << QLatin1String(prefix) + QStringLiteral("unknown error");
  }
}

}  // namespace

namespace {
std::atomic<int> window_poll_seconds{10};
std::atomic<int> window_reconcile_seconds{60};
}  // namespace

WindowSyncTiming window_sync_timing() { return {window_poll_seconds.load(), window_reconcile_seconds.load()}; }

void set_window_sync_timing(const WindowSyncTiming& timing) {
  window_poll_seconds = timing.poll_seconds;
  window_reconcile_seconds = timing.reconcile_seconds;
}

QString SyncWorker::PUSH_ENDPOINT() { return cloud_url(QStringLiteral("/api/sync/push/index.php")); }

QString SyncWorker::PULL_ENDPOINT() { return cloud_url(QStringLiteral("/api/sync/pull/index.php")); }

SyncWorker::SyncWorker(BaseDBAdapter& db_adapter, const QString& profile, QObject* parent,
                       const QVariant& poll_interval, const QVariant& request_timeout)
    : QThread(parent),
      db(db_adapter),
      profile_id(profile),
      poll_interval_seconds(whole_seconds(poll_interval, 10, 1, "poll_interval_seconds")),
      request_timeout_seconds(whole_seconds(request_timeout, 8, 2, "request_timeout_seconds")),
      _monotonic_clock([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }),
      _detect_runtime_platform([] { return detect_runtime_platform(); }) {
  // Built in the body, once request_timeout_seconds has its final value: 2 gives the service 8, 30
  // stays 30.
  _profile_sync_service = std::make_unique<ProfileSyncService>(db, nullptr, std::max(8, request_timeout_seconds));
  // The process-wide certificate setting is in force before any worker sends a request.
  static const bool ssl_configured = (http_client::configure_ssl_for_platform(), true);
  (void)ssl_configured;
}

SyncWorker::~SyncWorker() {
  // Destroying a running QThread aborts the program; a push in flight ends within its time-out.
  requestInterruption();
  wait();
}

void SyncWorker::run() {
  while (!isInterruptionRequested()) {
    guarded("SyncWorker profile reconciliation failed: ", [this] { _run_profile_reconciliation_if_due(); });
    guarded("SyncWorker push failed: ", [this] { push_to_vps(); });
    guarded("SyncWorker pull failed: ", [this] { pull_from_vps(); });
    // The pause is cut into short sleeps so that a stop is noticed within about 100 ms: 10 seconds
    // make 100 steps. The time a pass takes comes on top of the interval.
    for (int step = 0; step < poll_interval_seconds * 10; ++step) {
      if (isInterruptionRequested()) return;
      msleep(100);
    }
  }
}

}  // namespace core
