// The data transfer page and the window's transfers into another profile, offscreen over the real
// server with two profiles.

#include "core/auth/auth_repository.h"
#include "core/records/data_manager.h"
#include "modules/cash/account_managers.h"
#include "modules/crm/person_manager.h"
#include "modules/services/service_manager.h"
#include "modules/stock/product_definition_manager.h"
#include "modules/stock/stock_manager.h"
#include "modules/transfer/profile_packages.h"
#include "support/screenshot.h"
#include "support/scripted_prompts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "support/combo_texts.h"
#include "ui/context/app_services.h"
#include "ui/profiles/transfer_screen.h"
#include "ui/profiles/transfer_widgets.h"
#include "ui/window/ui_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QValidator>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::PromptCall;

// Checks transfers between two profiles of one database: the window's own, "Merkez", and a second
// one, "Şube", which SetUp adds. A test usually seeds data through managers from profile(), then
// calls open(), which builds the page and fills its combos from what is stored by then. It queues
// the answers, calls a TransferScreen method, and checks both the prompts raised and the rows
// counted by SQL. Later fixtures in this file build on this one with data for package transfers
// and for stock.
class DataTransferTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The base fixture has to be up before a profile can be written, and the profile must exist
    // before open() fills the target combo.
    target_id = add_profile(QStringLiteral("Şube"));
    prompts = std::make_unique<testsupport::ScriptedPrompts>();
  }
  void TearDown() override {
    // The page goes before the window whose builder made it, and the prompts go last so that they
    // are still there while the window closes.
    page.reset();
    win.reset();
    prompts.reset();
    WindowTest::TearDown();
  }

  void open(const std::optional<QVariantMap>& user = std::nullopt) {
    win = open_window(user);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
    page.reset(testsupport::part<InterfaceBuilder>(*win).create_data_transfer_tab());
    // The builder returns null for a user who may not see the page, and then there are no combos
    // to fill.
    if (page) testsupport::part<TransferScreen>(*win)._populate_transfer_tab_combos();
  }

  // Managers of a profile other than the window's own.
  core::db::DataManager& profile(const QString& name) {
    // One manager is kept per name until the test ends, so the returned reference stays valid for
    // the short-lived managers built on it. Keeping it also means that asking again for the same
    // profile starts no second DataManager.
    if (!data_managers.contains(name)) data_managers[name] = std::make_shared<core::db::DataManager>(db(), name);
    return *data_managers[name];
  }
  QString add_card(const QString& profile_name, const QString& account_name) {
    core::db::CardAccount account{.name = account_name};
    cash::CardAccountManager(profile(profile_name)).add_item(account);
    // The id is read after add_item, which fills it in on the passed object.
    return account.id;
  }
  void set_password(const QString& id, const QString& password) {
    core::auth::AuthRepository(db(), id).set_profile_password(password);
  }

  qint64 count(const QString& sql, const core::Params& params = {}) {
    return db().fetch_one(sql, params)->first().toLongLong();
  }
  void select_entry(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    // A fatal assertion in a helper leaves the helper alone: the test is marked as failed but goes
    // on with the old selection.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }
  // Ticks exactly the named packages.
  void choose(const QStringList& packages, const QString& amount = QStringLiteral("0.00")) {
    // The five boxes are set both ways, because the definition boxes start ticked; choose({}) is
    // therefore how a test gets a page with none of them chosen. The boxes for a single customer
    // and for stock are left as they are.
    testsupport::part<TransferWidgets>(*win).transfer_chk_customers->setChecked(packages.contains("customers"));
    testsupport::part<TransferWidgets>(*win).transfer_chk_def_product->setChecked(packages.contains("def_product"));
    testsupport::part<TransferWidgets>(*win).transfer_chk_def_scrap->setChecked(packages.contains("def_scrap"));
    testsupport::part<TransferWidgets>(*win).transfer_chk_def_ziynet->setChecked(packages.contains("def_ziynet"));
    testsupport::part<TransferWidgets>(*win).transfer_chk_services->setChecked(packages.contains("services"));
    // The default of "0.00" stands for no money transfer.
    testsupport::part<TransferWidgets>(*win).transfer_finance_amount->setText(amount);
  }
  const PromptCall& last_call() const { return prompts->calls().last(); }

  QString target_id;
  std::unique_ptr<testsupport::ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
  std::unique_ptr<QWidget> page;
  QMap<QString, std::shared_ptr<core::db::DataManager>> data_managers;
};

// True when none of the sixteen page widgets exists. The opposite result says no more than that at
// least one of them does.
bool all_attributes_absent(const ZivazezEdovaRaz& w) {
  return !testsupport::part<TransferWidgets>(w).transfer_target_profile_combo &&
         !testsupport::part<TransferWidgets>(w).transfer_action_combo &&
         !testsupport::part<TransferWidgets>(w).transfer_chk_customers &&
         !testsupport::part<TransferWidgets>(w).transfer_chk_def_product &&
         !testsupport::part<TransferWidgets>(w).transfer_chk_def_scrap &&
         !testsupport::part<TransferWidgets>(w).transfer_chk_def_ziynet &&
         !testsupport::part<TransferWidgets>(w).transfer_chk_single_customer &&
         !testsupport::part<TransferWidgets>(w).transfer_customer_select_combo &&
         !testsupport::part<TransferWidgets>(w).transfer_chk_stock &&
         !testsupport::part<TransferWidgets>(w).transfer_stock_depot_combo &&
         !testsupport::part<TransferWidgets>(w).transfer_chk_services &&
         !testsupport::part<TransferWidgets>(w).transfer_grp_finance &&
         !testsupport::part<TransferWidgets>(w).transfer_finance_source_combo &&
         !testsupport::part<TransferWidgets>(w).transfer_finance_amount &&
         !testsupport::part<TransferWidgets>(w).transfer_finance_currency &&
         !testsupport::part<TransferWidgets>(w).transfer_finance_target_combo;
}

