#include "ui/admin/backup_work.h"

#include "ui/widgets/busy_dialog.h"
#include "ui/window/main_window.h"

#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <memory>

namespace {

constexpr int kSteps = 1000;

}  // namespace

void run_backup_work(ZivazezEdovaRaz& window, const QString& message,
                     const std::function<void(const core::backup_service::BackupProgress& progress)>& work) {
  const auto scope = window._loading_scope(message);
  LoadingDialog* dialog = window._find_visible_loading_dialog();
  const QPointer<QProgressBar> bar = dialog != nullptr ? dialog->progress : nullptr;
  // Only a changed step crosses to the GUI thread, so a million rows post a thousand updates.
  const auto shown = std::make_shared<std::atomic<int>>(-1);
  const core::backup_service::BackupProgress progress = [bar, shown](qint64 done, qint64 total) {
    if (!bar || total <= 0) return;
    const int step = static_cast<int>(std::min<qint64>(done, total) * kSteps / total);
    if (shown->exchange(step) == step) return;
    QMetaObject::invokeMethod(
        bar.data(),
        [bar, step] {
          if (!bar) return;
          bar->setRange(0, kSteps);
          bar->setValue(step);
        },
        Qt::QueuedConnection);
  };
  try {
    run_while_painting([&] { work(progress); });
  } catch (...) {
    if (bar) bar->setRange(0, 0);
    throw;
  }
  // The dialog may serve another flow next: back to the busy stripe.
  if (bar) bar->setRange(0, 0);
}
