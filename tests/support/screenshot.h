#pragma once

// Screen tests save what they show, laid out, when RIDODA_SCREENSHOT_DIR names a folder (run under
// a virtual X screen to look at the real rendering); without it nothing is written.

#include <QString>

class QWidget;

namespace testsupport {

void save_screenshot(QWidget* widget, const QString& file_name);

}  // namespace testsupport
