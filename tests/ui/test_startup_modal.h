#pragma once

// Helpers of the start-up and profile dialog tests: a closer that answers each modal window as it
// appears, in order, and a capture of the configuration logger's lines.

#include "support/config_log.h"

#include <QApplication>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <mutex>

namespace startuptest {

struct SeenModal {
  QString class_name;
  QString title;
  QString text;  // a message box's text, or an input dialog's label
};

// Answers modal windows one after another: the n-th modal that appears gets the n-th action.
// Without a scripted action left, a modal is rejected so no test can hang on it.
class ModalScript {
 public:
  using Action = std::function<void(QWidget*)>;

  // The newest script answers; an older one in the same test waits until it is gone.
  ModalScript() : previous_(current()) {
    current() = this;
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  ~ModalScript() { current() = previous_; }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  ModalScript& then(Action action) {
    actions_.push_back(std::move(action));
    return *this;
  }
  // Message boxes: presses the given standard button (or the default/escape one).
  static Action press(QMessageBox::StandardButton which = QMessageBox::NoButton) {
    return [which](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) {
        reject(w);
        return;
      }
      QAbstractButton* button = which == QMessageBox::NoButton ? nullptr : box->button(which);
      if (!button) button = box->defaultButton() ? box->defaultButton() : box->escapeButton();
      if (button)
        button->click();
      else
        box->done(0);
    };
  }
  static Action type(const QString& text) {
    return [text](QWidget* w) {
      if (auto* input = qobject_cast<QInputDialog*>(w)) {
        input->setTextValue(text);
        input->accept();
      } else {
        reject(w);
      }
    };
  }
  static Action reject_it() { return [](QWidget* w) { reject(w); }; }
  static Action accept_it() {
    return [](QWidget* w) {
      if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->accept();
    };
  }

  const QList<SeenModal>& seen() const { return seen_; }
  QStringList titles() const {
    QStringList out;
    for (const auto& s : seen_) out << s.title;
    return out;
  }

 private:
  static void reject(QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
    else
      w->close();
  }
  static ModalScript*& current() {
    static ModalScript* script = nullptr;
    return script;
  }
  void poll() {
    if (current() != this) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Pointers, not addresses: a new dialog may be built where a handled one was.
    for (const auto& done : handled_)
      if (done == modal) return;
    handled_.append(modal);
    SeenModal seen{QString::fromUtf8(modal->metaObject()->className()), modal->windowTitle(), QString()};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) seen.text = box->text();
    if (auto* input = qobject_cast<QInputDialog*>(modal)) seen.text = input->labelText();
    seen_.append(seen);
    Action action = actions_.empty() ? reject_it() : actions_.front();
    if (!actions_.empty()) actions_.pop_front();
    action(modal);
  }

  ModalScript* previous_ = nullptr;
  QTimer timer_;
  std::deque<Action> actions_;
  QList<QPointer<QWidget>> handled_;
  QList<SeenModal> seen_;
};

using testsupport::ConfigLog;

}  // namespace startuptest
