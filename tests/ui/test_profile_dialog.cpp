/*
 * Drives the profile manager dialog against a test database and checks what the user sees as well
 * as which rows are left. The dialog's methods open nested modal windows and return only when
 * those are closed, so each test queues its replies in a ModalScript first, calls the method, then
 * reads what the script recorded. The number of recorded modals is part of the check: it shows
 * that a silent path opened no extra box. Choices leave the dialog through its result and through
 * selected_profile_id and selected_profile_name, which hold one profile or, in boss mode, all
 * listed ones.
 */
#include "ui/startup/profile_dialog.h"

#include "core/auth/auth_repository.h"
#include "core/records/change_capture.h"
#include "core/ids.h"
#include "core/account/profile_sync_service.h"
#include "support/test_database.h"
#include "test_startup_modal.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using startuptest::ModalScript;

namespace {

// Keeps the order on screen, so comparing the result with a list checks sorting as well as
// content.
QStringList rows(const ProfileManagerDialog& dialog) {
  QStringList out;
  for (int i = 0; i < dialog.list_widget->count(); ++i) out << dialog.list_widget->item(i)->text();
  return out;
}

// The caption must match exactly, and null comes back when no button has it. With the tests' empty
// language dictionary a caption can be the bare key, such as "new_profile".
QPushButton* button_with_text(QWidget& parent, const QString& text) {
  for (auto* button : parent.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

// The sql argument is what follows FROM: a table name, optionally with a WHERE clause whose %s
// marks are filled from params. A query that gives no row yields -1, so it can't pass for a real
// count of zero.
qint64 count(core::BaseDBAdapter& db, const QString& sql, const core::Params& params = {}) {
  const auto row = db.fetch_one(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, params);
  return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
}

}  // namespace

// Each test gets its database through db() from the base fixture and builds its own dialog,
// because the profiles must be in place before the dialog fills its list.
class ProfileDialogTest : public testsupport::DatabaseTest {
 protected:
  // Goes through the real service rather than a bare INSERT, and returns the new id as text, the
  // form the dialog stores in its list items.
  QString add(const QString& name) {
    return core::ProfileSyncService(db()).create_local_profile(name).value("id").toString();
  }
  // Language texts as the language files give them; the keys without a default show themselves.
  core::SafeLangDict lang;
};

// Profiles are added as Zeytin, Merkez, Kapalı, Ana, so the expected Ana, Merkez, Zeytin can't
// come from insertion order.
TEST_F(ProfileDialogTest, ListsActiveProfilesByNameWithTheFirstCurrent) {
  add(QStringLiteral("Zeytin"));
  const QString merkez = add(QStringLiteral("Merkez"));
  const QString closed = add(QStringLiteral("Kapalı"));
  db().execute_non_query(QStringLiteral("UPDATE profiles SET is_active = 0 WHERE id = %s"), {closed});
  const QString null_deleted = add(QStringLiteral("Ana"));
  // In SQL, NULL = 0 is not true, so a query that only compared is_deleted with 0 would drop this
  // row. Ana must still be listed: NULL counts as not deleted.
  db().execute_non_query(QStringLiteral("UPDATE profiles SET is_deleted = NULL WHERE id = %s"), {null_deleted});

  ProfileManagerDialog dialog(lang, db());
  EXPECT_EQ(rows(dialog), (QStringList{"Ana", "Merkez", "Zeytin"}));
  EXPECT_EQ(dialog.list_widget->currentRow(), 0);
  // The row's id travels in Qt::UserRole; the visible text is only the name. Row 1 is Merkez once
  // sorted.
  EXPECT_EQ(dialog.list_widget->item(1)->data(Qt::UserRole).toString(), merkez);
  EXPECT_TRUE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
  // This caption has a default text, while the window title below has none and so shows its key.
  EXPECT_EQ(dialog.buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Start Profile"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("profile_management"));

  // An inactive profile is not listed, yet its name stays taken.
  ModalScript modals;
  // The first step fills in the name prompt, the second dismisses the message box that answers it.
  modals.then(ModalScript::type(QStringLiteral("Kapalı"))).then(ModalScript::press());
  dialog.create_new_profile();
  ASSERT_EQ(modals.seen().size(), 2);
  EXPECT_EQ(modals.seen()[1].class_name, QStringLiteral("QMessageBox"));
  EXPECT_EQ(modals.seen()[1].title, QStringLiteral("error"));
  EXPECT_EQ(modals.seen()[1].text, QStringLiteral("Profile already exists."));
  EXPECT_EQ(rows(dialog), (QStringList{"Ana", "Merkez", "Zeytin"}));
}

TEST_F(ProfileDialogTest, EmptyListDisablesStartAndBossViewSaysSo) {
  ProfileManagerDialog dialog(lang, db());
  EXPECT_EQ(dialog.list_widget->count(), 0);
  EXPECT_FALSE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
  ModalScript modals;
  modals.then(ModalScript::press());
  // Boss mode has its own check for an empty list, apart from the disabled Start button.
  dialog.start_boss_mode();
  ASSERT_EQ(modals.seen().size(), 1);
  EXPECT_EQ(modals.seen()[0].title, QStringLiteral("Hata"));
  EXPECT_EQ(modals.seen()[0].text, QStringLiteral("Görüntülenecek şube bulunamadı."));
  // An invalid QVariant means nothing was chosen.
  EXPECT_FALSE(dialog.selected_profile_id.isValid());
}

TEST_F(ProfileDialogTest, TheDeleteButtonShowsItsWholeBoldCaption) {
  ProfileManagerDialog dialog(lang, db());
  // The layout settles the button's width when the dialog is shown; before that, width() would not
  // be the real one.
  dialog.show();
  QPushButton* remove = dialog.findChild<QPushButton*>(QStringLiteral("dangerButton"));
  ASSERT_TRUE(remove);
  // Measures with a bold copy of the font whatever weight the button reports, since bold text is
  // usually wider. The extra 8 pixels demand some room around the caption.
  QFont bold = remove->font();
  bold.setBold(true);
  EXPECT_GT(remove->width(), QFontMetrics(bold).horizontalAdvance(remove->text()) + 8);
}

TEST_F(ProfileDialogTest, CreatingAProfileWritesItsStarterRowsAndMakesItCurrent) {
  add(QStringLiteral("Zeytin"));
  add(QStringLiteral("Ana"));
  ProfileManagerDialog dialog(lang, db());
  ModalScript modals;
  // The blanks around the name must be trimmed: the message, the list and the current row all
  // expect plain "Merkez".
  modals.then(ModalScript::type(QStringLiteral("  Merkez  "))).then(ModalScript::press());
  // Clicks the real button, so its connection to the create action is tested too.
  QTest::mouseClick(button_with_text(dialog, QStringLiteral("new_profile")), Qt::LeftButton);

  ASSERT_EQ(modals.seen().size(), 2);
  EXPECT_EQ(modals.seen()[0].title, QStringLiteral("new_profile"));
  EXPECT_EQ(modals.seen()[0].text, QStringLiteral("enter_profile_name"));
  EXPECT_EQ(modals.seen()[1].title, QStringLiteral("success"));
  EXPECT_EQ(modals.seen()[1].text, QStringLiteral("'Merkez' profili başarıyla oluşturuldu."));
  EXPECT_EQ(rows(dialog), (QStringList{"Ana", "Merkez", "Zeytin"}));
  // Merkez lands between the two older profiles, so neither the first nor the last row would pass
  // here.
  EXPECT_EQ(dialog.list_widget->currentItem()->text(), QStringLiteral("Merkez"));

  const QString id = dialog.list_widget->currentItem()->data(Qt::UserRole).toString();
  // Filtering by the new id keeps the rows of Ana and Zeytin out of these counts.
  EXPECT_EQ(count(db(), QStringLiteral("app_settings WHERE profile_id = %s"), {id}), 4);
  EXPECT_EQ(count(db(), QStringLiteral("users WHERE profile_id = %s AND username = 'admin' AND password_hash = ''"), {id}), 1);
  EXPECT_EQ(count(db(), QStringLiteral("product_definitions WHERE profile_id = %s AND name = 'Has'"), {id}), 1);

  // A name of blanks, or a cancelled prompt, does nothing and shows nothing.
  ModalScript more;
  // One step for each of the two calls below: the first prompt gets blanks, the second is
  // cancelled. Exactly two modals in total means neither call went on to open a message box.
  more.then(ModalScript::type(QStringLiteral("   "))).then(ModalScript::reject_it());
  dialog.create_new_profile();
  dialog.create_new_profile();
  EXPECT_EQ(more.seen().size(), 2);
  // Zeytin, Ana and Merkez.
  EXPECT_EQ(count(db(), QStringLiteral("profiles")), 3);
}

TEST_F(ProfileDialogTest, RefusedNamesShowTurkishTextAndWriteNothing) {
  // A deleted profile still holding its name makes the database refuse the row.
  db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name, is_active, is_deleted) VALUES (%s, %s, 0, 1)"),
                         {core::new_uuid(), QStringLiteral("Eski")});
  // Two ways to fail: 200 characters against a limit of 100, and a name that only the database
  // turns down.
  struct Case {
    QString typed;
    QString message;
  } cases[] = {
      {QString(200, QLatin1Char('x')), QStringLiteral("Profil adı en fazla 100 karakter olabilir.")},
      {QStringLiteral("Eski"), QStringLiteral("Profil oluşturulamadı. Veritabanı işlemi tamamlanamadı.")},
  };
  ProfileManagerDialog dialog(lang, db());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    ModalScript modals;
    modals.then(ModalScript::type(c.typed)).then(ModalScript::press());
    dialog.create_new_profile();
    ASSERT_EQ(modals.seen().size(), 2);
    EXPECT_EQ(modals.seen()[1].title, QStringLiteral("error"));
    EXPECT_EQ(modals.seen()[1].text, c.message);
  }
  // The one profile is Eski itself. No users or settings may remain either, so a refused creation
  // must not leave part of its starter rows behind.
  EXPECT_EQ(count(db(), QStringLiteral("profiles")), 1);
  EXPECT_EQ(count(db(), QStringLiteral("users")), 0);
  EXPECT_EQ(count(db(), QStringLiteral("app_settings")), 0);
}

