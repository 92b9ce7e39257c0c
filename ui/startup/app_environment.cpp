/*
 * Gives Qt a private runtime folder and switches Qt's Turkish texts on and off. The folder must be
 * set before the application object exists, while the translation does nothing until there is one.
 */
#include "ui/startup/app_environment.h"

#include "core/config.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace ui {

QString runtime_folder_path() { return QDir(core::get_app_data_directory()).filePath(QStringLiteral("runtime")); }

void ensure_runtime_folder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const QString path = runtime_folder_path();
  if (!QDir().mkpath(path)) return;
  // Qt accepts a runtime folder only when no one else may enter it.
  if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
}

// May be called again at each language change: the translator is loaded once, then only installed
// or removed.
void apply_qt_translation(const QString& language_code) {
  static QPointer<QTranslator> turkish;
  static bool installed = false;
  if (!QCoreApplication::instance()) return;
  // The translator is a child of the application and dies with it; the flag must then not claim it
  // is still installed.
  if (!turkish) installed = false;
  const bool wanted = language_code.trimmed().compare(QLatin1String("TR"), Qt::CaseInsensitive) == 0;
  if (!wanted) {
    if (turkish && installed) QCoreApplication::removeTranslator(turkish);
    installed = false;
    return;
  }
  if (installed) return;
  if (!turkish) {
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      qCWarning(lc_config).noquote() << "Qt'nin Türkçe çeviri dosyası (qtbase_tr.qm) bulunamadı.";
      // Nothing is remembered after a failed load, so the next call tries again.
      delete loaded;
      return;
    }
    turkish = loaded;
  }
  installed = QCoreApplication::installTranslator(turkish);
}

}  // namespace ui
