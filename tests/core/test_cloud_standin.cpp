#include "core/http_client.h"

#include "cloud_standin/loopback_server.h"
#include "cloud_standin/standin_server.h"

#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace hc = core::http_client;
using json = nlohmann::ordered_json;

namespace {

// The build directory macro is joined to the rest of the path at compile time, so the executable
// has to be built in that same tree before these tests run.
const QString kStandinProgram = QStringLiteral(RIDODA_BINARY_DIR "/cloud_standin/ridoda-cloud-standin");

// Starts the executable on a free port and waits for its address line.
struct StandinProcess {
  QProcess process;
  QString base_url;

  StandinProcess(const QString& state_file, const QString& port_file) {
    process.setProgram(kStandinProgram);
    // Port 0 asks the system for a free port, so the real one is known only after the program has
    // started and is read from its output.
    process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), port_file,
                          QStringLiteral("--state"), state_file});
    process.start();
    // The first capture is the whole address and the second the port digits; the dots are escaped
    // so that they match literally.
    const QRegularExpression line(QStringLiteral("listening on (http://127\\.0\\.0\\.1:(\\d+))"));
    QByteArray seen;
    // Output can arrive in pieces, so the text is collected and searched again after each one. The
    // 5000 ms limits each wait, not the whole loop. If the program exits or stays silent, base_url
    // is left empty, which callers check before using it.
    while (process.waitForReadyRead(5000)) {
      seen += process.readAllStandardOutput();
      const auto match = line.match(QString::fromUtf8(seen));
      if (match.hasMatch()) {
        base_url = match.captured(1);
        break;
      }
    }
  }
  ~StandinProcess() {
    // A failed ASSERT leaves the test early, and this then ends a program that is still running.
    // After a normal stop there is nothing left to kill.
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(2000);
    }
  }
};

QByteArray read_file(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

json get_json(const QString& url) {
  const auto reply = hc::get(QUrl(url), hc::request_options());
  EXPECT_EQ(reply.status, 200) << url.toStdString();
  // With exceptions switched off, a body that is not JSON gives a discarded value instead of
  // throwing, and is_object() on it is false.
  return json::parse(reply.body.toStdString(), nullptr, false);
}

hc::HttpResponse logout(const QString& base_url, const std::string& token) {
  hc::RequestOptions options = hc::request_options();
  options.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + QString::fromStdString(token));
  return hc::post_json(QUrl(base_url + QStringLiteral("/api/session/desktop_logout.php")),
                       R"({"hardware_id": "h-1"})", options);
}

}  // namespace

