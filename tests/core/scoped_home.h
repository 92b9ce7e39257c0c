#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// Points HOME at a fresh empty folder for one test and puts the old value back afterwards, so
// configuration tests see a machine with nothing on it.
class ScopedHome {
 public:
  ScopedHome() : old_(qgetenv("HOME")) { qputenv("HOME", dir_.path().toUtf8()); }
  ~ScopedHome() { qputenv("HOME", old_); }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;
  QString path() const { return dir_.path(); }

 private:
  QByteArray old_;
  QTemporaryDir dir_;
};