// The page is not built for an employee, yet the window's transfer methods can still be called.
// They have to cope with the absent widgets: filling the combos must do no harm, and starting a
// transfer must end in one log line and one warning.
TEST_F(DataTransferTest, OnlyAnAdministratorGetsThePage) {
  open(employee_user("Ece", {"stock_status"}));
  EXPECT_EQ(page, nullptr);
  EXPECT_TRUE(all_attributes_absent(*win));
  testsupport::part<TransferScreen>(*win)._populate_transfer_tab_combos();
  testsupport::LogLines log;
  // The count is taken just before the call, so the later check sees what this call alone raised.
  const qsizetype before = prompts->calls().size();
  testsupport::part<TransferScreen>(*win)._execute_data_transfer();
  EXPECT_EQ(log.count_containing("Data transfer requested but 'transfer_target_profile_combo' is missing. "
                                 "Skipping to avoid crash."),
            1);
  ASSERT_EQ(prompts->calls().size(), before + 1);
  EXPECT_EQ(last_call().title, "Uyarı");
  EXPECT_EQ(last_call().text, "Veri aktarım arayüzü bu kullanıcı için aktif değil veya yüklenemedi.");
}

TEST_F(DataTransferTest, ThePageAsItFirstShows) {
  open();
  ASSERT_NE(page, nullptr);
  const ZivazezEdovaRaz& w = *win;
  EXPECT_FALSE(all_attributes_absent(w));
  // The window's own profile is not offered as a target.
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_target_profile_combo), QStringList({"Şube"}));
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_action_combo),
            QStringList({"Copy (Keep at source)", "Move (Delete from source)"}));
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_action_combo->currentIndex(), 0);
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_finance_currency),
            QStringList({"TRY", "USD", "EUR", "GBP"}));
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_finance_currency->currentText(), "TRY");
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_finance_amount->text(), "0.00");
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_finance_source_combo),
            QStringList({"Cash: Ana Kasa"}));
  // The three definition packages start ticked and the four below start clear. Tests that want an
  // empty choice have to untick them first.
  for (const QCheckBox* box : {testsupport::part<TransferWidgets>(w).transfer_chk_def_product.data(),
                               testsupport::part<TransferWidgets>(w).transfer_chk_def_scrap.data(),
                               testsupport::part<TransferWidgets>(w).transfer_chk_def_ziynet.data()})
    EXPECT_TRUE(box->isChecked());
  for (const QCheckBox* box : {testsupport::part<TransferWidgets>(w).transfer_chk_customers.data(),
                               testsupport::part<TransferWidgets>(w).transfer_chk_single_customer.data(),
                               testsupport::part<TransferWidgets>(w).transfer_chk_stock.data(),
                               testsupport::part<TransferWidgets>(w).transfer_chk_services.data()})
    EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_chk_def_product->text(), "Gold");
  EXPECT_FALSE(testsupport::part<TransferWidgets>(w).transfer_customer_select_combo->isEnabled());
  EXPECT_TRUE(testsupport::part<TransferWidgets>(w).transfer_customer_select_combo->isEditable());
  EXPECT_FALSE(testsupport::part<TransferWidgets>(w).transfer_stock_depot_combo->isEnabled());
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_grp_finance->toolTip(),
            "Bu işlem, yukarıdaki veri paketlerinden bağımsız olarak sadece para transferi yapar.");
  // Direct children only, so a group nested inside another would not change the count of three
  // steps.
  const auto groups = page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0]->title(), "Step 1: Select Target Profile and Action Type");
  const auto* start = page->findChild<QPushButton*>("primaryButton");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->text(), "Start Transfer");
  EXPECT_GE(start->minimumHeight(), 40);

  // Each box switches its combo.
  const struct {
    QCheckBox* box;
    QComboBox* combo;
  } toggles[] = {{testsupport::part<TransferWidgets>(w).transfer_chk_single_customer,
                  testsupport::part<TransferWidgets>(w).transfer_customer_select_combo},
                 {testsupport::part<TransferWidgets>(w).transfer_chk_stock,
                  testsupport::part<TransferWidgets>(w).transfer_stock_depot_combo}};
  // Both boxes start clear. Ticking and then clearing covers both directions and leaves the page
  // as it was for the picture.
  for (const auto& t : toggles) {
    t.box->setChecked(true);
    EXPECT_TRUE(t.combo->isEnabled());
    t.box->setChecked(false);
    EXPECT_FALSE(t.combo->isEnabled());
  }

  // The amount field keeps every key as typed for the reader to judge.
  const QValidator* validator = testsupport::part<TransferWidgets>(w).transfer_finance_amount->validator();
  ASSERT_NE(validator, nullptr);
  // Even "1.2.3" and "12a" are acceptable here, so passing the validator says nothing about the
  // value. The amount is judged when the transfer starts.
  for (const char* typed : {"", "12,5", "1.2.3", ".5", ",5", "12a", "-5"}) {
    // validate() takes its text and position by non-const reference, so both need to be variables.
    QString text = QString::fromUtf8(typed);
    int pos = 0;
    EXPECT_EQ(validator->validate(text, pos), QValidator::Acceptable) << typed;
  }

  // Room left beside the 260-pixel sidebar on a 1024 x 768 screen.
  EXPECT_LE(page->minimumSizeHint().width(), 1024 - 260);
  EXPECT_LE(page->minimumSizeHint().height(), 700);
  // The width here is the full screen's, wider than the space beside the sidebar that the size
  // hint was checked against.
  page->resize(1024, 700);
  page->show();
  testsupport::save_screenshot(page.get(), QStringLiteral("data-transfer-page.png"));
}