TEST(CloudStandinProgram, RunsOnItsOwnAndStopsOnSigterm) {
  ASSERT_TRUE(QFile::exists(kStandinProgram)) << kStandinProgram.toStdString();
  QTemporaryDir dir;
  // The state folder does not exist yet in the fresh temporary directory, so the program has to
  // create it before it can save a session.
  const QString state = dir.filePath(QStringLiteral("state/standin.json"));
  const QString port_file = dir.filePath(QStringLiteral("port"));

  // Declared outside the block because the token must outlive the first process to be used against
  // the second.
  std::string desktop_token;
  {
    StandinProcess standin(state, port_file);
    ASSERT_FALSE(standin.base_url.isEmpty()) << standin.process.readAllStandardError().toStdString();
    // The port file and the printed address must name the same port; trimming removes a line end
    // from the file's text.
    EXPECT_EQ(QStringLiteral("http://127.0.0.1:") + QString::fromUtf8(read_file(port_file)).trimmed(),
              standin.base_url);
    EXPECT_EQ(get_json(standin.base_url)["status"], "ok");

    const auto reply = hc::post_form(QUrl(standin.base_url + QStringLiteral("/api/login.php")),
                                     {{QStringLiteral("username"), QStringLiteral("demo")},
                                      {QStringLiteral("password"), QStringLiteral("demo1234")},
                                      {QStringLiteral("device_name"), QStringLiteral("PC")}},
                                     hc::request_options());
    const json body = json::parse(reply.body.toStdString());
    ASSERT_EQ(body["status"], "success");
    desktop_token = body["data"]["desktop_session_token"].get<std::string>();

    standin.process.terminate();  // SIGTERM
    ASSERT_TRUE(standin.process.waitForFinished(5000));
    // A process that simply died from the signal would be reported as a crash exit, so a normal
    // exit with code 0 shows that the program handled the signal itself.
    EXPECT_EQ(standin.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(standin.process.exitCode(), 0);
    EXPECT_TRUE(standin.process.readAllStandardOutput().contains("stopped"));
  }

  // The session survives a restart through the state file, and ends once.
  StandinProcess again(state, port_file);
  ASSERT_FALSE(again.base_url.isEmpty());
  EXPECT_EQ(logout(again.base_url, desktop_token).status, 200);
  EXPECT_EQ(logout(again.base_url, desktop_token).status, 401);
  again.process.terminate();
  EXPECT_TRUE(again.process.waitForFinished(5000));
}

TEST(CloudStandinProgram, RefusesABadPort) {
  QProcess process;
  // A port number has 16 bits, so 65535 is the highest and 70000 must be refused.
  process.start(kStandinProgram, {QStringLiteral("--port"), QStringLiteral("70000")});
  ASSERT_TRUE(process.waitForFinished(5000));
  EXPECT_EQ(process.exitCode(), 2);
}

TEST(CloudStandinServer, ServesDemoRatesAndRefusesUnknownTokens) {
  cloud_standin::CloudStandin standin(cloud_standin::StandinSettings{});
  standin.start();
  const QString base = QString::fromStdString(standin.base_url());

  const json rates = get_json(base + QStringLiteral("/kurlar/kurlar.json"));
  ASSERT_TRUE(rates.is_object());
  for (const char* code : {"USD", "EUR", "GBP", "gram-altin", "ceyrek-altin", "yarim-altin", "tam-altin",
                           "cumhuriyet-altini", "22-ayar-bilezik", "gumus"}) {
    // Must stop the test on a missing code, because indexing a const json object with an absent
    // key is undefined.
    ASSERT_TRUE(rates.contains(code)) << code;
    EXPECT_TRUE(rates[code].contains("Alış")) << code;
    EXPECT_TRUE(rates[code].contains("Satış")) << code;
  }
  const json fallback = get_json(base + QStringLiteral("/today.json"));
  // This second source names its fields differently from the first, Buying and Selling in place of
  // Alış and Satış, and gives prices as text.
  EXPECT_EQ(fallback["USD"]["Buying"], "34.1250");
  EXPECT_EQ(fallback["gram-altin"]["Selling"], "2958.40");

  EXPECT_EQ(logout(base, "not-a-session").status, 401);
  // An empty token still sends the Authorization header, with nothing after the word Bearer, and
  // is refused in the same way as an unknown one.
  EXPECT_EQ(logout(base, "").status, 401);

  const auto missing = hc::post_form(QUrl(base + QStringLiteral("/api/login.php")),
                                     {{QStringLiteral("username"), QStringLiteral("demo")}}, hc::request_options());
  EXPECT_EQ(missing.status, 400);
}

// A test that stops the stand-in to play an unreachable service must not find another process's
// server answering on the freed port.
TEST(CloudStandinServer, AStoppedStandinKeepsItsPortAndRefusesCalls) {
  cloud_standin::CloudStandin standin(cloud_standin::StandinSettings{});
  const int port = standin.start();
  const QString base = QString::fromStdString(standin.base_url());
  ASSERT_EQ(get_json(base + QStringLiteral("/today.json")).is_object(), true);
  standin.stop();

  // The client reports a failed call by throwing HttpError, not by returning a reply with some
  // status.
  EXPECT_THROW(hc::get(QUrl(base + QStringLiteral("/today.json")), hc::request_options()), hc::HttpError);
  cloud_standin::LoopbackServer other;
  // The stopped object still exists and keeps the port reserved, so a second server cannot bind
  // it.
  EXPECT_THROW(other.start("127.0.0.1", port), std::runtime_error);
}

TEST(CloudStandinServer, AccountComesFromSettings) {
  cloud_standin::StandinSettings settings;
  settings.username = "magaza";
  // The spaces, the ç and the ampersand must all survive form encoding. An unescaped ampersand
  // would end the field early, and the server would compare just the part before it.
  settings.password = "çok gizli & uzun";
  cloud_standin::CloudStandin standin(settings);
  standin.start();
  const QUrl login(QString::fromStdString(standin.base_url()) + QStringLiteral("/api/login.php"));
  const auto sign_in = [&](const QString& user, const QString& password) {
    const auto reply = hc::post_form(login,
                                     {{QStringLiteral("username"), user},
                                      {QStringLiteral("password"), password},
                                      {QStringLiteral("device_name"), QStringLiteral("PC")}},
                                     hc::request_options());
    return json::parse(reply.body.toStdString());
  };
  // Settings replace the default account and do not add to it, so the demo login that works
  // elsewhere is refused here.
  EXPECT_EQ(sign_in(QStringLiteral("demo"), QStringLiteral("demo1234"))["status"], "error");
  const json ok = sign_in(QStringLiteral("magaza"), QStringLiteral("çok gizli & uzun"));
  ASSERT_EQ(ok["status"], "success");
  EXPECT_EQ(ok["data"]["customers"][0]["username"], "magaza");
}
