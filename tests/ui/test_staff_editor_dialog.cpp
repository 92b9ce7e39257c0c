/*
 * Checks the staff editor in two layers. The plain tests build the dialog through make() from
 * fixed in-memory lists, set or read its public widgets and compare what get_data() returns, with
 * no database involved. The StaffEditorDb fixture feeds the same dialog from real depot and
 * account managers, turns its result into the map that AuthRepository stores, and reads the effect
 * back from the repository and from local_sync_queue. That queue has to be emptied before each
 * step under test, because briefs() reports everything it holds.
 */
#include "ui/startup/staff_editor_dialog.h"

#include "core/auth/auth_repository.h"
#include "core/records/data_manager.h"
#include "core/ids.h"
#include "modules/cash/account_managers.h"
#include "modules/stock/depot_manager.h"
#include "support/test_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

using Dialog = EmployeeEditorDialog;

namespace {

// The lambda keeps its own copy of the list, so the source still works after the argument, here
// usually a temporary, is gone. An empty list plays a manager that has no records.
Dialog::RecordSource listing(const QVariantList& items) {
  return [items] { return items; };
}

QVariantMap rec(const char* id, const char* name) { return QVariantMap{{"id", id}, {"name", name}}; }

// Compares the code stored under Qt::UserRole, not the visible text, so it finds an item whatever
// language its label is in. It looks exactly one level below the categories. A code the tree
// doesn't show gives null, so a caller that dereferences the result at once relies on that code
// being there.
QTreeWidgetItem* code_item(QTreeWidget* tree, const QString& code) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
      if (tree->topLevelItem(i)->child(j)->data(0, Qt::UserRole).toString() == code) return tree->topLevelItem(i)->child(j);
  return nullptr;
}

// The index is the category's place in the tree, from 0 to 5. Tests depend on this order: 0 is
// cat_shopping, 1 cat_finance, 3 cat_crm and 5 cat_tools. An index past the end gives null.
QTreeWidgetItem* category_item(QTreeWidget* tree, int index) { return tree->topLevelItem(index); }

// Supplies two depots, one cash account and no card accounts. Tests address depot_checks by
// position, so d1 has to stay first and d2 second. With the default empty employee map the dialog
// behaves as for a new member of staff; a filled map puts it into editing.
std::unique_ptr<Dialog> make(const QVariantMap& employee = {}, const core::SafeLangDict& lang = {}) {
  return std::make_unique<Dialog>(lang, listing({rec("d1", "Merkez"), rec("d2", "Vitrin")}),
                                  listing({rec("c1", "Ana Kasa")}), listing({}), employee);
}

}  // namespace

