/*
 * Checks the cloud sign-in dialog from three sides: its look and texts, whole sign-ins over real
 * HTTP on the local machine, and the static helpers that turn a server reply into an account
 * record. A sign-in test starts a local server, points RIDODA_CLOUD_URL at it, fills the dialog's
 * fields and clicks Connect, then reads the status line, the dialog result and what TenantManager
 * stored. The environment variable and the stored account record are shared by the whole process,
 * so a scope guard restores the first and a fixture clears the second around its tests. The server
 * has to be started before its address is put in the variable, and the variable has to be set
 * before Connect is pressed.
 */
#include "ui/startup/tenant_login.h"

#include "core/account/account_store.h"
#include "core/config.h"
#include "core/http_client.h"
#include "core/account/tenant_manager.h"

#include "cloud_standin/loopback_server.h"
#include "cloud_standin/standin_server.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>

using json = nlohmann::ordered_json;

namespace {

// Points RIDODA_CLOUD_URL at a test server for the length of a scope. The old value returns on
// destruction, also when an ASSERT leaves the test early, so a later test does not inherit the
// address of a stopped server.
class CloudUrl {
 public:
  explicit CloudUrl(const std::string& url) {
    // qgetenv gives an empty array both for an unset variable and for one set to nothing. This
    // flag keeps the two apart, so the destructor can unset what was unset before.
    had_ = qEnvironmentVariableIsSet("RIDODA_CLOUD_URL");
    old_ = qgetenv("RIDODA_CLOUD_URL");
    qputenv("RIDODA_CLOUD_URL", QByteArray::fromStdString(url));
  }
  ~CloudUrl() {
    if (had_)
      qputenv("RIDODA_CLOUD_URL", old_);
    else
      qunsetenv("RIDODA_CLOUD_URL");
  }

 private:
  bool had_ = false;
  QByteArray old_;
};

// A sign-in endpoint whose replies a test scripts, recording what it was sent.
struct ScriptedCloud {
  struct Hit {
    std::string path;
    std::string body;
  };
  cloud_standin::LoopbackServer server;
  // Guards hits: the handlers run on the HTTP server's threads while the test body reads from the
  // main thread.
  std::mutex mutex;
  std::vector<Hit> hits;

  using Reply = std::function<void(httplib::Response&)>;
  // Registers a handler for POST only, so a redirect followed with GET would leave no hit and
  // would not get the scripted reply. The handler keeps a pointer to this object, which therefore
  // must not be moved or destroyed while the server can still answer.
  void route(const std::string& path, Reply reply) {
    server.server().Post(path, [this, path, reply](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        // The hit is stored before the reply is written, so a client that has its answer can rely
        // on the hit being in the list. The lock ends before reply runs, which keeps scripted code
        // out of the locked section.
        hits.push_back({path, req.body});
      }
      reply(res);
    });
  }
  // Returns a copy made under the lock, so the caller can loop over it while further requests
  // arrive.
  std::vector<Hit> received() {
    std::lock_guard lock(mutex);
    return hits;
  }
  std::string url() const { return server.base_url(); }
};

// The body goes out exactly as given and is not checked, which lets a test send HTML labelled as
// JSON.
ScriptedCloud::Reply json_reply(int status, std::string body) {
  return [status, body](httplib::Response& res) {
    res.status = status;
    res.set_content(body, "application/json");
  };
}

ScriptedCloud::Reply redirect_reply(int status, std::string location, std::string body = "",
                                    std::string content_type = "text/html") {
  return [=](httplib::Response& res) {
    res.status = status;
    // An empty location leaves the header out altogether instead of sending it blank. The
    // "redirect without Location" case depends on this.
    if (!location.empty()) res.set_header("Location", location);
    res.set_content(body, content_type);
  };
}

// The smallest reply these tests count as a full success: a status of "success" plus a data
// object. The outcome table later looks for tok-1 to prove that the tokens were stored from this
// reply.
const char* kSuccess =
    R"({"status": "success", "data": {"api_token": "tok-1", "desktop_session_token": "desk-1", "customer_id": 5}})";