// Data is seeded before open(), because the combos are filled there. "Atölye" sorts before "Şube"
// although it was added later, so it is the target selected at first and its bank account is the
// one listed.
TEST_F(DataTransferTest, ATargetChangeLoadsItsAccountsOnceAndARefillKeepsTheChoices) {
  add_profile(QStringLiteral("Atölye"));
  cash::CashAccountManager(profile("Şube")).add_item(core::db::CashAccount{.name = "Şube Kasa"});
  add_card("Şube", "Şube Banka");
  add_card("Atölye", "Atölye Banka");
  add_card("Merkez", "Merkez Banka");
  crm::PersonManager merkez_persons(profile("Merkez"));
  merkez_persons.add_item({.full_name = "Ayşe Kaya"});
  merkez_persons.add_item({.full_name = "Mehmet Demir"});
  open();
  ZivazezEdovaRaz& w = *win;
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_target_profile_combo),
            QStringList({"Atölye", "Şube"}));
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_finance_target_combo),
            QStringList({"Bank: Atölye Banka"}));
  // The source list holds the accounts of the window's own profile, cash before bank.
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_finance_source_combo),
            QStringList({"Cash: Ana Kasa", "Bank: Merkez Banka"}));
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_customer_select_combo),
            QStringList({"Ayşe Kaya", "Mehmet Demir"}));
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_stock_depot_combo), QStringList({"Merkez"}));

  {
    // Capturing starts after the fixture's own managers were made, so their start lines are not
    // counted.
    testsupport::LogLines log;
    // Changing the index runs the page's handler. Exactly one start line for Şube proves that its
    // accounts were loaded once and not twice.
    testsupport::part<TransferWidgets>(w).transfer_target_profile_combo->setCurrentIndex(1);
    EXPECT_EQ(log.count_containing("DataManager baslatildi. Profil: Şube "), 1);
    EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_finance_target_combo),
              QStringList({"Cash: Şube Kasa", "Bank: Şube Banka"}));
    // An entry carries its kind and the account's id as data; the label is for display.
    EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_finance_target_combo->itemData(1).toStringList(),
              QStringList(
                  {"card",
                   db().fetch_one("SELECT id FROM financial_accounts WHERE name = 'Şube Banka'")->first().toString()}));
  }
  // The second entries are chosen on purpose: a refill that fell back to the first ones would go
  // unnoticed otherwise.
  testsupport::part<TransferWidgets>(w).transfer_customer_select_combo->setCurrentIndex(1);
  testsupport::part<TransferWidgets>(w).transfer_finance_source_combo->setCurrentIndex(1);
  {
    testsupport::LogLines log;
    testsupport::part<TransferScreen>(w)._populate_transfer_tab_combos();
    // Only the explicit reload at the end: the blocked refill announced nothing.
    EXPECT_EQ(log.count_containing("DataManager baslatildi. Profil: "), 1);
  }
  // The refill empties and rebuilds the combos, and the earlier choices have to be found again in
  // the new entries.
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_target_profile_combo->currentText(), "Şube");
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_customer_select_combo->currentText(), "Mehmet Demir");
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_finance_source_combo->currentText(), "Bank: Merkez Banka");
  EXPECT_EQ(testsupport::part<TransferWidgets>(w).transfer_finance_target_combo->currentText(), "Cash: Şube Kasa");

  // The chosen target is gone: the first remaining one and its accounts.
  db().execute_non_query("UPDATE profiles SET is_deleted = 1 WHERE name = 'Şube'");
  testsupport::part<TransferScreen>(w)._populate_transfer_tab_combos();
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_target_profile_combo), QStringList({"Atölye"}));
  EXPECT_EQ(testsupport::combo_items(testsupport::part<TransferWidgets>(w).transfer_finance_target_combo),
            QStringList({"Bank: Atölye Banka"}));
}

