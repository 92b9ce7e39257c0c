#pragma once

// Texts of many report rows (their record ids) kept one after another in one buffer: a year of
// rows costs the texts' characters, not an allocation each, and leaves no small blocks pinned
// among the pages a read freed.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace reports {

class TextPool {
 public:
  struct Ref {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  Ref add(QStringView text) {
    const Ref ref{static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(text.size())};
    chars_.insert(chars_.end(), text.utf16(), text.utf16() + text.size());
    return ref;
  }
  QStringView view(Ref ref) const { return QStringView(chars_.data() + ref.offset, static_cast<qsizetype>(ref.size)); }
  QString text(Ref ref) const { return view(ref).toString(); }
  void shrink_to_fit() { chars_.shrink_to_fit(); }

 private:
  std::vector<char16_t> chars_;
};

}  // namespace reports