// Reads one field of a recorded form body by parsing it as a URL query. QUrlQuery turns %20 into a
// space but leaves a plus sign alone, so a password of three spaces is read back correctly only if
// the client sent it percent-encoded.
QString form_value(const std::string& body, const char* name) {
  return QUrlQuery(QString::fromStdString(body)).queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded);
}

// Clears the stored account record before and after a test. Without the first clearing, a leftover
// record could break the checks for an empty store; without the second, a successful sign-in would
// leak into whatever runs next.
class TenantLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { tm.clear_account_record(); }
  void TearDown() override { tm.clear_account_record(); }

  // Fills the fields and presses Connect.
  void sign_in(TenantLoginDialog& dialog, const QString& user, const QString& password) {
    dialog.username_input->setText(user);
    dialog.password_input->setText(password);
    // mouseClick returns after the clicked handlers have run. Tests read the status line and the
    // stored record right after this helper, so they count on the whole request being finished
    // inside the click.
    QTest::mouseClick(dialog.retry_button, Qt::LeftButton);
  }

  core::TenantManager tm;
};

}  // namespace

TEST(TenantLoginDialogUi, DefaultTextsAndLayout) {
  core::TenantManager tm;
  TenantLoginDialog dialog(&tm);
  // Without a language table the dialog uses its built-in texts, which are Turkish for the title
  // and English for the fields and buttons.
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bulut Hesabına Giriş"));
  EXPECT_EQ(dialog.username_input->placeholderText(), QStringLiteral("Username"));
  EXPECT_EQ(dialog.password_input->placeholderText(), QStringLiteral("Password"));
  EXPECT_EQ(dialog.password_input->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dialog.username_input->isClearButtonEnabled());
  EXPECT_EQ(dialog.cancel_button->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(dialog.retry_button->text(), QStringLiteral("Connect"));
  EXPECT_EQ(dialog.retry_button->objectName(), QStringLiteral("primaryButton"));
  EXPECT_TRUE(dialog.retry_button->isDefault());
  EXPECT_EQ(dialog.status_label->objectName(), QStringLiteral("status"));
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(dialog.minimumWidth(), 540);
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(dialog.tenant_manager, &tm);

  // A child widget reports itself visible only while its window is shown. The dialog must
  // therefore be on screen first, or the label would count as hidden whatever _set_status did.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.status_label->isVisible());
  EXPECT_GE(dialog.width(), 540);
  dialog._set_status(QStringLiteral("x"));
  EXPECT_TRUE(dialog.status_label->isVisible());
  dialog._set_status(QString());
  EXPECT_FALSE(dialog.status_label->isVisible());
}

TEST(TenantLoginDialogUi, TextsComeFromTheLanguageTable) {
  core::SafeLangDict lang;
  const std::pair<const char*, const char*> texts[] = {
      {"tenant_login_title", "Bulut Girişi"}, {"username_placeholder", "Kullanıcı adı"}, {"password", "Şifre"},
      {"cancel", "İptal"},                    {"connect", "Bağlan"},                      {"connecting", "Bağlanıyor..."},
  };
  for (const auto& [key, text] : texts) lang.insert(QString::fromUtf8(key), QString::fromUtf8(text));
  core::TenantManager tm;
  TenantLoginDialog dialog(&tm, lang);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bulut Girişi"));
  EXPECT_EQ(dialog.username_input->placeholderText(), QStringLiteral("Kullanıcı adı"));
  EXPECT_EQ(dialog.password_input->placeholderText(), QStringLiteral("Şifre"));
  EXPECT_EQ(dialog.cancel_button->text(), QStringLiteral("İptal"));

  // Loading swaps the button caption and locks both buttons and both fields. Leaving the loading
  // state must undo both, since a failed sign-in keeps the dialog open for another try.
  dialog._set_loading(true);
  EXPECT_EQ(dialog.retry_button->text(), QStringLiteral("Bağlanıyor..."));
  for (QWidget* w : std::initializer_list<QWidget*>{dialog.retry_button, dialog.cancel_button,
                                                     dialog.username_input, dialog.password_input})
    EXPECT_FALSE(w->isEnabled());
  dialog._set_loading(false);
  EXPECT_EQ(dialog.retry_button->text(), QStringLiteral("Bağlan"));
  EXPECT_TRUE(dialog.password_input->isEnabled());
}

TEST(TenantLoginDialogUi, StyleShadesFollowTheBackground) {
  // The background used when the colour map has none. The expected shades are worked out from it
  // with the same QColor calls, so the test pins the factors 110 and 108 and not the resulting hex
  // values.
  const QColor builtin(QStringLiteral("#F1F8E9"));
  const QString sheet = TenantLoginDialog::_style_sheet({});
  EXPECT_TRUE(sheet.contains(QStringLiteral("QFrame#card { background-color: #FFFFFF; border: 1px solid ") +
                             builtin.darker(110).name()));
  EXPECT_TRUE(sheet.contains(QStringLiteral("background: ") + builtin.lighter(108).name() + QLatin1Char(';')));
  EXPECT_TRUE(sheet.contains(QStringLiteral("QLabel#title { font-size: 22px; font-weight: 700; color: #285430; }")));

  // With a near-white background the field colour is a fixed white. lighter(108) would reach white
  // too, since 250 × 1.08 = 270 is over 255, but QColor::name() writes lower case, so the
  // upper-case #FFFFFF matched here cannot come from it.
  const QString white = TenantLoginDialog::_style_sheet({{QStringLiteral("background"), QStringLiteral("#FAFAFA")}});
  EXPECT_TRUE(white.contains(QStringLiteral("QFrame#card { background-color: #FFFFFF;")));
  EXPECT_TRUE(white.contains(QStringLiteral("padding: 8px 10px; background: #FFFFFF;")));

  // On a dark background the card takes a slightly lighter shade of that background instead of
  // white, and the border becomes a fixed colour instead of a darker shade.
  const QColor dark(QStringLiteral("#202020"));
  const QString dim = TenantLoginDialog::_style_sheet({{QStringLiteral("background"), dark.name()}});
  EXPECT_TRUE(dim.contains(QStringLiteral("border: 1px solid #B7C6AE; border-radius: 12px")));
  EXPECT_TRUE(dim.contains(QStringLiteral("QFrame#card { background-color: ") + dark.lighter(105).name()));
}

TEST(TenantLoginDialogUi, CancelAndEscapeReject) {
  core::TenantManager tm;
  {
    TenantLoginDialog dialog(&tm);
    // exec() blocks in its own event loop, so the click has to be queued beforehand. A zero timer
    // fires once that loop is running.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.cancel_button, Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
  {
    TenantLoginDialog dialog(&tm);
    QTimer::singleShot(0, &dialog, [&dialog] {
      QWidget* modal = QApplication::activeModalWidget();
      QTest::keyClick(modal ? modal : &dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
}

TEST_F(TenantLoginTest, DemoAccountSignsInThroughTheStandin) {
  // Declared before the server that keeps its state file in it, so the folder is deleted only
  // after the server object is gone.
  QTemporaryDir state;
  cloud_standin::StandinSettings settings;
  settings.state_file = state.filePath(QStringLiteral("state.json")).toStdString();
  cloud_standin::CloudStandin standin(settings);
  standin.start();
  CloudUrl url(standin.base_url());

  TenantLoginDialog dialog(&tm);
  QTimer::singleShot(0, &dialog, [&] {
    // The two leading spaces check trimming: the stored customer_username must equal the plain
    // user name.
    sign_in(dialog, QStringLiteral("  ") + QString::fromStdString(settings.username),
            QString::fromStdString(settings.password));
    if (dialog.isVisible()) dialog.reject();  // a failed sign-in must not leave exec() waiting
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted) << dialog.status_label->text().toStdString();

  const core::AccountRecord record = tm.load_account_record();
  EXPECT_EQ(record.text("customer_username"), QString::fromStdString(settings.username));
  EXPECT_EQ(record.text("db_name"), QStringLiteral("ridoda_demo"));
  EXPECT_EQ(record.customer_id(), 1001);
  // _normalize_api_data gives a record with a db_pass key, but the record loaded back from the
  // store must not have one.
  EXPECT_FALSE(record.contains("db_pass"));
  const auto token = tm.get_api_token();
  ASSERT_TRUE(token);
  EXPECT_EQ(token->size(), 64);
  EXPECT_EQ(tm.get_desktop_session_token(), record.text("desktop_session_token"));
  // Logging out is done while the server is still running and the variable still points to it.
  EXPECT_TRUE(tm.logout_current_desktop_session());
}

TEST_F(TenantLoginTest, WrongPasswordShowsTheMessageAndStoresNothing) {
  cloud_standin::CloudStandin standin(cloud_standin::StandinSettings{});
  standin.start();
  CloudUrl url(standin.base_url());

  TenantLoginDialog dialog(&tm);
  dialog.show();
  sign_in(dialog, QStringLiteral("demo"), QStringLiteral("wrong"));
  // A dialog that was never closed already has the result Rejected, so this line shows only that
  // it was not accepted. That it stayed open is shown by the visibility check after it.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.status_label->isVisible());
  EXPECT_EQ(dialog.status_label->text(), QStringLiteral("Kullanici adi veya sifre hatali."));
  EXPECT_TRUE(dialog.retry_button->isEnabled());
  EXPECT_EQ(dialog.retry_button->text(), QStringLiteral("Connect"));
  EXPECT_EQ(dialog.password_input->text(), QStringLiteral("wrong"));
  EXPECT_TRUE(tm.load_account_record().empty());
  EXPECT_FALSE(tm.get_api_token());
}

TEST_F(TenantLoginTest, EmptyFieldsSendNothing) {
  ScriptedCloud cloud;
  // The server would accept any sign-in, so a request sent by mistake would show up as a hit and
  // also replace the expected status text.
  cloud.route("/api/login.php", json_reply(200, kSuccess));
  cloud.server.start();
  CloudUrl url(cloud.url());

  TenantLoginDialog dialog(&tm);
  // A user name of blanks counts as empty, and so does a password with no characters. A password
  // made of blanks is a different case: it is sent, as the next test shows.
  for (const auto& [user, password] : {std::pair{QStringLiteral("   "), QStringLiteral("pw")},
                                       std::pair{QStringLiteral("demo"), QString()}}) {
    sign_in(dialog, user, password);
    EXPECT_EQ(dialog.status_label->text(), QStringLiteral("Lutfen kullanici adi ve sifre alanlarini doldurun."));
  }
  EXPECT_TRUE(cloud.received().empty());
}

TEST_F(TenantLoginTest, FormCarriesTrimmedUserAndPasswordAsTyped) {
  ScriptedCloud cloud;
  cloud.route("/api/login.php", json_reply(200, R"({"status": "error"})"));
  cloud.server.start();
  CloudUrl url(cloud.url());

  TenantLoginDialog dialog(&tm);
  sign_in(dialog, QStringLiteral("  ayşe  "), QStringLiteral("   "));
  const auto hits = cloud.received();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(form_value(hits[0].body, "username"), QStringLiteral("ayşe"));
  EXPECT_EQ(form_value(hits[0].body, "password"), QStringLiteral("   "));
  EXPECT_EQ(form_value(hits[0].body, "device_name"), TenantLoginDialog::_device_name_from(QSysInfo::machineHostName()));
  // Pins the field order of the body as well: username comes first.
  EXPECT_TRUE(hits[0].body.rfind("username=", 0) == 0);
  // The scripted refusal has no message, so the dialog falls back to its general text.
  EXPECT_EQ(dialog.status_label->text(), QStringLiteral("Giris basarisiz."));
  EXPECT_EQ(TenantLoginDialog::_device_name_from(QStringLiteral("  ")), QStringLiteral("PC"));
  EXPECT_EQ(TenantLoginDialog::_device_name_from(QStringLiteral(" kasa-1 ")), QStringLiteral("kasa-1"));
}

TEST_F(TenantLoginTest, EnterInAFieldSignsInOnce) {
  ScriptedCloud cloud;
  cloud.route("/api/login.php", json_reply(200, R"({"status": "error", "message": "Hayir"})"));
  cloud.server.start();
  CloudUrl url(cloud.url());

  TenantLoginDialog dialog(&tm);
  dialog.show();
  // The fields can take keyboard focus only in a window that is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.username_input->setText(QStringLiteral("demo"));
  dialog.password_input->setText(QStringLiteral("pw"));
  for (QLineEdit* field : {dialog.username_input, dialog.password_input}) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
  }
  // One request for each of the two fields. Enter could reach both the field's own signal and the
  // dialog's default button; if both started a sign-in, the count would be 4. The refusal keeps
  // the dialog open, so the second field can be tried in the same dialog.
  EXPECT_EQ(cloud.received().size(), 2u);
  EXPECT_EQ(dialog.status_label->text(), QStringLiteral("Hayir"));
}

TEST_F(TenantLoginTest, ReplyOutcomesOnTheStatusLine) {
  // One scripted exchange: the replies by path, the status text to expect and the paths that must
  // be requested, in that order. A route missing from expected_paths proves that a redirect was
  // not followed.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, ScriptedCloud::Reply>> routes;
    QString status;  // empty: accepted
    std::vector<std::string> expected_paths;
  };
  // The table fixes these redirect rules: at most two hops are followed, the second only when the
  // reply that asks for it has a JSON body. Relative targets are resolved against the login URL,
  // even on the second hop: "two" sent by /a/one leads to /api/two, not /a/two. After two hops the
  // next reply is read as the answer even if it is a redirect. For an error status the text is the
  // message, then the code, then the HTTP status line; a message of blanks skips the code as well.
  const Case cases[] = {
      {"303 is followed with a POST", {{"/api/login.php", redirect_reply(303, "/api/v2/login.php")},
                                       {"/api/v2/login.php", json_reply(200, kSuccess)}},
       QString(), {"/api/login.php", "/api/v2/login.php"}},
      {"302 to a relative path", {{"/api/login.php", redirect_reply(302, "v2.php")},
                                  {"/api/v2.php", json_reply(200, kSuccess)}},
       QString(), {"/api/login.php", "/api/v2.php"}},
      {"redirect without Location", {{"/api/login.php", redirect_reply(302, "")}},
       QStringLiteral("Sunucuya baglanilamadi: API yonlendirme adresi alinamadi."), {"/api/login.php"}},
      {"second redirect with HTML body", {{"/api/login.php", redirect_reply(302, "/a")},
                                          {"/a", redirect_reply(302, "/b", "<html></html>")},
                                          {"/b", json_reply(200, kSuccess)}},
       QStringLiteral("Sunucuya baglanilamadi: Sunucudan gecersiz JSON yaniti alindi."), {"/api/login.php", "/a"}},
      {"second redirect with JSON body, resolved against the login URL",
       {{"/api/login.php", redirect_reply(307, "/a/one")},
        {"/a/one", redirect_reply(308, "two", R"({"status": "moved"})", "application/json")},
        {"/api/two", json_reply(200, kSuccess)}},
       QString(), {"/api/login.php", "/a/one", "/api/two"}},
      {"third redirect is not followed", {{"/api/login.php", redirect_reply(302, "/a")},
                                          {"/a", redirect_reply(302, "/b", R"({"x": 1})", "application/json")},
                                          {"/b", redirect_reply(302, "/c", R"({"status": "success"})", "application/json")}},
       QStringLiteral("Sunucu yanitinda hesap bilgisi bulunamadi."), {"/api/login.php", "/a", "/b"}},
      {"status in other case is a refusal", {{"/api/login.php", json_reply(200, R"({"status": "SUCCESS", "data": {}})")}},
       QStringLiteral("Giris basarisiz."), {"/api/login.php"}},
      {"refusal message", {{"/api/login.php", json_reply(200, R"({"message": "Hesap askida", "data": {}})")}},
       QStringLiteral("Hesap askida"), {"/api/login.php"}},
      {"401 with message", {{"/api/login.php", json_reply(401, R"({"message": "Yetkisiz", "code": "C"})")}},
       QStringLiteral("Sunucuya baglanilamadi: Yetkisiz"), {"/api/login.php"}},
      {"500 with code only", {{"/api/login.php", json_reply(500, R"({"code": "E_DB"})")}},
       QStringLiteral("Sunucuya baglanilamadi: E_DB"), {"/api/login.php"}},
      {"401 without message or code", {{"/api/login.php", json_reply(401, R"({"status": "error"})")}},
       QStringLiteral("Sunucuya baglanilamadi: HTTP 401 Unauthorized"), {"/api/login.php"}},
      {"blank message hides the code", {{"/api/login.php", json_reply(400, R"({"message": "  ", "code": "C"})")}},
       QStringLiteral("Sunucuya baglanilamadi: HTTP 400 Bad Request"), {"/api/login.php"}},
      {"200 that is not JSON", {{"/api/login.php", json_reply(200, "<html>hi</html>")}},
       QStringLiteral("Sunucuya baglanilamadi: Sunucudan gecersiz JSON yaniti alindi."), {"/api/login.php"}},
      {"data of the wrong kind", {{"/api/login.php", json_reply(200, R"({"status": "success", "data": "x"})")}},
       QStringLiteral("Sunucu yanitinda hesap bilgisi bulunamadi."), {"/api/login.php"}},
  };
  for (const Case& c : cases) {
    // An accepted case leaves a record behind, which would make the check for an empty store fail
    // in a later refused case.
    tm.clear_account_record();
    ScriptedCloud cloud;
    for (const auto& [path, reply] : c.routes) cloud.route(path, reply);
    cloud.server.start();
    CloudUrl url(cloud.url());

    TenantLoginDialog dialog(&tm);
    sign_in(dialog, QStringLiteral("demo"), QStringLiteral("pw"));
    std::vector<std::string> paths;
    for (const auto& hit : cloud.received()) {
      paths.push_back(hit.path);
      // Checked on every hop, since a redirected request must carry the form again. A 303 would
      // normally turn the POST into a GET and drop the body.
      EXPECT_EQ(form_value(hit.body, "password"), QStringLiteral("pw")) << c.name;
    }
    EXPECT_EQ(paths, c.expected_paths) << c.name;
    if (c.status.isEmpty()) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name << ": " << dialog.status_label->text().toStdString();
      EXPECT_EQ(tm.get_api_token(), QStringLiteral("tok-1")) << c.name;
    } else {
      EXPECT_EQ(dialog.status_label->text(), c.status) << c.name;
      EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
      EXPECT_TRUE(tm.load_account_record().empty()) << c.name;
      EXPECT_TRUE(dialog.retry_button->isEnabled()) << c.name;
    }
  }
}

TEST_F(TenantLoginTest, RedirectNeverTakesThePasswordElsewhere) {
  // A second server on its own port, addressed as localhost, plays the other site. It would answer
  // with success, so following the redirect would sign the user in.
  ScriptedCloud other;
  other.route("/steal", json_reply(200, kSuccess));
  other.server.start();
  ScriptedCloud cloud;
  const std::string elsewhere = "http://localhost:" + std::to_string(other.server.port()) + "/steal";
  // 307 tells a client to repeat the same method and body, so a client that obeyed it would post
  // the password to the new address.
  cloud.route("/api/login.php", redirect_reply(307, elsewhere));
  cloud.server.start();
  CloudUrl url(cloud.url());

  TenantLoginDialog dialog(&tm);
  sign_in(dialog, QStringLiteral("demo"), QStringLiteral("pw"));
  // The decisive check: an error on the status line alone could also appear after the form had
  // already been sent.
  EXPECT_TRUE(other.received().empty());
  EXPECT_TRUE(dialog.status_label->text().startsWith(
      QStringLiteral("Sunucuya baglanilamadi: API yonlendirme adresi guvenli degil")))
      << dialog.status_label->text().toStdString();
  EXPECT_TRUE(tm.load_account_record().empty());
}

TEST_F(TenantLoginTest, NoConnectionAndStoreFailureStayOpen) {
  int closed_port = 0;
  {
    cloud_standin::LoopbackServer server;
    // The server is started only to get a port number and is destroyed at the end of the block,
    // which leaves a port where nothing should be listening.
    closed_port = server.start();
  }
  {
    CloudUrl url("http://127.0.0.1:" + std::to_string(closed_port));
    TenantLoginDialog dialog(&tm);
    sign_in(dialog, QStringLiteral("demo"), QStringLiteral("pw"));
    EXPECT_TRUE(dialog.status_label->text().startsWith(QStringLiteral("Sunucuya baglanilamadi: ")));
    // The text after the prefix comes from the failed connection and may differ between systems,
    // so the test asks only that there is some.
    EXPECT_GT(dialog.status_label->text().size(), QStringLiteral("Sunucuya baglanilamadi: ").size());
    EXPECT_TRUE(dialog.retry_button->isEnabled());
  }

  ScriptedCloud cloud;
  cloud.route("/api/login.php", json_reply(200, kSuccess));
  cloud.server.start();
  CloudUrl url(cloud.url());
  // A folder where the record file belongs makes the store fail.
  const QString record_path = core::AccountStore(core::get_app_data_directory()).record_path();
  // mkpath creates a folder under the record file's own name and puts another folder in it.
  // Because it is not empty, it cannot simply be replaced by a file or removed with a plain rmdir.
  ASSERT_TRUE(QDir().mkpath(record_path + QStringLiteral("/blocked")));
  TenantLoginDialog dialog(&tm);
  sign_in(dialog, QStringLiteral("demo"), QStringLiteral("pw"));
  // Removed straight after the sign-in, so that the fixture's clearing and later tests find the
  // path free again.
  QDir(record_path).removeRecursively();
  EXPECT_TRUE(dialog.status_label->text().startsWith(QStringLiteral("Hesap bilgileri kaydedilemedi: ")))
      << dialog.status_label->text().toStdString();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST(TenantLoginReplies, ParseErrorsAndSuccess) {
  core::http_client::HttpResponse reply;
  reply.status = 200;
  reply.body = R"({"status": "success"})";
  EXPECT_EQ(TenantLoginDialog::_parse_api_response(reply), json({{"status", "success"}}));
  // Valid JSON but not an object, which is refused even with status 200.
  reply.body = "[1]";
  EXPECT_THROW(TenantLoginDialog::_parse_api_response(reply), core::RidodaError);
  reply.status = 502;
  reply.reason = QStringLiteral("Bad Gateway");
  reply.body = "  \n";
  try {
    TenantLoginDialog::_parse_api_response(reply);
    // Reached only if the call returned normally, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const core::RidodaError& error) {
    EXPECT_EQ(error.qmessage(), QStringLiteral("HTTP 502 Bad Gateway"));
  }
}

TEST(TenantLoginReplies, CustomerRowChoice) {
  // The login name matches neither row, so the database name decides. "SHOP_B " equals "shop_b"
  // once blanks and case are ignored, which picks the second row.
  const json source = {{"db_name", "shop_b"}};
  const json two_rows = json::array({{{"username", "x"}, {"mysql_db_name", "shop_a"}},
                                     {{"username", "y"}, {"mysql_db_name", "SHOP_B "}}});
  EXPECT_EQ(TenantLoginDialog::_pick_customer_from_list(two_rows, source, QStringLiteral("nobody"))["username"], "y");

  // Both rows match the login name after trimming and ignoring case. The second wins because it
  // has a last login date and the first has none.
  const json by_login = json::array({{{"username", "demo"}, {"id", 1}},
                                     {{"username", " DEMO "}, {"last_pc_login_date", "2026-01-01"}, {"id", 2}}});
  EXPECT_EQ(TenantLoginDialog::_pick_customer_from_list(by_login, json::object(), QStringLiteral("demo"))["id"], 2);

  // With nothing to tell the rows apart, the first one is kept.
  const json equal = json::array({{{"username", "a"}, {"id", 1}}, {{"username", "b"}, {"id", 2}}});
  EXPECT_EQ(TenantLoginDialog::_pick_customer_from_list(equal, json::object(), QStringLiteral("z"))["id"], 1);

  // Row 2 has both keys, and its mysql_db_user must be the one compared: "u2" matches "U2". Read
  // through db_user, both rows would hold "u1", neither would match, and row 1 would win as the
  // first.
  const json db_user_rows = json::array({{{"db_user", "u1"}, {"id", 1}}, {{"mysql_db_user", "u2"}, {"db_user", "u1"}, {"id", 2}}});
  EXPECT_EQ(TenantLoginDialog::_pick_customer_from_list(db_user_rows, json{{"mysql_db_user", "U2"}}, QString())["id"], 2);

  // Texts, numbers and empty objects do not count as rows, so nothing is left to choose and the
  // result is an empty object.
  EXPECT_EQ(TenantLoginDialog::_pick_customer_from_list(json::array({"a", 1, json::object()}), json::object(),
                                                        QStringLiteral("x")),
            json::object());
}

TEST(TenantLoginReplies, AccountRecordFromReply) {
  // Top-level values win over the customer object's; tokens come from the source only.
  const json data = {{"db_name", " top_db "},
                     {"db_pass", " secret "},
                     {"api_token", " t "},
                     {"customer", {{"db_name", "row_db"}, {"api_token", "row_token"}, {"email", " a@b.c "},
                                   {"phone", "555"}, {"customer_id", "77"}}}};
  const json record = TenantLoginDialog::_normalize_api_data(data, QStringLiteral("demo"));
  // ordered_json keeps insertion order, so comparing the lists fixes the order of the twelve keys
  // as well as their names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  const std::vector<std::string> expected_keys = {
      "db_host",   "db_name",      "db_user",      "db_pass",     "customer_username",     "customer_email",
      "customer_phone", "api_token", "api_token_expires_at", "desktop_session_token",
      "desktop_session_token_expires_at", "customer_id"};
  EXPECT_EQ(keys, expected_keys);
  EXPECT_EQ(record["db_name"], "top_db");
  // The password and the tokens keep their surrounding blanks, while names and the e-mail address
  // are trimmed. A blank may be part of a secret.
  EXPECT_EQ(record["db_pass"], " secret ");
  EXPECT_EQ(record["api_token"], " t ");
  EXPECT_EQ(record["customer_email"], "a@b.c");
  EXPECT_EQ(record["customer_phone"], "555");
  EXPECT_EQ(record["customer_username"], "demo");
  EXPECT_EQ(record["customer_id"], "77");  // as received
  EXPECT_EQ(record["db_host"], core::TenantManager::DEFAULT_VPS_HOST().toStdString());

  const json numeric = TenantLoginDialog::_normalize_api_data(json{{"customer_id", 12}, {"username", "u"}}, "demo");
  EXPECT_EQ(numeric["customer_id"], 12);
  EXPECT_EQ(numeric["customer_username"], "u");

  // An array of texts: no row, every field takes its fallback.
  const json texts = TenantLoginDialog::_normalize_api_data(json::array({"a", "b"}), QStringLiteral("demo"));
  EXPECT_EQ(texts["customer_username"], "demo");
  EXPECT_EQ(texts["customer_id"], 0);
  EXPECT_EQ(texts["db_name"], "");
  EXPECT_EQ(texts["db_host"], core::TenantManager::DEFAULT_VPS_HOST().toStdString());

  // Empty values (0, false, "") fall through to the next source.
  const json zeros = TenantLoginDialog::_normalize_api_data(
      json{{"customer_id", 0}, {"db_host", ""}, {"host", false}, {"mysql_host", " h "},
           {"customers", json::array({{{"customer_id", 9}, {"username", "r"}}})}},
      QStringLiteral("demo"));
  EXPECT_EQ(zeros["customer_id"], 9);
  EXPECT_EQ(zeros["db_host"], "h");
  EXPECT_EQ(zeros["customer_username"], "r");
}

TEST(TenantLoginReplies, ExtractRowRules) {
  // A known key is enough to make the object itself count as the row, even when its value is null.
  // An object with only unknown keys, as in the next check, gives an empty row.
  EXPECT_EQ(TenantLoginDialog::_extract_customer_row(json{{"email", nullptr}, {"x", 1}}, "u"),
            json({{"email", nullptr}, {"x", 1}}));
  EXPECT_EQ(TenantLoginDialog::_extract_customer_row(json{{"x", 1}}, "u"), json::object());
  // An empty customer object is taken as the answer and hides the user name beside it. An empty
  // entry in a customers list does not: there the search goes on to the outer object, as the last
  // check shows.
  EXPECT_EQ(TenantLoginDialog::_extract_customer_row(json{{"customer", json::object()}, {"username", "s"}}, "u"),
            json::object());
  EXPECT_EQ(TenantLoginDialog::_extract_customer_row(
                json{{"customers", json::array({json::object()})}, {"username", "s"}}, "u")["username"],
            "s");
}
