#include "modules/file_opener.h"

#include "modules/prompts.h"

#include <QDesktopServices>
#include <QDir>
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

bool open_saved(QWidget* parent, const QString& path, const QString& saved_what) {
  if (active().open(path)) return true;
  prompts::warning(parent, QStringLiteral("Uyarı"),
                   saved_what + QStringLiteral(" kaydedildi: ") + QDir::toNativeSeparators(path) +
                       QStringLiteral(". Açacak bir program bulunamadı."));
  return false;
}

}  // namespace file_opener
