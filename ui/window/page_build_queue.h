#pragma once

// Builds the window's pages a few at a time between turns of the event loop, so a window that is
// just opening paints and answers while they are made. Steps run in the order they were added,
// except that the steps of a category the user has turned to go first.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

class PageBuildQueue : public QObject {
  Q_OBJECT

 public:
  using Step = std::function<void()>;

  explicit PageBuildQueue(QObject* parent = nullptr);

  // `category` is the container the step fills; a step whose container is gone is dropped.
  void add(QObject* category, Step step);
  // Builds from the event loop from now on; `finished` follows the last step.
  void start();
  // The steps of `category` run next.
  void put_first(const QObject* category);
  // Builds what is left at once (a caller that needs every page now).
  void finish();
  bool done() const { return steps_.empty(); }
  // Until the end is announced, new steps join the queue.
  bool taking_steps() const { return !announced_; }

 signals:
  void finished();

 private:
  struct Entry {
    QPointer<QObject> category;
    Step step;
  };
  void run_slice();
  void run_one();
  void end_if_done();

  std::deque<Entry> steps_;
  QTimer turn_;
  bool started_ = false;
  bool announced_ = false;
};
