#pragma once

// The locale a program started on a desktop set to `name` takes, for a scope: every category of
// the C library and Qt's default locale (which follows the desktop, not the C library). The
// process's own settings come back after.

#include "support/scoped_locale.h"

#include <QLocale>
#include <QString>

namespace testsupport {

class ScopedDesktopLocale {
 public:
  explicit ScopedDesktopLocale(const char* name) : c_library_(name), saved_(QLocale()) {
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
  }
  ~ScopedDesktopLocale() { QLocale::setDefault(saved_); }
  ScopedDesktopLocale(const ScopedDesktopLocale&) = delete;
  ScopedDesktopLocale& operator=(const ScopedDesktopLocale&) = delete;
  // Whether the C library has the locale; Qt has every one.
  bool taken() const { return c_library_.taken(); }

 private:
  ScopedLocale c_library_;
  QLocale saved_;
};

}  // namespace testsupport