// The cases share one window, and each sets up its own passwords, answers and amount. The titles
// expected in order show the sequence of checks: source password, target password, then whether
// anything was chosen.
TEST_F(DataTransferTest, PasswordsAndEmptyChoices) {
  open();
  // Clears the ticks that the page starts with, so that a case with the right passwords ends in
  // the "nothing chosen" warning and copies nothing.
  choose({});
  struct Case {
    const char* name;
    // A null pointer is different from an empty text: it removes the password, so no question is
    // asked for that profile.
    const char* source_password;  // nullptr: no password
    const char* target_password;
    QVariantList answers;  // typed passwords; a null QVariant cancels
    const char* amount;
    QStringList titles;  // of every prompt in order
    // Null where the run ends at a cancelled question and there is no closing message to compare.
    const char* last_text;
  };
  // "1.234" can be read as 1234 or as a little over one. Such an amount is not guessed at and gets
  // the same warning as an empty one. An empty password is a wrong answer, not a cancel: it leads
  // to the error box, while a null answer ends the run quietly.
  const Case cases[] = {
      {"nothing chosen", nullptr, nullptr, {}, "0.00", {"Uyarı"},
       "Lütfen aktarılacak en az bir veri türü seçin veya finansal transfer tutarı girin."},
      {"empty amount", nullptr, nullptr, {}, "", {"Uyarı"},
       "Lütfen aktarılacak en az bir veri türü seçin veya finansal transfer tutarı girin."},
      {"two readings", nullptr, nullptr, {}, "1.234", {"Uyarı"},
       "Lütfen aktarılacak en az bir veri türü seçin veya finansal transfer tutarı girin."},
      {"source cancelled", "gizli", nullptr, {QVariant()}, "0.00", {"Kaynak Profil Onayı"}, nullptr},
      {"source wrong", "gizli", nullptr, {"yanlış"}, "0.00", {"Kaynak Profil Onayı", "Hata"},
       "Kaynak profil şifresi yanlış!"},
      {"source empty", "gizli", nullptr, {""}, "0.00", {"Kaynak Profil Onayı", "Hata"}, "Kaynak profil şifresi yanlış!"},
      {"target cancelled", "gizli", "sube", {"gizli", QVariant()}, "0.00",
       {"Kaynak Profil Onayı", "Hedef Profil Onayı"}, nullptr},
      {"target wrong", "gizli", "sube", {"gizli", "gizli"}, "0.00",
       {"Kaynak Profil Onayı", "Hedef Profil Onayı", "Hata"}, "Hedef profil şifresi yanlış!"},
      {"target empty", nullptr, "sube", {""}, "0.00", {"Hedef Profil Onayı", "Hata"}, "Hedef profil şifresi yanlış!"},
      {"both right, nothing chosen", "gizli", "sube", {"gizli", "sube"}, "0.00",
       {"Kaynak Profil Onayı", "Hedef Profil Onayı", "Uyarı"},
       "Lütfen aktarılacak en az bir veri türü seçin veya finansal transfer tutarı girin."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::auth::AuthRepository source_auth(db(), profile_id), target_auth(db(), target_id);
    // Both profiles are set in each round, because a password left from the previous case would
    // add a question.
    for (auto [auth, password] : {std::pair{&source_auth, c.source_password}, std::pair{&target_auth, c.target_password}}) {
      if (password)
        auth->set_profile_password(QString::fromUtf8(password));
      else
        auth->clear_profile_password();
    }
    // A fresh script per case starts with an empty list of calls, so the titles below belong to
    // this case alone.
    testsupport::ScriptedPrompts scripted;
    for (const QVariant& answer : c.answers) scripted.answer(answer);
    testsupport::part<TransferWidgets>(*win).transfer_finance_amount->setText(QString::fromUtf8(c.amount));
    testsupport::part<TransferScreen>(*win)._execute_data_transfer();
    QStringList titles;
    for (const PromptCall& call : scripted.calls()) titles << call.title;
    EXPECT_EQ(titles, c.titles);
    if (c.last_text) {
      EXPECT_EQ(scripted.calls().last().text, QString::fromUtf8(c.last_text));
    }
    // The first prompt is a password question just in the cases that set a password. It names the
    // source or the target, depending on which profile has one.
    if (!scripted.calls().isEmpty() && scripted.calls().first().kind == PromptCall::Kind::TextInput) {
      EXPECT_TRUE(scripted.calls().first().text == "'Merkez' profili için şifrenizi girin:" ||
                  scripted.calls().first().text == "'Şube' profili için şifreyi girin:");
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM persons"), 0);
}

// Covers two ways to lose a target. The rename happens behind the open page, so the combo still
// says "Şube" and the lookup by that name fails. After the deletion and a refill there is no
// target left to choose.
TEST_F(DataTransferTest, NoTargetOrAVanishedTarget) {
  open();
  db().execute_non_query("UPDATE profiles SET name = 'Şube 2' WHERE id = %s", {target_id});
  testsupport::part<TransferScreen>(*win)._execute_data_transfer();
  EXPECT_EQ(last_call().icon, prompts::Icon::Critical);
  EXPECT_EQ(last_call().text, "Hedef profil okunamadı: Profile not found: Şube");
  db().execute_non_query("UPDATE profiles SET is_deleted = 1 WHERE id = %s", {target_id});
  testsupport::part<TransferScreen>(*win)._populate_transfer_tab_combos();
  // With no target the account list must be emptied too, or it would still offer accounts of the
  // deleted profile.
  EXPECT_EQ(testsupport::part<TransferWidgets>(*win).transfer_finance_target_combo->count(), 0);
  testsupport::part<TransferScreen>(*win)._execute_data_transfer();
  EXPECT_EQ(last_call().text, "Lütfen bir hedef profil seçin.");
}

// Adds data and counters for runs over whole packages. A test calls seed() before open(), because
// run() selects "Bank: Şube Banka" in a combo that is filled when the page opens. The counters
// differ on purpose: live() leaves out rows marked as deleted, rows() includes them, and events()
// counts entries waiting in the sync queue, among them those written by seed().
class DataTransferRunTest : public DataTransferTest {
 protected:
  // Merkez: three customers, product and scrap definitions, one service type with a job. Şube:
  // "altın evi" and a card account.
  void seed() {
    crm::PersonManager persons(profile("Merkez"));
    for (const char* name : {"Altın Evi", "ALTIN EVİ", "Ayşe Kaya"}) persons.add_item({.full_name = QString::fromUtf8(name)});
    crm::PersonManager(profile("Şube")).add_item({.full_name = "altın evi"});
    stock::ProductDefinitionManager products(profile("Merkez"), QStringLiteral("Product"));
    products.add_item({.product_name = "Bilezik 22", .category = "Bilezikler"});
    products.add_item({.product_name = "Yüzük"});
    stock::ProductDefinitionManager(profile("Merkez"), QStringLiteral("Scrap")).add_item({.product_name = "Hurda 14"});
    services::ServiceManager services(profile("Merkez"));
    // The object is const and its id is used for the job below, so the id is there from
    // construction and does not come from add_definition.
    const core::db::ServiceDefinition watches{.name = "Saat Tamiri", .custom_columns = {"Marka"}};
    services.add_definition(watches);
    // Kept in a member because the copy test works out the id of the copied job from this one.
    source_job = core::db::ServiceJob{.service_def_id = watches.id, .customer_name = "Ali", .description = "Pil",
                                      .status = "Alindi", .fee = 150.0, .currency = "TRY"};
    services.add_job(source_job);
    target_card = add_card("Şube", "Şube Banka");
  }
  void run(bool move, const QString& amount) {
    // Index 1 is the move and index 0 the copy, in the order of the combo's entries.
    testsupport::part<TransferWidgets>(*win).transfer_action_combo->setCurrentIndex(move ? 1 : 0);
    // Coins are ticked although seed() adds none, so the result also covers a package that finds
    // nothing, with a count of 0.
    choose({"customers", "def_product", "def_scrap", "def_ziynet", "services"}, amount);
    select_entry(testsupport::part<TransferWidgets>(*win).transfer_finance_target_combo, "Bank: Şube Banka");
    // Answers the confirmation box, and has to be queued before the call that shows it.
    prompts->answer(0);
    testsupport::part<TransferScreen>(*win)._execute_data_transfer();
  }
  qint64 live(const char* table, const QString& profile) {
    // A table name cannot be a bound parameter, so it is pasted in through %1. The %s is left
    // alone by arg() and is bound by the database call.
    return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE profile_id = %s AND is_deleted = 0").arg(QString::fromLatin1(table)),
                 {profile});
  }
  qint64 rows(const char* table, const QString& profile) {
    return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE profile_id = %s").arg(QString::fromLatin1(table)), {profile});
  }
  qint64 events(const char* table, const char* action, const QString& profile) {
    // The queue has no column for the profile in this query; it is read out of the JSON payload.
    // Without JSON_UNQUOTE the value would keep its quotes and never equal the plain id.
    return count("SELECT COUNT(*) FROM local_sync_queue WHERE table_name = %s AND action_type = %s "
                 "AND JSON_UNQUOTE(JSON_EXTRACT(payload_json, '$.profile_id')) = %s",
                 {QString::fromLatin1(table), QString::fromLatin1(action), profile});
  }

  // Filled with empty values here and replaced by seed().
  core::db::ServiceJob source_job{.service_def_id = "", .customer_name = "", .description = "", .status = "",
                                  .fee = 0.0, .currency = ""};
  QString target_card;
};

// The same copy is run twice. The first run fills the target. The second must recognise the
// customers, definitions and job already there and add none of them, while the money, which is no
// package, is transferred again.
TEST_F(DataTransferRunTest, ACopyAndASecondIdenticalCopy) {
  seed();
  open();
  run(false, "1500");
  const QList<PromptCall>& calls = prompts->calls();
  // One confirmation and one result. No password question comes up, as neither profile has a
  // password here.
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].title, "Aktarımı Onayla");
  EXPECT_TRUE(calls[0].rich_text);
  EXPECT_EQ(calls[0].text,
            "<b>Kaynak:</b> Merkez<br><b>Hedef:</b> Şube<br><b>işlem:</b> Kopyalama<br><br><b>Aktarılacak Veriler:</b><ul>"
            "<li>Tüm Müşteri Tanımları</li><li>Altın Tanımları</li><li>Hurda Tanımları</li><li>Ziynet Tanımları</li>"
            "<li>Hizmet Tanımları ve Kayıtları</li><li><b>Finansal Virman:</b> 1500 TRY</li></ul><br>"
            "Bu işlemi onaylıyor musunuz?");
  EXPECT_EQ(calls[1].title, "işlem Başarılı");
  // The numbers follow from seed(): two new customers, two products, one scrap definition, no
  // coins, one service type with one job. The confirmation repeats the amount as 1500, while the
  // result writes it as a decimal number, 1500.0.
  EXPECT_EQ(calls[1].text,
            "Veri aktarımı tamamlandı.\n\n- 2 müşteri aktarıldı.\n- 2 adet Product tanımı aktarıldı.\n"
            "- 1 adet Scrap tanımı aktarıldı.\n- 0 adet Ziynet tanımı aktarıldı.\n"
            "- 1 hizmet tanımı ve 1 iş kaydı aktarıldı.\n- 1500.0 TRY transfer edildi.");
  // The target's own customer and two copied ones.
  EXPECT_EQ(live("persons", target_id), 3);
  EXPECT_EQ(events("persons", "ADD", target_id), 3);  // the target's own customer and the two copied ones
  // Products and scrap share this table, so two products and one scrap definition make three.
  EXPECT_EQ(live("product_definitions", target_id), 3);
  EXPECT_EQ(events("product_definitions", "ADD", target_id), 3);
  EXPECT_EQ(rows("service_jobs", target_id), 1);
  EXPECT_EQ(events("service_jobs", "ADD", target_id), 1);
  // The copy's id is derived from the target profile and the source job's id. A repeated copy
  // arrives at the same id, so the job can be recognised and is not doubled.
  EXPECT_EQ(count("SELECT COUNT(*) FROM service_jobs WHERE id = %s", {transfer::copied_job_id(target_id, source_job.id)}), 1);
  // A copy leaves the source as it was, apart from the expense.
  EXPECT_EQ(live("persons", profile_id), 3);
  EXPECT_EQ(live("product_definitions", profile_id), 3);
  EXPECT_EQ(rows("service_jobs", profile_id), 1);
  // The transfer is booked as a pair: an expense in the source and an income of the same amount in
  // the target, each naming the other profile.
  EXPECT_EQ(count("SELECT COUNT(*) FROM financial_transactions WHERE profile_id = %s AND transaction_type = 'Expense' "
                  "AND description = 'Profil Transferi -> Şube'",
                  {profile_id}),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM financial_transactions WHERE profile_id = %s AND account_id = %s AND "
                  "transaction_type = 'Income' AND description = 'Profil Transferi <- Merkez' AND amount = 1500",
                  {target_id, target_card}),
            1);

  // A decimal comma is typed this time, and the result shows 250.75.
  run(false, "250,75");
  EXPECT_EQ(prompts->calls().last().text,
            "Veri aktarımı tamamlandı.\n\n- 0 müşteri aktarıldı.\n- 0 adet Product tanımı aktarıldı.\n"
            "- 0 adet Scrap tanımı aktarıldı.\n- 0 adet Ziynet tanımı aktarıldı.\n"
            "- 0 hizmet tanımı ve 0 iş kaydı aktarıldı.\n- 250.75 TRY transfer edildi.");
  EXPECT_EQ(rows("service_jobs", target_id), 1);
  // Two runs, two bookings on either side: money transfers are not checked for duplicates.
  EXPECT_EQ(rows("financial_transactions", profile_id), 2);
  EXPECT_EQ(rows("financial_transactions", target_id), 2);
}

