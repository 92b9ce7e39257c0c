#include "ui/window/page_build_queue.h"

#include "core/logging.h"

#include <QElapsedTimer>

#include <algorithm>
#include <exception>

namespace {

// Time given to building in one turn of the event loop: well under what a user feels as a stall,
// with room for one page's own build after it.
constexpr qint64 kSliceMs = 25;

}  // namespace

PageBuildQueue::PageBuildQueue(QObject* parent) : QObject(parent) {
  turn_.setInterval(0);
  connect(&turn_, &QTimer::timeout, this, &PageBuildQueue::run_slice);
}

void PageBuildQueue::add(QObject* category, Step step) { steps_.push_back({category, std::move(step)}); }

void PageBuildQueue::start() {
  started_ = true;
  turn_.start();
}

void PageBuildQueue::put_first(const QObject* category) {
  if (!category) return;
  std::stable_partition(steps_.begin(), steps_.end(),
                        [category](const Entry& entry) { return entry.category.data() == category; });
}

void PageBuildQueue::finish() {
  while (!steps_.empty()) run_one();
  end_if_done();
}

void PageBuildQueue::run_slice() {
  QElapsedTimer slice;
  slice.start();
  // Another step starts only while the time left holds the longest step of this turn: pages take
  // from a few to some forty milliseconds, and one started late would double the turn.
  qint64 longest = 0;
  while (!steps_.empty()) {
    const qint64 before = slice.elapsed();
    run_one();
    const qint64 after = slice.elapsed();
    longest = std::max(longest, after - before);
    if (after + longest >= kSliceMs) break;
  }
  end_if_done();
}

void PageBuildQueue::run_one() {
  Entry entry = std::move(steps_.front());
  steps_.pop_front();
  if (!entry.category) return;
  // A page that cannot be built is left out; the rest of the window still opens.
  try {
    entry.step();
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Page not built: ") + QString::fromUtf8(error.what());
  } catch (...) {
    qCCritical(lc_config).noquote() << QStringLiteral("Page not built: unknown error");
  }
}

void PageBuildQueue::end_if_done() {
  if (!steps_.empty() || announced_) return;
  turn_.stop();
  // Before `start`, the caller is still putting the window together: it hears of the end later.
  if (!started_) return;
  announced_ = true;
  emit finished();
}
