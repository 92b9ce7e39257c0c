#include "support/screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

void save_screenshot(QWidget* widget, const QString& file_name) {
  // What was changed last is laid out and painted first, however slowly the loop turns.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(file_name)));
}

}  // namespace testsupport