TEST(StaffEditor, NewStaffStartsEmpty) {
  auto d = make();
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Staff Management"));
  EXPECT_TRUE(d->name_edit->text().isEmpty());
  EXPECT_EQ(d->pass_edit->placeholderText(), QStringLiteral("Password"));
  EXPECT_EQ(d->pass_edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(d->tree->topLevelItemCount(), 6);
  EXPECT_EQ(d->tree->headerItem()->text(0), QStringLiteral("Tabs"));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(category_item(d->tree, i)->checkState(0), Qt::Unchecked);
  // This has to stop the test on a mismatch, since the next lines index into the list and would
  // read past its end if it were shorter.
  ASSERT_EQ(d->depot_checks.size(), 2);
  EXPECT_EQ(d->depot_checks[0].first, QStringLiteral("d1"));
  EXPECT_EQ(d->depot_checks[1].second->text(), QStringLiteral("Vitrin"));
  EXPECT_TRUE(d->card_checks.isEmpty());  // a manager that lists nothing: an empty group

  const core::db::OrderedRow data = d->get_data();
  // List equality includes order, so this fixes the sequence of the keys as well as their names.
  EXPECT_EQ(data.keys(), (QStringList{"name", "password", "permissions", "allowed_depots", "allowed_cash_accounts",
                                      "allowed_card_accounts"}));
  EXPECT_EQ(data.value("name").toString(), QString());
  EXPECT_EQ(data.value("password").toString(), QString());
  // Nothing is ticked, yet "dashboard" is in the result: get_data() adds it on its own, and the
  // tree offers no item for it.
  EXPECT_EQ(data.value("permissions").toStringList(), QStringList{"dashboard"});
  EXPECT_TRUE(data.value("allowed_depots").toStringList().isEmpty());
  EXPECT_TRUE(data.value("allowed_cash_accounts").toStringList().isEmpty());
  EXPECT_TRUE(data.value("allowed_card_accounts").toStringList().isEmpty());
}

TEST(StaffEditor, EditingShowsStoredCodesAndDropsUnknownOnes) {
  // The name comes in under "full_name", as a user row holds it, but get_data() gives it back
  // under "name". The depots are passed as a QStringList and the cash accounts as a QVariantList,
  // so the dialog has to accept both list types.
  auto d = make(QVariantMap{{"full_name", "Ayşe"},
                            {"permissions", QStringList{"perm_agenda", "dashboard", "perm_reports", "perm_legacy"}},
                            {"allowed_depots", QStringList{"d2", "ghost"}},
                            {"allowed_cash_accounts", QVariantList{"c1"}}});
  EXPECT_EQ(d->name_edit->text(), QStringLiteral("Ayşe"));
  // The password field stays blank when editing, and its placeholder changes. An empty field
  // therefore means that nothing new was typed, which the database test below relies on to keep
  // the old hash.
  EXPECT_TRUE(d->pass_edit->text().isEmpty());
  EXPECT_EQ(d->pass_edit->placeholderText(), QStringLiteral("Type to change"));
  EXPECT_EQ(code_item(d->tree, "perm_reports")->checkState(0), Qt::Checked);
  EXPECT_EQ(code_item(d->tree, "perm_agenda")->checkState(0), Qt::Checked);
  EXPECT_EQ(code_item(d->tree, "perm_search")->checkState(0), Qt::Unchecked);
  EXPECT_EQ(code_item(d->tree, "dashboard"), nullptr);
  // The other five categories are unticked, so both ticked codes sit under this one. Its state is
  // partial because at least one of its codes is not ticked.
  EXPECT_EQ(category_item(d->tree, 5)->checkState(0), Qt::PartiallyChecked);  // cat_tools
  for (int i = 0; i < 5; ++i) EXPECT_EQ(category_item(d->tree, i)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(d->depot_checks[0].second->isChecked());
  EXPECT_TRUE(d->depot_checks[1].second->isChecked());

  const core::db::OrderedRow data = d->get_data();
  // Tree order, not stored order; one "dashboard", last; the unknown code and id gone.
  EXPECT_EQ(data.value("permissions").toStringList(), (QStringList{"perm_reports", "perm_agenda", "dashboard"}));
  // "ghost" matches no listed depot, so no checkbox stands for it and it can't come back in the
  // result.
  EXPECT_EQ(data.value("allowed_depots").toStringList(), QStringList{"d2"});
  EXPECT_EQ(data.value("allowed_cash_accounts").toStringList(), QStringList{"c1"});
}

// Ticks travel both ways in the tree: setting a category sets its codes, and setting a single code
// changes the state of its category.
TEST(StaffEditor, CategoryTicksItsCodes) {
  auto d = make();
  QTreeWidgetItem* crm = category_item(d->tree, 3);
  // With no language table a category shows its own key, so the text proves that index 3 really is
  // the category the test means.
  ASSERT_EQ(crm->text(0), QStringLiteral("cat_crm"));
  crm->setCheckState(0, Qt::Checked);
  EXPECT_EQ(code_item(d->tree, "perm_accounts")->checkState(0), Qt::Checked);
  EXPECT_EQ(code_item(d->tree, "perm_contacts")->checkState(0), Qt::Checked);
  // This code is ticked last but comes first in the result, because it belongs to category 1 and
  // get_data() walks the tree from the top. Ticking it alone leaves its category partial.
  code_item(d->tree, "perm_add_income")->setCheckState(0, Qt::Checked);
  EXPECT_EQ(category_item(d->tree, 1)->checkState(0), Qt::PartiallyChecked);
  EXPECT_EQ(d->get_data().value("permissions").toStringList(),
            (QStringList{"perm_add_income", "perm_accounts", "perm_contacts", "dashboard"}));
  // Clearing the category takes away just its own two codes. perm_add_income lies under another
  // category and survives.
  crm->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(d->get_data().value("permissions").toStringList(), (QStringList{"perm_add_income", "dashboard"}));
}

// Covers what is shown with and without a table entry. An entry wins; a category without one shows
// its bare key, such as cat_finance; a code without one shows a built-in Turkish label, such as
// "Gelir Ekle" for perm_add_income.
TEST(StaffEditor, TextsFromLanguageTableWithFallbacks) {
  core::SafeLangDict tr;
  tr.insert("cat_shopping", QStringLiteral("Alışveriş"));
  tr.insert("perm_product_sale", QStringLiteral("Altın Satışı"));
  tr.insert("emp_management_title", QStringLiteral("Personel Yönetimi"));
  auto d = make({}, tr);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Personel Yönetimi"));
  EXPECT_EQ(category_item(d->tree, 0)->text(0), QStringLiteral("Alışveriş"));
  EXPECT_EQ(category_item(d->tree, 1)->text(0), QStringLiteral("cat_finance"));
  EXPECT_EQ(code_item(d->tree, "perm_product_sale")->text(0), QStringLiteral("Altın Satışı"));
  EXPECT_EQ(code_item(d->tree, "perm_add_income")->text(0), QStringLiteral("Gelir Ekle"));
}

// Outer spaces are cut from the name, while those inside it stay. The password is passed on
// untouched, since a space may be part of it: " p w " keeps all three.
TEST(StaffEditor, NameTrimmedPasswordAsTyped) {
  auto d = make();
  d->name_edit->setText(QStringLiteral("  Ali Veli  "));
  d->pass_edit->setText(QStringLiteral(" p w "));
  EXPECT_EQ(d->get_data().value("name").toString(), QStringLiteral("Ali Veli"));
  EXPECT_EQ(d->get_data().value("password").toString(), QStringLiteral(" p w "));
}

TEST(StaffEditor, PlainTextItemsServeAsIdAndLabel) {
  // Built directly because make() supplies maps with an id and a name. Here the source yields a
  // bare string, which has to serve as both.
  Dialog d(core::SafeLangDict(), listing({QStringLiteral("Merkez")}), listing({}), listing({}));
  ASSERT_EQ(d.depot_checks.size(), 1);
  EXPECT_EQ(d.depot_checks[0].first, QStringLiteral("Merkez"));
  EXPECT_EQ(d.depot_checks[0].second->text(), QStringLiteral("Merkez"));
}

TEST(StaffEditor, CancelReturnsRejected) {
  auto d = make();
  // exec() blocks, so the cancel has to be queued beforehand. The zero timer fires inside the
  // dialog's own event loop, when the dialog is the active modal widget.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  // A fallback that keeps the test from hanging if the first timer finds no dialog. The dialog is
  // the timer's context object, so nothing fires once it has been destroyed.
  QTimer::singleShot(3000, d.get(), &QDialog::reject);
  EXPECT_EQ(d->exec(), QDialog::Rejected);
}

TEST(StaffEditor, ListingErrorsReachTheCaller) {
  // The return type has to be written out: a lambda that only throws would be deduced as returning
  // void and wouldn't fit a record source. The dialog is never shown here, so the error must come
  // out of the constructor itself.
  auto failing = []() -> QVariantList { throw core::DatabaseError(QStringLiteral("kapali")); };
  EXPECT_THROW(Dialog(core::SafeLangDict(), listing({}), failing, listing({})), core::DatabaseError);
}

namespace {

// Sets up one profile with a named depot, a cash account and a card account, plus the repository
// for its users. The ids of the three records are kept because the dialog's checkboxes are found
// by them.
class StaffEditorDb : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as everything after it works through db().
    DatabaseTest::SetUp();
    pid = core::new_uuid();
    db().execute_non_query(QStringLiteral("INSERT INTO profiles (id, name) VALUES (%s, 'Merkez')"), {pid});
    // The manager is given the profile by name, so the name has to match the row inserted just
    // above.
    dm = std::make_unique<core::db::DataManager>(db(), QStringLiteral("Merkez"));
    depots = std::make_unique<stock::DepotManager>(*dm);
    cash_accounts = std::make_unique<cash::CashAccountManager>(*dm);
    card_accounts = std::make_unique<cash::CardAccountManager>(*dm);
    core::db::Depot vitrin;
    vitrin.name = QStringLiteral("Vitrin");
    depots->add_item(vitrin);
    vitrin_id = vitrin.id;
    core::db::CashAccount kasa;
    kasa.name = QStringLiteral("Ana Kasa");
    cash_accounts->add_item(kasa);
    kasa_id = kasa.id;
    core::db::CardAccount kart;
    kart.name = QStringLiteral("Banka");
    card_accounts->add_item(kart);
    kart_id = kart.id;
    repo = std::make_unique<core::auth::AuthRepository>(db(), pid);
    repo->set_profile_password("kilit");
    // Drops whatever the set-up above queued, so that briefs() starts from nothing.
    db().execute_non_query(QStringLiteral("DELETE FROM local_sync_queue"));
  }
  // Shortens each queued change to a line such as "ADD user_permissions dashboard", in queue
  // order, so a test can compare a whole series at once. The permission code or scope type is
  // appended when the payload has one.
  std::vector<std::string> briefs() {
    std::vector<std::string> out;
    for (const core::Row& r : db().fetch_all(
             QStringLiteral("SELECT action_type, table_name, payload_json FROM local_sync_queue ORDER BY id"))) {
      const auto payload = nlohmann::ordered_json::parse(r.value("payload_json").toString().toStdString());
      std::string line = (r.value("action_type").toString() + " " + r.value("table_name").toString()).toStdString();
      // The code can be in the state after the change or in the one before it, so both are tried.
      // The is_object() test skips a side that holds no record.
      if (payload["after"].is_object() && payload["after"].contains("permission_code"))
        line += " " + payload["after"]["permission_code"].get<std::string>();
      if (payload["before"].is_object() && payload["before"].contains("permission_code"))
        line += " " + payload["before"]["permission_code"].get<std::string>();
      if (payload["after"].is_object() && payload["after"].contains("scope_type"))
        line += " " + payload["after"]["scope_type"].get<std::string>();
      if (payload["before"].is_object() && payload["before"].contains("scope_type"))
        line += " " + payload["before"]["scope_type"].get<std::string>();
      out.push_back(line);
    }
    return out;
  }
  // The user data the staff actions build from the dialog's result.
  QVariantMap user_data(const core::db::OrderedRow& data, const QString& username) {
    // The dialog's result has no username, so the caller supplies it. The other values go over
    // under their own keys, apart from the password, which is replaced by its hash.
    QVariantMap out{{"username", username},
                    {"name", data.value("name")},
                    {"permissions", data.value("permissions")},
                    {"allowed_depots", data.value("allowed_depots")},
                    {"allowed_cash_accounts", data.value("allowed_cash_accounts")},
                    {"allowed_card_accounts", data.value("allowed_card_accounts")}};
    const QString password = data.value("password").toString();
    // An empty password must not be hashed: the empty string tells update_user() to keep the
    // stored hash, whereas a hash of nothing would replace it.
    out.insert("password_hash", password.isEmpty() ? QString() : repo->hash_password(password));
    return out;
  }
  // Returns null when no checkbox has this id, so the test asserts the first lookup before it uses
  // the result.
  static QCheckBox* box(const Dialog::CheckMap& checks, const QString& id) {
    for (const auto& [key, b] : checks)
      if (key == id) return b;
    return nullptr;
  }

  QString pid, vitrin_id, kasa_id, kart_id;
  // Declared ahead of the managers built on it. Members are destroyed in reverse order, so the
  // managers go first.
  std::unique_ptr<core::db::DataManager> dm;
  std::unique_ptr<stock::DepotManager> depots;
  std::unique_ptr<cash::CashAccountManager> cash_accounts;
  std::unique_ptr<cash::CardAccountManager> card_accounts;
  std::unique_ptr<core::auth::AuthRepository> repo;
};

}  // namespace

