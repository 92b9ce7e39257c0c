#include "modules/reports/general_report_earlier.h"

#include "core/records/base_manager.h"
#include "modules/reports/general_report_values.h"

#include <QTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

namespace reports::general {
namespace {

using BalanceLine = crm::CustomerHistoryManager::BalanceLine;
using PageKey = crm::CustomerHistoryManager::PageKey;

// Stretches read at once: each holds a pooled connection while it reads, beside the activity's.
constexpr int kStretches = 4;
constexpr int kPage = 2500;

// The local date and time of a line to the minute, counted in minutes, as its record's date text
// ("dd.MM.yyyy HH:mm") reads back; none where that text reads as no moment.
std::optional<qint64> minute_of(const QVariant& event_date) {
  std::optional<QDateTime> moment;
  if (event_date.typeId() == QMetaType::QDateTime)
    moment = event_date.toDateTime();
  else
    moment = parse_general_datetime(core::db::BaseManagerBase::format_date(QStringLiteral("event_date"), event_date));
  if (!moment || !moment->isValid()) return std::nullopt;
  const QTime time = moment->time();
  return moment->date().toJulianDay() * 1440 + time.hour() * 60 + time.minute();
}


// The persons' trimmed names, one table for every stretch: a shop's customers appear in every
// stretch of its years.
class PersonNames {
 public:
  // Each name's number, looked up under one lock for a page's names.
  void number(const QStringList& names, std::vector<std::uint32_t>& numbers) {
    const std::lock_guard lock(mutex_);
    numbers.clear();
    numbers.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
      auto found = index_.constFind(name);
      if (found == index_.constEnd()) {
        found = index_.insert(name, static_cast<std::uint32_t>(names_.size()));
        names_ << name;
      }
      numbers.push_back(found.value());
    }
  }
  // Once every stretch is read.
  const QStringList& names() const { return names_; }

 private:
  std::mutex mutex_;
  QStringList names_;
  QHash<QString, std::uint32_t> index_;
};

// What a stretch's lines add to balances, in the order they add it, by the numbers of their
// persons and keys: a few bytes a line until the stretches are folded one after another.
class StretchAdditions {
 public:
  explicit StretchAdditions(PersonNames& persons) : persons_(&persons) {}

  // Lines in the order they apply.
  void add_lines(std::vector<const BalanceLine*> lines) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(lines.size()));
    for (const BalanceLine* line : lines) names << line->person_full_name.trimmed();
    persons_->number(names, numbers_);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const BalanceLine& line = *lines[i];
      const std::uint32_t person = numbers_[i];
      for_each_balance_addition(line.description, line.debt_original, line.credit_original, line.currency,
                                [&](const QString& key, double amount) {
                                  additions_.push_back({person, key_number(key), amount});
                                });
    }
  }

  // `maps` holds each person's running balances by number.
  void fold_into(const std::vector<BalanceMap*>& maps) const {
    for (const Addition& a : additions_) (*maps[a.person])[keys_[a.key]] += a.amount;
  }

 private:
  std::uint32_t key_number(const QString& key) {
    auto found = key_index_.constFind(key);
    if (found == key_index_.constEnd()) {
      found = key_index_.insert(key, static_cast<std::uint32_t>(keys_.size()));
      keys_ << key;
    }
    return found.value();
  }

  struct Addition {
    std::uint32_t person;
    std::uint32_t key;
    double amount;
  };
  PersonNames* persons_;
  std::vector<std::uint32_t> numbers_;
  std::vector<Addition> additions_;
  QStringList keys_;
  QHash<QString, std::uint32_t> key_index_;
};