// A move may remove from the source just those records that reached the target. What was skipped
// as already present has to stay, or the source would lose a record that was not transferred.
TEST_F(DataTransferRunTest, AMoveTakesOnlyWhatWasCopied) {
  seed();
  open();
  run(true, "0.00");
  EXPECT_EQ(prompts->calls().last().title, "işlem Başarılı");
  EXPECT_TRUE(prompts->calls().first().text.contains("<b>işlem:</b> Taşıma"));
  // "Altın Evi" was skipped: it stays.
  EXPECT_EQ(count("SELECT COUNT(*) FROM persons WHERE profile_id = %s AND is_deleted = 0 AND full_name = 'Altın Evi'",
                  {profile_id}),
            1);
  // Three customers less the two moved ones leave one live row; the two others remain in the
  // table, marked as deleted.
  EXPECT_EQ(live("persons", profile_id), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM persons WHERE profile_id = %s AND is_deleted = 1", {profile_id}), 2);
  EXPECT_EQ(live("product_definitions", profile_id), 0);
  // Counted with rows() and not live(): service types and jobs are removed from the table itself,
  // not marked as deleted.
  EXPECT_EQ(rows("service_definitions", profile_id), 0);
  EXPECT_EQ(rows("service_jobs", profile_id), 0);
  // With the row gone, the queued DELETE is what carries the removal on to the sync.
  EXPECT_EQ(events("service_jobs", "DELETE", profile_id), 1);
  EXPECT_EQ(events("service_definitions", "DELETE", profile_id), 1);
  // An amount of 0.00 books nothing, so the move leaves no transaction behind.
  EXPECT_EQ(rows("financial_transactions", profile_id), 0);
}

// The packages and the money are separate steps. When the money step fails, the customers copied
// before it stay in the target, although the user sees an error.
TEST_F(DataTransferRunTest, MoneyIntoATargetWithoutAccountsFailsAfterThePackages) {
  seed();
  // Removed before open(), so the combo for the target account is filled with nothing.
  db().execute_non_query("DELETE FROM financial_accounts WHERE profile_id = %s", {target_id});
  open();
  testsupport::LogLines log;
  testsupport::part<TransferWidgets>(*win).transfer_action_combo->setCurrentIndex(0);
  // Set up by hand, because run() would look for the bank account that was just deleted.
  choose({"customers"}, "100");
  prompts->answer(0);
  testsupport::part<TransferScreen>(*win)._execute_data_transfer();
  EXPECT_EQ(last_call().title, "Kritik Hata");
  EXPECT_EQ(last_call().text, "Aktarım sırasında bir hata oluştu: Hedef hesap seçilmedi.");
  EXPECT_EQ(log.count_containing("Veri aktarım hatası: "), 1);
  EXPECT_EQ(live("persons", target_id), 3);
  // The failure must come before either side is booked; an expense without its income would lose
  // the money.
  EXPECT_EQ(count("SELECT COUNT(*) FROM financial_transactions"), 0);
}

// Prepares one stock row in the source profile and a small table that takes the place of the
// window's stock list. Tests select row 0, queue the answers for profile, amount and depot, and
// then start the transfer.
class StockToProfileTest : public DataTransferTest {
 protected:
  // Merkez holds 2.5 of "Bilezik" at 2450 in its depot; the window's stock list shows that row.
  void open_with_stock() {
    open();
    // Uses the window's own stock manager, so the window has to be open first.
    testsupport::part<AppServices>(*win).stock_manager->add_or_update_stock("Bilezik", 2.5, 2450.0, "Merkez");
    row_id = db().fetch_one("SELECT id FROM stock_items WHERE profile_id = %s", {profile_id})->first().toString();
    // The main window is the parent and deletes the table, so the pointer is good while the window
    // lives.
    table = new QTableWidget(1, 2, &testsupport::part<QMainWindow>(*win));
    auto* cell = new QTableWidgetItem(QStringLiteral("Bilezik"));
    // The stock row's id is stored as user data on the first cell, which ties the selected line to
    // the database row.
    cell->setData(Qt::UserRole, row_id);
    table->setItem(0, 0, cell);
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("2.5")));
    // Puts the table in the registry under the name by which the transfer finds the stock list.
    testsupport::stock_widgets(*win)[QStringLiteral("Product")].insert(QStringLiteral("stock_table"),
                                                                       AppServices::registry_value(table));
  }
  qint64 thousandths(const QString& profile) {
    // Counting in whole thousandths avoids comparing fractions: 2.5 becomes 2500. COALESCE turns
    // the missing sum of a profile without stock into 0.
    return count("SELECT CAST(COALESCE(SUM(quantity), 0) * 1000 AS SIGNED) FROM stock_items WHERE profile_id = %s "
                 "AND is_deleted = 0",
                 {profile});
  }

  QString row_id;
  QTableWidget* table = nullptr;
};

