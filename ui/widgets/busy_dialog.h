#pragma once

// The two windows that tell the user the program is busy while the GUI thread works: the small
// busy dialog and the start-up splash. Both are passive; their callers show, update and close them.

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>

class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QShowEvent;

// A busy window stays until the work that showed it ends: a close from the window system (Alt+F4,
// the close button) or Escape leaves it open. The close is passed on as `close_requested`, so the
// user's request reaches the window the work belongs to instead of being lost.
class PassiveDialog : public QDialog {
  Q_OBJECT

 public:
  using QDialog::QDialog;

  void pass_close_on() { emit close_requested(); }

 signals:
  void close_requested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A close asked of it is asked of the window it covers (its parent's window).
class LoadingDialog : public PassiveDialog {
  Q_OBJECT

 public:
  explicit LoadingDialog(const QString& message = QStringLiteral("İşlem yapılıyor..."), QWidget* parent = nullptr);

  void set_message(const QString& message);

  QFrame* frame = nullptr;
  QLabel* message_label = nullptr;
  QProgressBar* progress = nullptr;
};

// Has no parent: whoever it serves takes its `close_requested`.
class StartupSplash : public PassiveDialog {
  Q_OBJECT

 public:
  explicit StartupSplash(const QString& message = QStringLiteral("Ridoda baslatiliyor..."), QWidget* parent = nullptr);

  void set_message(const QString& message);
  // Centres, shows, raises and activates the splash, then lets pending events run so it is painted
  // before the caller blocks the GUI thread. Never reports a failure.
  void show_now();

  // The data folder's logo, else the one in Resources; a null pixmap when neither loads.
  static QPixmap _load_logo_pixmap();
  void _center_on_screen();

  QFrame* frame = nullptr;
  QLabel* logo_label = nullptr;
  QLabel* title_label = nullptr;
  QLabel* message_label = nullptr;
  QProgressBar* progress = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

// Runs `work` on a thread of its own while this thread's event loop keeps the busy windows painted
// and their animations moving (user input waits until the work is done). What `work` throws is
// thrown here. The work must not touch widgets. `started`, when given, runs on this thread once
// the work has begun (to show the busy window meanwhile); it may pulse the event loop.
void run_while_painting(const std::function<void()>& work, const std::function<void()>& started = {});
