#pragma once

// What the GUI thread is doing while it stalls. The GUI thread beats whenever its event loop is
// free; a watchdog thread that sees no beat for RIDODA_BENCH_SAMPLE_STALLS milliseconds (e.g. 50)
// interrupts it every 10 ms until the next beat, and each interruption records the thread's stack.
// `report` prints, for the stretch since the last report, the functions found most often on those
// stacks, named through addr2line. Without the variable the measured runs carry no watchdog.

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace benchshop {

class StallSampler {
 public:
  static constexpr int kDepth = 48;
  static constexpr int kCapacity = 20000;

  static StallSampler& instance() {
    static StallSampler sampler;
    return sampler;
  }

  bool enabled() const { return enabled_; }

  // From the GUI thread, each time its loop is free.
  void beat() { last_beat_ns_.store(now_ns(), std::memory_order_relaxed); }
  // Stalls count only while a watch is open; watches may nest.
  void arm(bool on) {
    beat();
    armed_.fetch_add(on ? 1 : -1);
  }

  // Prints what the stalls since the last report were spent in, under `phase`.
  void report(const char* phase) {
    if (!enabled_) return;
    const int end = std::min(count_.load(), kCapacity);
    const int first = reported_;
    reported_ = end;
    std::fprintf(stderr, "\n--- stall samples, %s: %d (10 ms each) ---\n", phase, end - first);
    if (end == first) return;
    QHash<void*, QString> names = symbolise(first, end);
    QMap<QString, int> inclusive, innermost_ours;
    for (int i = first; i < end; ++i) {
      const Sample& sample = samples_[i];
      QSet<QString> seen;
      bool innermost_found = false;
      // Frames 0-1 are the signal handler and the kernel's trampoline.
      for (int f = 2; f < sample.depth; ++f) {
        const QString name = names.value(sample.frames[f]);
        if (!seen.contains(name)) {
          seen.insert(name);
          ++inclusive[name];
        }
        if (!innermost_found && !name.startsWith('[')) {
          innermost_found = true;
          ++innermost_ours[name];
        }
      }
    }
    print_top("on the stack", inclusive, 40);
    print_top("innermost frame of ours", innermost_ours, 15);
    // The waits on the database server, each with the chain of our functions that asked.
    QMap<QString, int> database_waits;
    for (int i = first; i < end; ++i) {
      const Sample& sample = samples_[i];
      QStringList chain;
      bool waits = false;
      for (int f = 2; f < sample.depth; ++f) {
        const QString name = names.value(sample.frames[f]);
        if (name.startsWith(QStringLiteral("[libmariadb"))) waits = true;
        if (!name.startsWith('[') && !name.startsWith(QStringLiteral("std::")) && chain.size() < 9) chain << name;
      }
      if (waits) ++database_waits[chain.join(QStringLiteral(" < "))];
    }
    print_top("database waits", database_waits, 15);
  }

  struct Sample {
    int depth = 0;
    std::array<void*, kDepth> frames{};
  };

  // Stretches the caller runs on purpose (a raw floor) are not stalls of the window.
  class Pause {
   public:
    Pause() : open_(instance().armed_.exchange(0)) {}
    ~Pause() {
      instance().beat();
      instance().armed_.store(open_);
    }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    const int open_;
  };

 private:
  StallSampler()
      : threshold_ns_(qEnvironmentVariableIntValue("RIDODA_BENCH_SAMPLE_STALLS") * 1'000'000LL),
        enabled_(threshold_ns_ > 0) {
    if (!enabled_) return;
    samples_.resize(kCapacity);
    gui_ = pthread_self();
    // The first call loads the unwinder, which a signal handler must not do.
    void* warm[4];
    backtrace(warm, 4);
    struct sigaction action {};
    action.sa_handler = &StallSampler::on_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    beat();
    watchdog_ = std::thread([this] { watch(); });
    watchdog_.detach();
  }

  static qint64 now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  void watch() {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (armed_.load() > 0 && now_ns() - last_beat_ns_.load(std::memory_order_relaxed) > threshold_ns_)
        pthread_kill(gui_, SIGPROF);
    }
  }

  static void on_signal(int) {
    StallSampler& s = instance();
    const int slot = s.count_.fetch_add(1);
    if (slot >= kCapacity) return;
    Sample& sample = s.samples_[slot];
    sample.depth = backtrace(sample.frames.data(), kDepth);
  }

  // Function names: the program's own through addr2line on its symbol table, libraries' through
  // their exported names.
  QHash<void*, QString> symbolise(int first, int end) {
    QHash<void*, QString> names;
    QMap<void*, QString> own;  // frame -> offset in the executable
    QString executable;
    for (int i = first; i < end; ++i)
      for (int f = 0; f < samples_[i].depth; ++f) {
        void* frame = samples_[i].frames[f];
        if (names.contains(frame) || own.contains(frame)) continue;
        Dl_info info{};
        if (!dladdr(frame, &info) || !info.dli_fname) {
          names.insert(frame, QStringLiteral("[?]"));
          continue;
        }
        const QString file = QString::fromLocal8Bit(info.dli_fname);
        const bool is_library = file.contains(QStringLiteral(".so"));
        if (!is_library) {
          executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
          own.insert(frame, QStringLiteral("0x") +
                                QString::number(reinterpret_cast<quintptr>(frame) -
                                                    reinterpret_cast<quintptr>(info.dli_fbase) - 1,
                                                16));
          continue;
        }
        names.insert(frame, QStringLiteral("[") + file.section('/', -1) + QStringLiteral("] ") +
                                (info.dli_sname ? QString::fromLocal8Bit(info.dli_sname) : QStringLiteral("?")));
      }
    if (own.isEmpty()) return names;
    QProcess addr2line;
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), executable};
    arguments << own.values();
    addr2line.start(QStringLiteral("addr2line"), arguments);
    addr2line.waitForFinished(120000);
    const QList<QByteArray> lines = addr2line.readAllStandardOutput().split('\n');
    int line = 0;
    for (auto it = own.cbegin(); it != own.cend(); ++it, line += 2) {
      QString name = line < lines.size() ? QString::fromUtf8(lines[line]) : QStringLiteral("?");
      // Argument lists make the names long without telling the functions apart better.
      if (const int paren = name.indexOf('('); paren > 0 && !name.startsWith(QStringLiteral("operator")))
        name.truncate(paren);
      names.insert(it.key(), name);
    }
    return names;
  }

  static void print_top(const char* title, const QMap<QString, int>& counts, int limit) {
    std::vector<std::pair<int, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) sorted.emplace_back(it.value(), it.key());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::fprintf(stderr, "  %s:\n", title);
    for (int i = 0; i < std::min<int>(limit, static_cast<int>(sorted.size())); ++i)
      std::fprintf(stderr, "    %6d  %s\n", sorted[i].first, sorted[i].second.left(600).toUtf8().constData());
  }

  const qint64 threshold_ns_;
  const bool enabled_;
  pthread_t gui_{};
  std::atomic<int> armed_{0};
  std::atomic<qint64> last_beat_ns_{0};
  std::atomic<int> count_{0};
  int reported_ = 0;
  std::vector<Sample> samples_;
  std::thread watchdog_;
};

}  // namespace benchshop
