#pragma once

// Rows of a long report table made when they are asked for, a block at a time, the last few
// blocks held: the view paints a screen's worth and scrolls on, the export reads them all once.

#include "core/logging.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace reports {

// The records `read` gives for `ids`, by their id; none asked for, none read.
template <class Read>
auto records_by_id(const Read& read, const QStringList& ids) {
  using Record = typename decltype(read(ids))::value_type;
  QHash<QString, Record> found;
  if (ids.isEmpty()) return found;
  if constexpr (std::is_constructible_v<bool, const Read&>)
    if (!static_cast<bool>(read)) return found;
  std::vector<Record> records = read(ids);
  found.reserve(static_cast<qsizetype>(records.size()));
  for (Record& record : records) {
    const QString id = record.id;
    found.insert(id, std::move(record));
  }
  return found;
}

template <class T>
class RowBlocks {
 public:
  static constexpr std::size_t kBlockRows = 200;
  // The rows from `first` up to `last`, exactly that many; raises when they cannot be read.
  using Read = std::function<std::vector<T>(std::size_t first, std::size_t last)>;

  RowBlocks(std::size_t size, Read read) : size_(size), read_(std::move(read)) {}

  std::size_t size() const { return size_; }

  // The row at `index`. A block whose read failed gives default rows, is logged under `what`, and
  // is read again when next asked for.
  T at(std::size_t index, const char* what) const {
    if (index >= size_) return T{};
    const std::size_t number = index / kBlockRows;
    {
      const std::lock_guard lock(mutex_);
      for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first != number) continue;
        held_.splice(held_.begin(), held_, it);
        return (*held_.front().second)[index % kBlockRows];
      }
    }
    std::shared_ptr<const std::vector<T>> block;
    try {
      block = std::make_shared<const std::vector<T>>(read_block(number));
    } catch (const std::exception& e) {
      qCWarning(lc_config).noquote() << QString::fromUtf8(what) + QStringLiteral(" okunamadı: ") +
                                            QString::fromUtf8(e.what());
      return T{};
    }
    const std::lock_guard lock(mutex_);
    held_.emplace_front(number, block);
    if (held_.size() > kHeldBlocks) held_.pop_back();
    return (*block)[index % kBlockRows];
  }

  // `count` rows from `first`, a block at a time, none of them held; a failing read raises.
  std::vector<T> rows(std::size_t first, std::size_t count) const {
    std::vector<T> out;
    const std::size_t last = std::min(size_, first + count);
    if (first >= last) return out;
    out.reserve(last - first);
    for (std::size_t index = first; index < last;) {
      const std::size_t number = index / kBlockRows;
      std::vector<T> block = read_block(number);
      const std::size_t end = std::min(last, (number + 1) * kBlockRows);
      for (; index < end; ++index) out.push_back(std::move(block[index % kBlockRows]));
    }
    return out;
  }

 private:
  std::vector<T> read_block(std::size_t number) const {
    const std::size_t first = number * kBlockRows;
    const std::size_t last = std::min(size_, first + kBlockRows);
    std::vector<T> block = read_(first, last);
    block.resize(last - first);
    return block;
  }

  // A screen's worth of rows and a little scrolling.
  static constexpr std::size_t kHeldBlocks = 6;
  std::size_t size_;
  Read read_;
  mutable std::mutex mutex_;
  mutable std::list<std::pair<std::size_t, std::shared_ptr<const std::vector<T>>>> held_;
};

}  // namespace reports