TEST_F(ProfileDialogTest, DeletingAProfileRemovesItsRowsAfterYes) {
  const QString a = add(QStringLiteral("A"));
  const QString b = add(QStringLiteral("B"));
  // Gives A and B one waiting sync event each. The count of 1 at the end then shows that deleting
  // A clears its own event and no other.
  core::db::queue_row_sync_event(db(), QStringLiteral("persons"), a, QStringLiteral("ADD"), core::new_uuid(), std::nullopt,
                                 core::db::OrderedRow{{QStringLiteral("profile_id"), a}});
  core::db::queue_row_sync_event(db(), QStringLiteral("persons"), b, QStringLiteral("ADD"), core::new_uuid(), std::nullopt,
                                 core::db::OrderedRow{{QStringLiteral("profile_id"), b}});
  ProfileManagerDialog dialog(lang, db());

  // No deletes nothing.
  ModalScript no;
  no.then(ModalScript::press(QMessageBox::No));
  // No row is selected by hand: the dialog opens with its first row, A, as the current one.
  dialog.delete_selected_profile();
  ASSERT_EQ(no.seen().size(), 1);
  EXPECT_EQ(no.seen()[0].title, QStringLiteral("delete_profile"));
  EXPECT_EQ(no.seen()[0].text, QStringLiteral("'A' profilini gerçekten silmek istiyor musunuz?\nBu işlem geri alınamaz."));
  EXPECT_EQ(count(db(), QStringLiteral("profiles")), 2);

  ModalScript yes;
  // Yes answers the question; the second step closes the box that reports success.
  yes.then(ModalScript::press(QMessageBox::Yes)).then(ModalScript::press());
  dialog.delete_selected_profile();
  ASSERT_EQ(yes.seen().size(), 2);
  EXPECT_EQ(yes.seen()[1].title, QStringLiteral("Başarılı"));
  EXPECT_EQ(yes.seen()[1].text, QStringLiteral("'A' silindi. İnternet bağlandığında buluttan da silinecek."));
  EXPECT_EQ(rows(dialog), QStringList{"B"});
  EXPECT_EQ(count(db(), QStringLiteral("profiles WHERE id = %s"), {a}), 0);
  EXPECT_EQ(count(db(), QStringLiteral("users WHERE profile_id = %s"), {a}), 0);
  // This record outlives the profile and keeps its id and name, matching the message that the
  // cloud copy is deleted later.
  EXPECT_EQ(count(db(), QStringLiteral("deleted_profiles WHERE profile_id = %s AND profile_name = 'A'"), {a}), 1);
  EXPECT_EQ(count(db(), QStringLiteral("local_sync_queue")), 1);  // B's event stays
}

