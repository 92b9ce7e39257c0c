/*
 * Puts `watch` in front of Qt's message handler; it runs the step kept in this file's variables,
 * then passes the line to the earlier handler.
 */
#include "support/log_watch.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <utility>

namespace testsupport {
namespace {

QtMessageHandler handed_on = nullptr;
QString watched_text;
std::function<void()> watched_step;

void watch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The step and its text are only touched on the GUI thread.
  if (QThread::currentThread() == QCoreApplication::instance()->thread() && watched_step &&
      message.contains(watched_text))
    watched_step();
  if (handed_on) handed_on(type, context, message);
}

}  // namespace

LogWatch::LogWatch(QString text, std::function<void()> on_line) {
  watched_text = std::move(text);
  watched_step = std::move(on_line);
  // Installed last, once the text and step that `watch` reads are set.
  handed_on = qInstallMessageHandler(&watch);
}

LogWatch::~LogWatch() {
  // The earlier handler goes back before the variables it stood behind are emptied.
  qInstallMessageHandler(handed_on);
  handed_on = nullptr;
  watched_step = nullptr;
  watched_text.clear();
}

}  // namespace testsupport
