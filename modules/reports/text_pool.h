#pragma once

// Texts of many report rows (their record ids) kept one after another in a few large blocks: a
// year of rows costs the texts' characters, not an allocation each, leaves no small blocks pinned
// among the pages a read freed, and grows without copying what it holds.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace reports {

class TextPool {
 public:
  struct Ref {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  Ref add(QStringView text) {
    const auto size = static_cast<std::size_t>(text.size());
    if (blocks_.empty() || used_ + size > capacity_) {
      capacity_ = std::max(kBlockChars, size);
      blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(capacity_));
      used_ = 0;
    }
    std::copy(text.utf16(), text.utf16() + size, blocks_.back().get() + used_);
    const Ref ref{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_),
                  static_cast<std::uint32_t>(size)};
    used_ += size;
    return ref;
  }
  QStringView view(Ref ref) const {
    return QStringView(blocks_[ref.block].get() + ref.offset, static_cast<qsizetype>(ref.size));
  }
  QString text(Ref ref) const { return view(ref).toString(); }

 private:
  // Half a MB a block: large enough to come from the system and go back to it whole.
  static constexpr std::size_t kBlockChars = 256 * 1024;
  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

}  // namespace reports
