#include "support/screenshot.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

void save_screenshot(QWidget* widget, const QString& file_name) {
  const QString folder = qEnvironmentVariable("RIDODA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(file_name)));
}

}  // namespace testsupport
