#pragma once

// The two windows that tell the user the program is busy while the GUI thread works: the small
// busy dialog and the start-up splash. Both are passive; their callers show, update and close them.

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QShowEvent;

class LoadingDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LoadingDialog(const QString& message = QStringLiteral("İşlem yapılıyor..."), QWidget* parent = nullptr);

  void set_message(const QString& message);

  QFrame* frame = nullptr;
  QLabel* message_label = nullptr;
  QProgressBar* progress = nullptr;
};

class StartupSplash : public QDialog {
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
// thrown here. The work must not touch widgets.
void run_while_painting(const std::function<void()>& work);