TEST_F(StockToProfileTest, NothingSelectedAndNoOtherProfile) {
  open_with_stock();
  testsupport::part<TransferScreen>(*win)._transfer_stock_to_profile("Product");
  ASSERT_EQ(prompts->calls().size(), 1);
  EXPECT_EQ(last_call().text, "Lütfen transfer edilecek stoğu tablodan seçin.");
  table->selectRow(0);
  // A profile switched off is no longer a possible target, though it is not deleted. The row stays
  // selected, so the call gets past the first check.
  db().execute_non_query("UPDATE profiles SET is_active = 0 WHERE id = %s", {target_id});
  testsupport::part<TransferScreen>(*win)._transfer_stock_to_profile("Product");
  ASSERT_EQ(prompts->calls().size(), 2);
  EXPECT_EQ(last_call().text, "Transfer yapılacak başka profil yok.");
}

TEST_F(StockToProfileTest, RefusedAmountsWriteNothing) {
  open_with_stock();
  table->selectRow(0);
  // Zero, a negative amount, 0.1 more than the 2.5 in stock, and a text that is no number; the
  // four share one message.
  for (const char* typed : {"0", "-1", "2.6", "abc"}) {
    SCOPED_TRACE(typed);
    testsupport::ScriptedPrompts scripted;
    scripted.answer(QStringLiteral("Şube"));
    scripted.answer(QString::fromUtf8(typed));
    testsupport::part<TransferScreen>(*win)._transfer_stock_to_profile("Product");
    // Profile, amount, error: a refused amount ends the run before a depot is asked for.
    ASSERT_EQ(scripted.calls().size(), 3);
    EXPECT_EQ(scripted.calls()[0].title, "Hedef Profil");
    EXPECT_EQ(scripted.calls()[0].text, "'Bilezik' altınını hangi profile göndereceksiniz?");
    EXPECT_EQ(scripted.calls()[1].text, "Transfer edilecek miktar (Mevcut: 2.500):");
    // The whole stock is proposed, written short, while the question shows it with three decimals.
    EXPECT_EQ(scripted.calls()[1].proposed, "2.5");
    EXPECT_EQ(scripted.calls()[2].title, "Hata");
    EXPECT_EQ(scripted.calls()[2].text, "Geçersiz veya yetersiz miktar girdiniz.");
  }
  EXPECT_EQ(thousandths(profile_id), 2500);
  // The target has no depot yet, and a refused amount must not create one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM depots WHERE profile_id = %s", {target_id}), 0);
}