TEST_F(ProfileDialogTest, AProfileWithAPasswordIsDeletedOnlyWithIt) {
  const QString a = add(QStringLiteral("A"));
  // The repository is bound to one profile id, so only A gets the password.
  core::auth::AuthRepository(db(), a).set_profile_password(QStringLiteral("gizli"));
  ProfileManagerDialog dialog(lang, db());

  // Cancelling the password prompt is silent; a wrong password says so; neither deletes.
  ModalScript cancelled;
  // The confirmation comes first and the password prompt second; the Yes alone is not enough to
  // delete a locked profile.
  cancelled.then(ModalScript::press(QMessageBox::Yes)).then(ModalScript::reject_it());
  dialog.delete_selected_profile();
  ASSERT_EQ(cancelled.seen().size(), 2);
  EXPECT_EQ(cancelled.seen()[1].class_name, QStringLiteral("QInputDialog"));
  EXPECT_EQ(cancelled.seen()[1].title, QStringLiteral("Profil Şifresi"));

  ModalScript wrong;
  // Three modals this time: confirmation, password prompt and the box that reports the wrong
  // password.
  wrong.then(ModalScript::press(QMessageBox::Yes)).then(ModalScript::type(QStringLiteral("yanlış"))).then(ModalScript::press());
  dialog.delete_selected_profile();
  ASSERT_EQ(wrong.seen().size(), 3);
  EXPECT_EQ(wrong.seen()[2].title, QStringLiteral("Hata"));
  EXPECT_EQ(wrong.seen()[2].text, QStringLiteral("'A' profili için şifre yanlış. Profil silinmedi."));
  EXPECT_EQ(count(db(), QStringLiteral("profiles WHERE id = %s"), {a}), 1);
  // A refused deletion must not leave a deletion record either, or a profile that still exists
  // would be noted as deleted.
  EXPECT_EQ(count(db(), QStringLiteral("deleted_profiles")), 0);
  EXPECT_EQ(rows(dialog), QStringList{"A"});

  ModalScript right;
  right.then(ModalScript::press(QMessageBox::Yes)).then(ModalScript::type(QStringLiteral("gizli"))).then(ModalScript::press());
  dialog.delete_selected_profile();
  ASSERT_EQ(right.seen().size(), 3);
  EXPECT_EQ(right.seen()[2].title, QStringLiteral("Başarılı"));
  EXPECT_EQ(count(db(), QStringLiteral("profiles WHERE id = %s"), {a}), 0);
  EXPECT_TRUE(rows(dialog).isEmpty());
  // The list is not refilled: Start stays enabled and asks for a selection.
  EXPECT_TRUE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
  ModalScript none;
  none.then(ModalScript::press());
  // With no current row, accept() warns instead of closing.
  dialog.accept();
  ASSERT_EQ(none.seen().size(), 1);
  EXPECT_EQ(none.seen()[0].title, QStringLiteral("warning"));
  EXPECT_EQ(none.seen()[0].text, QStringLiteral("select_profile"));
  // Rejected is also the result a QDialog starts with, so this shows that the dialog was never
  // accepted.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ProfileDialogTest, StartAndDoubleClickChooseTheRow) {
  add(QStringLiteral("A"));
  const QString b = add(QStringLiteral("B"));
  ProfileManagerDialog dialog(lang, db());
  dialog.list_widget->setCurrentRow(1);
  // click() works on a dialog that has not been shown, so this half needs no window.
  dialog.buttons->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selected_profile_id, QVariant(b));
  EXPECT_EQ(dialog.selected_profile_name, QVariant(QStringLiteral("B")));

  ProfileManagerDialog second(lang, db());
  // The double click needs real coordinates, so this dialog must be visible and laid out before
  // the row's rectangle is used.
  second.show();
  QListWidgetItem* item = second.list_widget->item(1);
  // The rectangle is in viewport coordinates, which is why the mouse events go to viewport() and
  // not to the list widget itself.
  const QRect rect = second.list_widget->visualItemRect(item);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  // A double click arrives after the press of its first click.
  QTest::mouseClick(second.list_widget->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(second.list_widget->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(second.result(), QDialog::Accepted);
  EXPECT_EQ(second.selected_profile_name, QVariant(QStringLiteral("B")));
}

TEST_F(ProfileDialogTest, BossViewAsksEachLockedBranchAndReturnsAll) {
  const QString a = add(QStringLiteral("A"));
  const QString b = add(QStringLiteral("B"));
  const QString c = add(QStringLiteral("C"));
  // Only B is locked. A and C must never ask, so every run below sees at most one password prompt.
  core::auth::AuthRepository(db(), b).set_profile_password(QStringLiteral("b-pass"));
  ProfileManagerDialog dialog(lang, db());

  ModalScript cancelled;
  cancelled.then(ModalScript::reject_it());
  dialog.start_boss_mode();
  // Cancelling ends boss mode without a further message, unlike a wrong password.
  ASSERT_EQ(cancelled.seen().size(), 1);
  EXPECT_EQ(cancelled.seen()[0].title, QStringLiteral("Patron Güvenlik Onayı"));
  EXPECT_EQ(cancelled.seen()[0].text, QStringLiteral("'B' şubesi kilitli. Lütfen şifresini girin:"));
  EXPECT_FALSE(dialog.selected_profile_id.isValid());

  ModalScript wrong;
  // Accepting the prompt with nothing typed counts as a wrong password, not as a cancel.
  wrong.then(ModalScript::type(QString())).then(ModalScript::press());
  dialog.start_boss_mode();
  ASSERT_EQ(wrong.seen().size(), 2);
  EXPECT_EQ(wrong.seen()[1].text, QStringLiteral("'B' şubesi için şifre yanlış. Patron moduna girilemiyor."));
  EXPECT_FALSE(dialog.selected_profile_id.isValid());

  ModalScript right;
  right.then(ModalScript::type(QStringLiteral("b-pass")));
  dialog.start_boss_mode();
  EXPECT_EQ(right.seen().size(), 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // In boss mode the id is a list and the name a map from id to name, where a normal start gives a
  // single value for both. Code that reads the choice has to handle both shapes.
  EXPECT_EQ(dialog.selected_profile_id.toStringList(), (QStringList{a, b, c}));
  EXPECT_EQ(dialog.selected_profile_name.toMap(), (QVariantMap{{a, "A"}, {b, "B"}, {c, "C"}}));
}