// Reads one stretch a page at a time. A page's lines go in by minute in the order the read gives
// (stamp, entry order); those of its newest minute wait for the next page, which may hold more of
// that minute.
StretchAdditions read_stretch(crm::CustomerHistoryManager& ledger, PersonNames& persons, const QVariant& from,
                              const QVariant& to, const QDate& first_day, std::atomic<qint64>& days_read,
                              const std::atomic<bool>& stop) {
  struct Dated {
    qint64 minute;
    BalanceLine line;
  };
  StretchAdditions additions(persons);
  std::vector<Dated> pending;
  const auto take = [&](std::vector<Dated>::iterator first, std::vector<Dated>::iterator last) {
    std::vector<const BalanceLine*> lines;
    lines.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it) lines.push_back(&it->line);
    additions.add_lines(std::move(lines));
  };
  std::optional<PageKey> after;
  qint64 reported = 0;
  // The next page is read on a thread of its own while this one is converted and folded.
  using Cells = crm::CustomerHistoryManager::BalanceCells;
  const auto read = [&ledger, from, to](std::optional<PageKey> after) {
    return ledger.get_period_balance_cells(from, to, after, kPage);
  };
  std::future<Cells> ahead = std::async(std::launch::async, read, std::nullopt);
  while (!stop.load(std::memory_order_relaxed)) {
    const Cells cells = ahead.get();
    if (cells.next) ahead = std::async(std::launch::async, read, cells.next);
    for (BalanceLine& line : ledger.balance_page_from_cells(cells).lines) {
      const std::optional<qint64> minute = minute_of(line.event_date);
      if (minute) pending.push_back({*minute, std::move(line)});
    }
    if (!cells.next) break;
    after = cells.next;
    if (!pending.empty()) {
      std::stable_sort(pending.begin(), pending.end(), [](const Dated& a, const Dated& b) { return a.minute < b.minute; });
      const qint64 newest = pending.back().minute;
      const auto open = std::find_if(pending.begin(), pending.end(), [&](const Dated& d) { return d.minute == newest; });
      take(pending.begin(), open);
      pending.erase(pending.begin(), open);
    }
    const QDate day = crm::CustomerHistoryManager::day_of(*after);
    if (day.isValid()) {
      const qint64 done = std::max<qint64>(0, first_day.daysTo(day));
      days_read.fetch_add(done - reported, std::memory_order_relaxed);
      reported = done;
    }
  }
  std::stable_sort(pending.begin(), pending.end(), [](const Dated& a, const Dated& b) { return a.minute < b.minute; });
  take(pending.begin(), pending.end());
  return additions;
}

QString day_start_text(const QDate& day) { return day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"); }
QString day_end_text(const QDate& day) { return day.toString(Qt::ISODate) + QStringLiteral(" 23:59:59"); }

}  // namespace

QHash<QString, BalanceMap> read_earlier_balances(crm::CustomerHistoryManager& ledger, const QDateTime& from,
                                                 const QDate& first_day, const QDateTime& last,
                                                 const PanelProgress& progress) {
  QHash<QString, BalanceMap> running;
  const qint64 days = first_day.daysTo(last.date()) + 1;
  if (days <= 0) return running;
  // Stretches of whole days, bounded by the server's text of their first and last second, so a
  // minute is never split and the bounds mean the same wall time in any zone.
  const int stretches = static_cast<int>(std::min<qint64>(kStretches, days));
  PersonNames persons;
  std::atomic<qint64> days_read{0};
  std::atomic<bool> stop{false};
  std::vector<std::future<StretchAdditions>> reads;
  for (int i = 0; i < stretches; ++i) {
    const QDate begin = first_day.addDays(days * i / stretches);
    const QDate next = first_day.addDays(days * (i + 1) / stretches);
    const QVariant lower = i == 0 ? QVariant(from) : QVariant(day_start_text(begin));
    const QVariant upper = i == stretches - 1 ? QVariant(last) : QVariant(day_end_text(next.addDays(-1)));
    reads.push_back(std::async(std::launch::async, [&ledger, &persons, lower, upper, first_day, &days_read, &stop] {
      try {
        return read_stretch(ledger, persons, lower, upper, first_day, days_read, stop);
      } catch (...) {
        stop = true;
        throw;
      }
    }));
  }
  std::vector<StretchAdditions> read;
  read.reserve(reads.size());
  std::exception_ptr failure;
  for (std::future<StretchAdditions>& r : reads) {
    while (progress && r.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
      progress(days_read.load(std::memory_order_relaxed), days);
    try {
      read.push_back(r.get());
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  // Every person first: a balance is moved through a pointer that a later insertion would move.
  running.reserve(persons.names().size());
  for (const QString& person : persons.names()) running[person];
  std::vector<BalanceMap*> maps;
  maps.reserve(static_cast<std::size_t>(persons.names().size()));
  for (const QString& person : persons.names()) maps.push_back(&running[person]);
  for (const StretchAdditions& stretch : read) stretch.fold_into(maps);
  if (progress) progress(days, days);
  return running;
}

}  // namespace reports::general
