#pragma once

// A file opener that only records the paths it is asked to open. Installed for its lifetime.

#include "modules/file_opener.h"

#include <QStringList>

namespace testsupport {

class RecordingOpener : public file_opener::FileOpener {
 public:
  RecordingOpener() : previous_(file_opener::install(this)) {}
  ~RecordingOpener() override { file_opener::install(previous_); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  bool open(const QString& path) override {
    opened.append(path);
    return result;
  }

  QStringList opened;
  bool result = true;

 private:
  file_opener::FileOpener* previous_;
};

}  // namespace testsupport
