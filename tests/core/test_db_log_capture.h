/*
 * Replaces the process-wide Qt message handler and sorts what arrives into lists, under a mutex
 * because any thread may log. Qt takes a plain function as handler, so the object is reached
 * through a static pointer; captures must not overlap, and a handler installed later must be
 * removed first.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

#include <mutex>

namespace dbtest {

// Collects the messages of one logging category while alive.
class LogCapture {
 public:
  explicit LogCapture(const char* category) : category_(category) {
    // Set before the handler is installed, so the first message already finds its object; the
    // destructor undoes both in reverse.
    instance() = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  QStringList warnings() const {
    const std::lock_guard lock(mutex_);
    return warnings_;
  }
  QStringList infos() const {
    const std::lock_guard lock(mutex_);
    return infos_;
  }
  // Every message of every category.
  QStringList all() const {
    const std::lock_guard lock(mutex_);
    return all_;
  }
  // ERROR lines (qCCritical).
  QStringList errors() const {
    const std::lock_guard lock(mutex_);
    return errors_;
  }

 private:
  static LogCapture*& instance() {
    static LogCapture* current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogCapture* self = instance();
    if (self) {
      const std::lock_guard lock(self->mutex_);
      self->all_ << message;
    }
    // Compares the category's text, not its pointer. Messages are not passed on to the previous
    // handler.
    if (self && context.category && self->category_ == context.category) {
      const std::lock_guard lock(self->mutex_);
      if (type == QtWarningMsg) self->warnings_ << message;
      if (type == QtInfoMsg) self->infos_ << message;
      if (type == QtCriticalMsg) self->errors_ << message;
    }
  }
  QByteArray category_;
  QtMessageHandler previous_ = nullptr;
  mutable std::mutex mutex_;
  QStringList warnings_;
  QStringList infos_;
  QStringList all_;
  QStringList errors_;
};

}  // namespace dbtest
