#pragma once

// Installation B as the test drives it: this executable started again with `kPeerVariable` set,
// one command a line (fields split by tabs) in, one answer line in out.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace acceptance {

inline constexpr const char* kPeerVariable = "RIDODA_ACCEPTANCE_PEER";
inline constexpr const char* kReadyLine = "@@ ready";
inline constexpr const char* kAnswerPrefix = "@@ ";

class PeerProcess {
 public:
  ~PeerProcess() { stop(); }

  // Starts B and waits for it to be signed in. The shard settings of the test run must not reach
  // it: B runs only its own serving test.
  bool start(int timeout_ms) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.insert(QString::fromLatin1(kPeerVariable), QStringLiteral("1"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=PeerInstallation.Serve"), QStringLiteral("--gtest_brief=1")});
    return read_line_starting(kReadyLine, timeout_ms).has_value();
  }

  // Sends one command and returns its answer (empty when B gave none in time). The caller's event
  // loop keeps running meanwhile.
  QJsonObject ask(const QStringList& command, int timeout_ms) {
    process_.write(command.join(QLatin1Char('\t')).toUtf8() + '\n');
    const std::optional<QByteArray> line = read_line_starting(kAnswerPrefix, timeout_ms);
    if (!line) return {};
    return QJsonDocument::fromJson(line->mid(static_cast<qsizetype>(qstrlen(kAnswerPrefix)))).object();
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.write("quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(30000)) process_.kill();
    process_.waitForFinished(5000);
  }

 private:
  std::optional<QByteArray> read_line_starting(const char* prefix, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout_ms) {
      while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith(prefix)) return line;
      }
      if (process_.state() == QProcess::NotRunning) return std::nullopt;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      process_.waitForReadyRead(20);
    }
    return std::nullopt;
  }

  QProcess process_;
};

}  // namespace acceptance
