#include "modules/file_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include <atomic>

namespace file_opener {
namespace {

class DesktopFileOpener : public FileOpener {
 public:
  bool open(const QString& path) override {
    try {
      return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } catch (...) {
      return false;
    }
  }
};

std::atomic<FileOpener*>& installed() {
  static std::atomic<FileOpener*> opener{nullptr};
  return opener;
}

}  // namespace

FileOpener& active() {
  static DesktopFileOpener desktop;
  FileOpener* opener = installed().load();
  return opener ? *opener : desktop;
}

FileOpener* install(FileOpener* opener) { return installed().exchange(opener); }

}  // namespace file_opener
