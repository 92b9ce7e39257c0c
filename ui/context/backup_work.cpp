#include "ui/context/backup_work.h"

#include "ui/widgets/busy_dialog.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <memory>
#include <optional>

namespace {

constexpr int kSteps = 1000;

}  // namespace

void run_backup_work(AppServices& app, WindowRequests& requests, const QString& message,
                     const std::function<void(const core::backup_service::BackupProgress& progress)>& work) {
  // The work starts before its busy window is built and painted; the bar is looked up on this
  // thread, where it is set, and is unset until the window shows.
  const auto bar = std::make_shared<QPointer<QProgressBar>>();
  // Only a changed step crosses to the GUI thread, so a million rows post a thousand updates.
  const auto shown = std::make_shared<std::atomic<int>>(-1);
  QWidget* const window = app.dialog_parent();
  const core::backup_service::BackupProgress progress = [window, bar, shown](qint64 done, qint64 total) {
    if (total <= 0) return;
    const int step = static_cast<int>(std::min<qint64>(done, total) * kSteps / total);
    if (shown->exchange(step) == step) return;
    QMetaObject::invokeMethod(
        window,
        [bar, step] {
          if (!*bar) return;
          (*bar)->setRange(0, kSteps);
          (*bar)->setValue(step);
        },
        Qt::QueuedConnection);
  };
  std::optional<WindowRequests::LoadingScope> scope;
  try {
    run_while_painting([&] { work(progress); },
                       [&] {
                         scope.emplace(requests, message);
                         LoadingDialog* dialog = requests._find_visible_loading_dialog();
                         *bar = dialog != nullptr ? dialog->progress : nullptr;
                       });
  } catch (...) {
    if (*bar) (*bar)->setRange(0, 0);
    throw;
  }
  // The dialog may serve another flow next: back to the busy stripe.
  if (*bar) (*bar)->setRange(0, 0);
}