// The target starts without a depot, and the default one has to exist by the time the third
// question offers it. "Merkez" is the name of that depot here and also that of the source profile,
// so the success text shows it in both roles.
TEST_F(StockToProfileTest, TheWholeRowGoesToTheTargetsNewDefaultDepotAtItsCost) {
  open_with_stock();
  table->selectRow(0);
  prompts->answer(QStringLiteral("Şube"));
  // A decimal comma is accepted and means the same as 2.5.
  prompts->answer(QStringLiteral("2,5"));
  prompts->answer(QStringLiteral("Merkez"));
  testsupport::part<TransferScreen>(*win)._transfer_stock_to_profile("Product");
  ASSERT_EQ(prompts->calls().size(), 4);
  EXPECT_EQ(prompts->calls()[2].title, "Hedef Depo");
  EXPECT_EQ(prompts->calls()[2].text, "'Şube' profilindeki hangi depoya eklensin?");
  EXPECT_EQ(prompts->calls()[2].options, QStringList({"Merkez"}));
  EXPECT_EQ(last_call().title, "Başarılı");
  EXPECT_EQ(last_call().text,
            "Transfer Başarılı!\n\nAltın: Bilezik\nMiktar: 2.500\nKaynak: Merkez (Merkez)\nHedef: Şube (Merkez)");
  EXPECT_EQ(thousandths(profile_id), 0);
  // Exactly one stock row is expected in the target; fetch_one gives an optional, which is
  // dereferenced without a check.
  const core::Row row = *db().fetch_one("SELECT quantity, purchase_price_base FROM stock_items WHERE profile_id = %s",
                                        {target_id});
  EXPECT_DOUBLE_EQ(row.value("quantity").toDouble(), 2.5);
  // The purchase price goes along with the goods, so the target's stock is valued as it was at the
  // source.
  EXPECT_DOUBLE_EQ(row.value("purchase_price_base").toDouble(), 2450.0);
}

