/*
 * Keeps a window on screen and painted while the program is busy. PassiveDialog decides which
 * closes are refused, and the two windows built on it add their looks and a message that can be
 * changed. run_while_painting moves the work to a second thread and runs a local event loop on the
 * calling one, so that the windows repaint; it returns or throws after that thread has ended.
 */
#include "ui/widgets/busy_dialog.h"

#include "core/config.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <exception>
#include <thread>

void PassiveDialog::closeEvent(QCloseEvent* event) {
  // The owner's own close() is not spontaneous and closes as any dialog does.
  if (event->spontaneous()) {
    event->ignore();
    pass_close_on();
    return;
  }
  QDialog::closeEvent(event);
}

// QDialog answers Escape with reject(), which would hide the window while the work still runs.
// Accepting the key here stops that, and unlike a window-system close it is not passed on as
// close_requested.
void PassiveDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

LoadingDialog::LoadingDialog(const QString& message, QWidget* parent) : PassiveDialog(parent) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  setFixedSize(350, 120);

  auto* outer = new QVBoxLayout(this);
  frame = new QFrame(this);
  frame->setStyleSheet(QStringLiteral("QFrame { background-color: #2D2D2D; border-radius: 12px; border: 2px solid "
                                      "#D4AF37; } QLabel { color: white; font-weight: bold; }"));
  outer->addWidget(frame);

  auto* inner = new QVBoxLayout(frame);
  message_label = new QLabel(message, frame);
  message_label->setAlignment(Qt::AlignCenter);
  message_label->setWordWrap(false);
  inner->addWidget(message_label);
  progress = new QProgressBar(frame);
  // An equal minimum and maximum of 0 makes the bar a moving busy indicator, with no percentage to
  // report.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  inner->addWidget(progress);

  // Without a parent nothing is connected here, and a refused close has no effect unless the
  // caller connects the signal.
  if (parent) connect(this, &PassiveDialog::close_requested, parent->window(), &QWidget::close);
}

void LoadingDialog::set_message(const QString& message) {
  if (message_label) message_label->setText(message);
}

StartupSplash::StartupSplash(const QString& message, QWidget* parent) : PassiveDialog(parent) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(false);
  setFixedSize(460, 250);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  frame = new QFrame(this);
  frame->setStyleSheet(QStringLiteral(
      "QFrame {\n"
      "    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #173320, stop:1 #2E5A3B);\n"
      "    border-radius: 20px;\n"
      "    border: 1px solid rgba(212, 175, 55, 0.85);\n"
      "}\n"
      "QLabel {\n"
      "    color: white;\n"
      "    background: transparent;\n"
      "}"));
  outer->addWidget(frame);

  auto* inner = new QVBoxLayout(frame);
  inner->setContentsMargins(26, 22, 26, 22);
  inner->setSpacing(10);

  logo_label = new QLabel(frame);
  logo_label->setAlignment(Qt::AlignCenter);
  const QPixmap logo = _load_logo_pixmap();
  if (!logo.isNull()) {
    logo_label->setPixmap(logo.scaledToWidth(250, Qt::SmoothTransformation));
  } else {
    logo_label->setText(QStringLiteral("RIDODA"));
    logo_label->setStyleSheet(QStringLiteral("font-size: 32px; font-weight: 800; letter-spacing: 2px;"));
  }
  inner->addWidget(logo_label);

  title_label = new QLabel(QStringLiteral("Program hazirlaniyor"), frame);
  title_label->setAlignment(Qt::AlignCenter);
  title_label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: #F5E7A6;"));
  inner->addWidget(title_label);

  message_label = new QLabel(message, frame);
  message_label->setAlignment(Qt::AlignCenter);
  message_label->setWordWrap(true);
  message_label->setStyleSheet(QStringLiteral("font-size: 12px; color: rgba(255,255,255,0.82);"));
  inner->addWidget(message_label);

  progress = new QProgressBar(frame);
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedHeight(10);
  progress->setStyleSheet(QStringLiteral(
      "QProgressBar {\n"
      "    background-color: rgba(255,255,255,0.12);\n"
      "    border: 1px solid rgba(212, 175, 55, 0.35);\n"
      "    border-radius: 5px;\n"
      "}\n"
      "QProgressBar::chunk {\n"
      "    background-color: #D4AF37;\n"
      "    border-radius: 5px;\n"
      "}"));
  inner->addWidget(progress);
}

void StartupSplash::set_message(const QString& message) {
  if (message_label) message_label->setText(message);
}

void StartupSplash::show_now() {
  try {
    _center_on_screen();
    show();
    raise();
    activateWindow();
    // A new window is painted only once the display has mapped it; the caller may block next.
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the window is exposed, or after about 300 ms where the display never reports
    // it. User input stays queued during the wait.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 300) {
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      QThread::msleep(5);
    }
    QApplication::processEvents();
  } catch (...) {
  }
}

QPixmap StartupSplash::_load_logo_pixmap() {
  QStringList candidates;
  try {
    candidates << core::LOGO_PATH() << (core::RESOURCES_DIR() + QStringLiteral("/ridoda.png"));
  } catch (...) {
    // If either path cannot be worked out, neither is tried and the splash shows its text logo.
    return QPixmap();
  }
  for (const QString& path : candidates) {
    try {
      if (!QFileInfo::exists(path)) continue;
      const QImage image(path);
      // A file that exists but does not decode as an image is passed over for the next candidate.
      if (!image.isNull()) return QPixmap::fromImage(image);
    } catch (...) {
    }
  }
  return QPixmap();
}

void StartupSplash::_center_on_screen() {
  try {
    const QScreen* screen = QApplication::primaryScreen();
    if (!screen) return;
    const QPoint centre = screen->availableGeometry().center();
    // For an available area of 1920 by 1040 at the origin, center() is (959, 519), and the 460 by
    // 250 splash moves to (729, 394).
    move(centre.x() - width() / 2, centre.y() - height() / 2);
  } catch (...) {
  }
}

// Centres again at each show, so a plain show() without show_now is placed as well.
void StartupSplash::showEvent(QShowEvent* event) {
  _center_on_screen();
  QDialog::showEvent(event);
}

// The worker uses `loop`, `failure` and `finished` by reference, so this function must not leave
// before join(). Exceptions from either side are therefore stored first and thrown at the end.
void run_while_painting(const std::function<void()>& work, const std::function<void()>& started) {
  QEventLoop loop;
  std::exception_ptr failure;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Set before the quit is posted: whoever has already consumed that quit is sure to find
    // `finished` true. If it is still false at the check below, the quit is yet to come and will
    // end the loop.
    finished = true;
    // Queued: delivered once the loop runs, even when the work ends before it starts.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  std::exception_ptr start_failure;
  if (started) {
    try {
      started();
    } catch (...) {
      // Letting this escape here would destroy a joinable std::thread, which calls std::terminate.
      start_failure = std::current_exception();
    }
  }
  // A pulse of `started` may have taken the quit already, and the loop would never end.
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // After the join the worker no longer touches the locals, and its write to `failure` can be read
  // without a lock.
  worker.join();
  // When both sides failed, the exception from `started` is the one the caller gets.
  if (start_failure) std::rethrow_exception(start_failure);
  if (failure) std::rethrow_exception(failure);
}
