#pragma once

// The lines written through the configuration logger ("core.config") while one of these is alive,
// passed on to the handler before it.

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

namespace testsupport {

class ConfigLog {
 public:
  struct Line {
    QtMsgType type;
    QString message;
  };
  ConfigLog() {
    instance() = this;
    previous_ = qInstallMessageHandler(&ConfigLog::handle);
  }
  ~ConfigLog() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  QList<Line> lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  QStringList messages() const {
    QStringList out;
    for (const auto& l : lines()) out << l.message;
    return out;
  }
  int count(const QString& message) const { return messages().count(message); }
  bool any_starts_with(const QString& prefix, QtMsgType type) const {
    for (const auto& l : lines())
      if (l.type == type && l.message.startsWith(prefix)) return true;
    return false;
  }

 private:
  static ConfigLog*& instance() {
    static ConfigLog* current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    ConfigLog* self = instance();
    if (self && context.category && qstrcmp(context.category, "core.config") == 0) {
      const std::lock_guard lock(self->mutex_);
      self->lines_.append({type, message});
    }
    if (self && self->previous_) self->previous_(type, context, message);
  }
  QtMessageHandler previous_ = nullptr;
  mutable std::mutex mutex_;
  QList<Line> lines_;
};

}  // namespace testsupport