// Taking from one profile and adding to the other must succeed or fail together. Here the addition
// fails, and the source still has to hold 2500 thousandths, not 1500.
TEST_F(StockToProfileTest, AFailedAdditionLeavesTheSourceAsItWas) {
  open_with_stock();
  table->selectRow(0);
  testsupport::LogLines log;
  prompts->answer(QStringLiteral("Şube"));
  prompts->answer(QStringLiteral("1"));
  // This depot is not among those of the target. The scripted answer names it anyway, which is how
  // the test makes the addition fail.
  prompts->answer(QStringLiteral("Kasa Arkası"));
  testsupport::part<TransferScreen>(*win)._transfer_stock_to_profile("Product");
  EXPECT_EQ(last_call().icon, prompts::Icon::Critical);
  EXPECT_EQ(last_call().text, "Transfer sırasında hata oluştu: Depo bulunamadı: Kasa Arkası");
  EXPECT_EQ(log.count_containing("Profil arası stok transfer hatası: "), 1);
  EXPECT_EQ(thousandths(profile_id), 2500);
  EXPECT_EQ(thousandths(target_id), 0);
}

// Copied and skipped have to add up to the number of definitions in the source: 3 + 1 = 4. "Yüzük"
// is skipped because the target has "YÜZÜK", while "BİLEZİK" and "Bilezik" count as two names, as
// İ does not fold to a plain i.
TEST_F(DataTransferTest, DefinitionCopyCountsAddUp) {
  stock::ProductDefinitionManager products(profile("Merkez"), QStringLiteral("Product"));
  for (const char* name : {"Bilezik", "BİLEZİK", "Yüzük", "Künye"}) products.add_item({.product_name = QString::fromUtf8(name)});
  stock::ProductDefinitionManager(profile("Şube"), QStringLiteral("Product")).add_item({.product_name = "YÜZÜK"});
  open();
  prompts->answer(QStringLiteral("Şube"));
  testsupport::part<TransferScreen>(*win)._copy_definitions_to_profile("Product");
  ASSERT_EQ(prompts->calls().size(), 2);
  EXPECT_EQ(prompts->calls()[0].title, "Profil Seç");
  EXPECT_EQ(prompts->calls()[0].text, "Tanımların kopyalanacağı hedef profili seçin:");
  EXPECT_EQ(last_call().title, "Başarılı");
  EXPECT_EQ(last_call().text, "işlem Tamamlandı.\n\nHedef: Şube\nKopyalanan: 3\nAtlanan (Zaten Var): 1");
  // Three copied definitions and the target's own one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM product_definitions WHERE profile_id = %s", {target_id}), 4);

  // The scrap source is empty.
  ASSERT_TRUE(testsupport::part<AppServices>(*win).scrap_manager->get_all().empty());
  // An empty source still asks for the target first, so an answer is needed here as well.
  prompts->answer(QStringLiteral("Şube"));
  testsupport::part<TransferScreen>(*win)._copy_definitions_to_profile("Scrap");
  EXPECT_EQ(last_call().text, "Kopyalanacak tanım bulunamadı.");

  // Coins copy coin definitions, into the target's coins.
  stock::ProductDefinitionManager(profile("Merkez"), QStringLiteral("Ziynet")).add_item({.product_name = "Çeyrek"});
  prompts->answer(QStringLiteral("Şube"));
  testsupport::part<TransferScreen>(*win)._copy_definitions_to_profile("Ziynet");
  EXPECT_EQ(last_call().text, "işlem Tamamlandı.\n\nHedef: Şube\nKopyalanan: 1\nAtlanan (Zaten Var): 0");
  // Products, scrap and coins share this table, so the type has to be checked along with the name.
  EXPECT_EQ(count("SELECT COUNT(*) FROM product_definitions WHERE profile_id = %s AND stock_type = 'Ziynet' "
                  "AND name = 'Çeyrek'",
                  {target_id}),
            1);
}

}  // namespace
