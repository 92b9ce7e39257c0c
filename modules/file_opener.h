#pragma once

// The file opener: shows a finished file in the application the system associates with its type.
// The program asks xdg-open and waits briefly for its answer, so a file no program opens is told;
// tests install a recording opener so that no viewer starts.

#include <QString>

class QWidget;

namespace file_opener {

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // True when a program took the file (or is still busy opening it after a few seconds). Never
  // raises.
  virtual bool open(const QString& path) = 0;
};

// The installed opener, else the desktop's default application.
FileOpener& active();
// Makes `opener` (not owned; nullptr for the desktop default) the active one and gives back the
// previous one.
FileOpener* install(FileOpener* opener);

// Opens a file the program has just saved. When no program takes it, a warning says that the
// file was saved and where ("<saved_what> kaydedildi: <path>. Açacak bir program bulunamadı.");
// false then.
bool open_saved(QWidget* parent, const QString& path, const QString& saved_what);

}  // namespace file_opener
