/*
 * Drives the profile manager dialog against a test database and checks creating, deleting and
 * choosing a profile. The calls open modal boxes before they return, so each test queues its
 * answers in a ModalScript first, then calls the dialog, then reads back what the boxes showed.
 * Outcomes are compared on two sides: the dialog's own list and fields, and the profiles stored in
 * the database. Expected texts mix English and Turkish and are matched exactly.
 */
#include "ui/profiles/profile_manager_dialog.h"

#include "core/account/profile_sync_service.h"
#include "core/auth/auth_repository.h"
#include "support/test_database.h"
#include "../test_startup_modal.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using startuptest::ModalScript;

namespace {

// Keeps display order, so comparing the result checks sorting as well as content.
QStringList rows(const dialogs::ProfileManagerDialog& dialog) {
  QStringList out;
  for (int i = 0; i < dialog.list_widget->count(); ++i) out << dialog.list_widget->item(i)->text();
  return out;
}

}  // namespace

class DialogsProfileManagerTest : public testsupport::DatabaseTest {
 protected:
  QString add(const QString& name) {
    return core::ProfileSyncService(db()).create_local_profile(name).value("id").toString();
  }
  // Asks the database through a new service, so the answer does not depend on what the dialog's
  // list shows.
  bool present(const QString& id) { return core::ProfileSyncService(db()).has_local_profile(id); }
  // The English defaults stand where the language file has no text.
  core::SafeLangDict lang;
};

TEST_F(DialogsProfileManagerTest, CreateFindsTheTrimmedNameAndMakesItCurrent) {
  dialogs::ProfileManagerDialog dialog(lang, db());
  EXPECT_EQ(dialog.windowTitle(), "Profile Management");
  EXPECT_EQ(dialog.list_widget->count(), 0);
  QPushButton* ok = dialog.buttons->button(QDialogButtonBox::Ok);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(ok->isDefault());

  // Added behind the open dialog, whose list was counted as empty above. Its row can appear later
  // only if creating a profile reloads the list.
  add("Zeytin");
  ModalScript modals;
  modals.then(ModalScript::type("  Ana Şube  ")).then(ModalScript::press());
  dialog.create_new_profile();
  // ASSERT rather than EXPECT: with fewer boxes, the indexing below would run past the end.
  ASSERT_EQ(modals.seen().size(), 2);
  EXPECT_EQ(modals.seen()[0].title, "New Profile");
  EXPECT_EQ(modals.seen()[0].text, "Profile name:");
  EXPECT_EQ(modals.seen()[1].title, "Success");
  EXPECT_EQ(modals.seen()[1].text, "'Ana Şube' profili oluşturuldu.");
  // "Ana Şube" was created second but is expected first, so insertion order would fail here.
  EXPECT_EQ(rows(dialog), (QStringList{"Ana Şube", "Zeytin"}));
  EXPECT_EQ(dialog.list_widget->currentItem()->text(), "Ana Şube");
  EXPECT_TRUE(ok->isEnabled());

  // A new script starts its own record, so the duplicate attempt is counted from zero: the name
  // prompt, then the error.
  ModalScript again;
  again.then(ModalScript::type("Zeytin")).then(ModalScript::press());
  dialog.create_new_profile();
  ASSERT_EQ(again.seen().size(), 2);
  EXPECT_EQ(again.seen()[1].title, "Error");
  EXPECT_EQ(again.seen()[1].text, "Profile already exists.");
}

TEST_F(DialogsProfileManagerTest, DeleteAsksThePasswordOfAProfileThatHasOne) {
  const QString open = add("Açık");
  const QString locked = add("Kilitli");
  core::auth::AuthRepository(db(), locked).set_profile_password("gizli");
  // No row is selected by the test before the first deletion, so it relies on the dialog opening
  // with "Açık" current.
  dialogs::ProfileManagerDialog dialog(lang, db());

  // "No" leaves the profile alone.
  ModalScript no;
  no.then(ModalScript::press(QMessageBox::No));
  dialog.delete_selected_profile();
  ASSERT_EQ(no.seen().size(), 1);
  EXPECT_EQ(no.seen()[0].title, "Delete Profile");
  EXPECT_EQ(no.seen()[0].text, "Delete profile 'Açık'?");
  EXPECT_TRUE(present(open));

  // Without a password: straight through.
  ModalScript yes;
  yes.then(ModalScript::press(QMessageBox::Yes)).then(ModalScript::press());
  dialog.delete_selected_profile();
  ASSERT_EQ(yes.seen().size(), 2);
  EXPECT_EQ(yes.seen()[1].text, "'Açık' silindi.");
  EXPECT_FALSE(present(open));
  EXPECT_EQ(rows(dialog), QStringList{"Kilitli"});

  // With one: a wrong password deletes nothing, the right one deletes.
  dialog.list_widget->setCurrentRow(0);
  ModalScript wrong;
  // Three answers for three boxes: the confirmation, the password prompt and the closing message.
  wrong.then(ModalScript::press(QMessageBox::Yes)).then(ModalScript::type("yanlış")).then(ModalScript::press());
  dialog.delete_selected_profile();
  ASSERT_EQ(wrong.seen().size(), 3);
  EXPECT_EQ(wrong.seen()[1].title, "Profil Şifresi");
  EXPECT_EQ(wrong.seen()[2].text, "'Kilitli' profili için şifre yanlış. Profil silinmedi.");
  EXPECT_TRUE(present(locked));

  // The row is not selected again, so the refused deletion must have left "Kilitli" current.
  ModalScript right;
  right.then(ModalScript::press(QMessageBox::Yes)).then(ModalScript::type("gizli")).then(ModalScript::press());
  dialog.delete_selected_profile();
  ASSERT_EQ(right.seen().size(), 3);
  EXPECT_EQ(right.seen()[2].text, "'Kilitli' silindi.");
  EXPECT_FALSE(present(locked));
  EXPECT_EQ(dialog.list_widget->count(), 0);
  // The list emptied by deletions keeps OK as it was.
  EXPECT_TRUE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
}

TEST_F(DialogsProfileManagerTest, OkWithoutASelectionWarnsAndWithOneHandsItBack) {
  const QString id = add("Merkez");
  dialogs::ProfileManagerDialog dialog(lang, db());
  // Clears the current row explicitly, since the list holds one profile that could already be
  // selected.
  dialog.list_widget->setCurrentItem(nullptr);
  ModalScript none;
  none.then(ModalScript::press());
  // Without showing the dialog first, the visibility check after the warning could not tell that
  // it stayed open.
  dialog.show();
  QTest::mouseClick(dialog.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_EQ(none.seen().size(), 1);
  EXPECT_EQ(none.seen()[0].title, "Warning");
  EXPECT_EQ(none.seen()[0].text, "Select a profile.");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.selected_profile_id.isValid());

  dialog.list_widget->setCurrentRow(0);
  // Return goes to the list, not to the button, which covers accepting by keyboard. The dialog was
  // opened with show(), so the outcome is read from result().
  QTest::keyClick(dialog.list_widget, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selected_profile_id.toString(), id);
  EXPECT_EQ(dialog.selected_profile_name.toString(), "Merkez");
}
