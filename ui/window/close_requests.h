#pragma once

// One press of the close button or Alt+F4 is one question, however busy the window is when it
// comes. A close that arrives while the window is in work the question must not interrupt (its
// start-up, a busy overlay, a box that work has put up) is kept, and asked once the event loop is
// idle again with no such work left. A close Qt itself would drop because a modal window covers
// its target (the window or its busy overlay) is caught on its way from the window system and
// reaches the window the same way.

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

class CloseRequests : public QObject {
  Q_OBJECT

 public:
  // `window` is closed again (`QWidget::close`) to ask a kept close; `busy` tells whether it is in
  // work a question must wait for. A child of `window`.
  CloseRequests(QWidget& window, std::function<bool()> busy);
  ~CloseRequests() override;
  CloseRequests(const CloseRequests&) = delete;
  CloseRequests& operator=(const CloseRequests&) = delete;

  // For the window's close handler: asks through `ask` and gives its answer when the window is
  // free. Otherwise gives false, keeping the close for later; a close while the question is open
  // is answered by that question.
  bool confirm(const std::function<bool()>& ask);
  bool pending() const { return pending_; }

 private:
  void keep();
  void on_idle();
  void ask_kept();

  QWidget& window_;
  std::function<bool()> busy_;
  bool pending_ = false;
  bool asking_ = false;
  QMetaObject::Connection idle_watch_;
  QTimer ask_turn_;
};
