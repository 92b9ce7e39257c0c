#pragma once

// Drives the real dialogs an action opens one after the other: each step waits for a modal
// widget of its type and acts on it. Steps still waiting when the driver goes are dropped, so a
// later test never sees them.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace batchtest {

class ModalDriver {
 public:
  ModalDriver() = default;
  ~ModalDriver() { *alive_ = false; }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // Acts on the next modal widget that is a T; counts it in `handled`.
  template <class T>
  void expect(std::function<void(T*)> act) {
    auto alive = alive_;
    auto handled = handled_;
    auto poll = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> weak = poll;
    *poll = [alive, handled, act, weak](int left) {
      if (!*alive) return;
      if (auto* modal = dynamic_cast<T*>(QApplication::activeModalWidget())) {
        ++*handled;
        act(modal);
        return;
      }
      if (left <= 0) return;
      if (auto again = weak.lock()) QTimer::singleShot(20, [again, left] { (*again)(left - 1); });
    };
    polls_.push_back(poll);
    QTimer::singleShot(0, [poll] { (*poll)(500); });
  }
  int handled() const { return *handled_; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<int> handled_ = std::make_shared<int>(0);
  std::vector<std::shared_ptr<std::function<void(int)>>> polls_;
};

}  // namespace batchtest
