/*
 * Checks two settings that hold for the whole process: the language of Qt's standard buttons and
 * the folder named by XDG_RUNTIME_DIR. The button test opens real message boxes and reads them
 * through a handler armed beforehand. The folder test first keeps a given value, then has the
 * folder made. Both put back what they changed, since later tests share the process.
 */
#include "ui/startup/app_environment.h"

#include "core/config.h"
#include "core/scoped_env.h"
#include "support/window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The texts of the buttons of the next message box, which is then closed.
std::shared_ptr<QStringList> buttons_of_next_box() {
  // Shared with the handler, which runs later inside the box's own event loop. The list is empty
  // until the box has been shown and closed.
  auto texts = std::make_shared<QStringList>();
  testsupport::on_next_modal([texts](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    // Qt marks the shortcut letter with an ampersand, as in "&Yes", which would spoil the
    // comparison.
    for (QAbstractButton* button : box->buttons()) *texts << button->text().remove(QLatin1Char('&'));
    box->reject();
  });
  return texts;
}

}  // namespace

TEST(QtTranslation, StandardButtonsFollowTheActiveLanguage) {
  struct Case {
    const char* language;
    QStringList question;
    QStringList information;
  } cases[] = {
      {"TR", {"Evet", "Hayır"}, {"Tamam", "İptal"}},
      {"EN", {"Yes", "No"}, {"OK", "Cancel"}},
      {" tr ", {"Evet", "Hayır"}, {"Tamam", "İptal"}},
  };
  // The " tr " case shows that the code is trimmed and that its case does not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ui::apply_qt_translation(QString::fromUtf8(c.language));
    auto question = buttons_of_next_box();
    QMessageBox::question(nullptr, QStringLiteral("Soru"), QStringLiteral("Emin misiniz?"));
    EXPECT_EQ(*question, c.question);
    auto information = buttons_of_next_box();
    QMessageBox::information(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Tamam mı?"),
                             QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(*information, c.information);
  }
  ui::apply_qt_translation(core::get_active_language_code());
}

TEST(RuntimeFolder, MadePrivateOnlyWhenTheSessionHasNone) {
  const QString folder = ui::runtime_folder_path();
  {
    ScopedEnv given("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    ui::ensure_runtime_folder();
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/elsewhere"));
  }
  // Starts from a fresh folder, so the outcome does not depend on an earlier run.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  // This amounts to mode 0705; the call below must bring the existing folder back to 0700, not
  // just create missing ones.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::ExeOther);  // left open by someone: closed again
  ScopedEnv unset("XDG_RUNTIME_DIR");
  ui::ensure_runtime_folder();
  EXPECT_EQ(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")), folder);
  EXPECT_TRUE(folder.startsWith(core::get_app_data_directory()));
  const QFile::Permissions permissions = QFileInfo(folder).permissions();
  EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                              QFile::WriteOther | QFile::ExeOther));
  // Qt takes it as it is, without falling back to a folder of its own.
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), folder);
}