TEST_F(StaffEditorDb, CreateThenEditThroughTheUserStore) {
  Dialog add(core::SafeLangDict(), *depots, *cash_accounts, *card_accounts);
  ASSERT_TRUE(box(add.depot_checks, vitrin_id));
  EXPECT_EQ(add.depot_checks.size(), 2);  // the central depot and Vitrin
  add.name_edit->setText(QStringLiteral(" Ayşe "));
  add.pass_edit->setText(QStringLiteral("gizli"));
  code_item(add.tree, "perm_product_sale")->setCheckState(0, Qt::Checked);
  code_item(add.tree, "perm_reports")->setCheckState(0, Qt::Checked);
  box(add.depot_checks, vitrin_id)->setChecked(true);
  box(add.card_checks, kart_id)->setChecked(true);

  const QString id = repo->create_staff(user_data(add.get_data(), "ayse"));
  // The user comes first, then the permissions in the order of get_data() with "dashboard" last,
  // then the scopes by kind. No cash account was ticked, so no cash_account line appears.
  EXPECT_EQ(briefs(), (std::vector<std::string>{"ADD users", "ADD user_permissions perm_product_sale",
                                                "ADD user_permissions perm_reports",
                                                "ADD user_permissions dashboard", "ADD user_access_scopes depot",
                                                "ADD user_access_scopes card_account"}));
  const auto row = repo->get_user_by_id(id);
  EXPECT_EQ(row->value("full_name").toString(), QStringLiteral("Ayşe"));
  // user_data() passes no role, so this value comes from create_staff().
  EXPECT_EQ(row->value("role").toString(), QStringLiteral("employee"));
  EXPECT_TRUE(repo->verify_credentials(id, "gizli"));
  EXPECT_EQ(repo->get_access_scopes(id, "depot"), QStringList{vitrin_id});
  EXPECT_EQ(repo->get_access_scopes(id, "card_account"), QStringList{kart_id});
  // Emptied again so that the next briefs() shows the update alone, without the rows of the
  // creation.
  db().execute_non_query(QStringLiteral("DELETE FROM local_sync_queue"));

  // Edit: the stored rights come back ticked; untick one code, tick the cash account.
  QVariantMap stored = *repo->get_user_by_id(id);
  // Permissions and scopes are read through calls of their own, so they are added to the user row
  // under the keys the dialog looks for.
  stored.insert("permissions", repo->get_user_permissions(id));
  stored.insert("allowed_depots", repo->get_access_scopes(id, "depot"));
  stored.insert("allowed_cash_accounts", repo->get_access_scopes(id, "cash_account"));
  stored.insert("allowed_card_accounts", repo->get_access_scopes(id, "card_account"));
  Dialog edit(core::SafeLangDict(), *depots, *cash_accounts, *card_accounts, stored);
  EXPECT_EQ(edit.name_edit->text(), QStringLiteral("Ayşe"));
  EXPECT_TRUE(box(edit.depot_checks, vitrin_id)->isChecked());
  EXPECT_TRUE(box(edit.card_checks, kart_id)->isChecked());
  EXPECT_EQ(code_item(edit.tree, "perm_reports")->checkState(0), Qt::Checked);
  code_item(edit.tree, "perm_product_sale")->setCheckState(0, Qt::Unchecked);
  box(edit.cash_checks, kasa_id)->setChecked(true);
  const core::db::OrderedRow data = edit.get_data();
  EXPECT_EQ(data.value("permissions").toStringList(), (QStringList{"perm_reports", "dashboard"}));

  // Read before the update, as there would be nothing to compare with afterwards.
  const QString hash_before = repo->get_user_by_id(id)->value("password_hash").toString();
  // The update replaces the rights as a whole instead of working out a difference, so even the
  // unchanged perm_reports is deleted and added again. That makes three deletions and two
  // additions for permissions, then two deletions and three additions for scopes.
  repo->update_user(id, user_data(data, QString()));
  // Removed rows come back in code and target order, then the new ones in the dialog's order.
  EXPECT_EQ(briefs(), (std::vector<std::string>{
                          "DELETE user_permissions dashboard", "DELETE user_permissions perm_product_sale",
                          "DELETE user_permissions perm_reports", "ADD user_permissions perm_reports",
                          "ADD user_permissions dashboard", "DELETE user_access_scopes card_account",
                          "DELETE user_access_scopes depot", "ADD user_access_scopes depot",
                          "ADD user_access_scopes cash_account", "ADD user_access_scopes card_account"}));
  EXPECT_EQ(repo->get_user_by_id(id)->value("password_hash").toString(), hash_before);  // empty password: kept
  QStringList perms = repo->get_user_permissions(id);
  // Sorted because the check is about which permissions are stored, not the order they are read
  // in.
  perms.sort();
  EXPECT_EQ(perms, (QStringList{"dashboard", "perm_reports"}));
  EXPECT_EQ(repo->get_access_scopes(id, "cash_account"), QStringList{kasa_id});
}
