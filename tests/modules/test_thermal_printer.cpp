/*
 * Prints jewellery tags through ThermalPrinterManager and checks the bytes, the route and the
 * error log. The seams struct replaces the process runner, the spooler, the network and the port,
 * so a job ends in a loopback listener, in a recorded call or in a small shell script. A job is
 * first built in one of two printer languages, then goes to the address if there is one, otherwise
 * to the named printer through lpr or the Windows spooler. Each failure has to return false and
 * leave one matching error line.
 */
#include "core/scoped_env.h"
#include "support/window_fixture.h"
#include "test_thermal_printer_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using hardware::ThermalPrinterManager;
using hardware::ThermalPrinterSeams;
using printertest::LoopbackListener;
using printertest::RecordingRunner;
using printertest::RecordingSpooler;
using printertest::ScriptedNetwork;

// Longer than the 15 characters printed on a tag, and with letters that take two bytes in UTF-8,
// so a cut by bytes and a cut by characters would give different jobs.
const QString NAME = QStringLiteral("Şık Çeyrek Altın Küpe");  // 21 characters, 26 bytes
const QString BARCODE = QStringLiteral("2000000012345");
// Prefix of the expected log lines. It includes the level, so a message logged as a warning would
// not be counted.
const QString LOGGER = QStringLiteral("modules.hardware.thermal_printer - ERROR - ");

// An unreadable file gives a text that no job equals, so the test fails visibly. An empty result
// could pass for an empty job.
QByteArray golden(const char* file) {
  QFile f(QStringLiteral(RIDODA_SOURCE_DIR "/tests/modules/golden/") + QString::fromLatin1(file));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing golden file");
}

// Builds the seams for a manager that starts no real process. A runner is always present, but the
// spooler stays null unless it is passed in, which one test below relies on.
ThermalPrinterSeams seams(quint16 port, std::shared_ptr<RecordingRunner> runner = nullptr,
                          std::shared_ptr<RecordingSpooler> spooler = nullptr, const QString& platform = {}) {
  ThermalPrinterSeams s;
  s.runner = runner ? runner : std::make_shared<RecordingRunner>();
  s.spooler = std::move(spooler);
  s.network = std::make_shared<ScriptedNetwork>();
  s.platform = platform;
  s.printer_port = port;
  return s;
}

TEST(ThermalPrinterJobs, ListenerReceivesTheGoldenJobOfEachLanguage) {
  struct Case {
    std::optional<QString> language;
    const char* golden;
  };
  // Only the exact text "ZPL" or an omitted argument selects ZPL. Anything else, even "zpl" or an
  // empty string, gives TSPL.
  const Case cases[] = {{std::nullopt, "thermal_tag.zpl"},
                        {QStringLiteral("ZPL"), "thermal_tag.zpl"},
                        {QStringLiteral("TSPL"), "thermal_tag.tspl"},
                        {QStringLiteral("zpl"), "thermal_tag.tspl"},
                        {QStringLiteral(""), "thermal_tag.tspl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language.value_or(QStringLiteral("<omitted>")).toStdString());
    LoopbackListener printer;
    ASSERT_TRUE(printer.listening());
    const ThermalPrinterManager manager(QString(), QStringLiteral("127.0.0.1"), seams(printer.port()));
    // Leaving the argument out needs a call of its own, because the default value is part of what
    // is tested.
    const bool sent = c.language ? manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}, *c.language)
                                 : manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {});
    EXPECT_TRUE(sent);
    const auto jobs = printer.received(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], golden(c.golden));
  }
}

TEST(ThermalPrinterJobs, ValuesGoOutAsTheCallerWroteThem) {
  struct Case {
    QString language, name, karat, weight, price, barcode;
    QByteArray expected;
  };
  // Characters that control one language are plain text in the other: the ZPL row prints double
  // quotes and the TSPL row prints ~ and ^. Decimal commas, units and thousands points must arrive
  // unchanged, and "ü" goes out as its two UTF-8 bytes.
  const Case cases[] = {
      {QStringLiteral("ZPL"), QStringLiteral("Bilezik"), QStringLiteral("22 Ayar"), QStringLiteral("5,25 gr"),
       QStringLiteral("12.500 \"TL\""), QStringLiteral("ABC-123"),
       "^XA\n^PW320\n^LL200\n^FO20,20^A0N,25,25^FDBilezik^FS\n^FO20,50^A0N,20,20^FD22 Ayar^FS\n"
       "^FO180,50^A0N,20,20^FD5,25 gr^FS\n^FO20,80^A0N,20,20^FD12.500 \"TL\"^FS\n"
       "^FO50,110^BCN,50,Y,N,N^FDABC-123^FS\n^XZ"},
      {QStringLiteral("TSPL"), QStringLiteral("Yüzük ~14^"), QStringLiteral("14K"), QStringLiteral("3,10 gr"),
       QStringLiteral("4.750 TL"), QStringLiteral("2000000000019"),
       "SIZE 40 mm, 25 mm\nGAP 2 mm, 0 mm\nDIRECTION 1\nCLS\n"
       "TEXT 20,20,\"TSS24.BF2\",0,1,1,\"Y\xc3\xbcz\xc3\xbck ~14^\"\nTEXT 20,50,\"3\",0,1,1,\"14K\"\n"
       "TEXT 180,50,\"3\",0,1,1,\"3,10 gr\"\nTEXT 20,80,\"3\",0,1,1,\"4.750 TL\"\n"
       "BARCODE 50,110,\"128\",40,1,0,2,2,\"2000000000019\"\nPRINT 1,1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language.toStdString());
    LoopbackListener printer;
    const ThermalPrinterManager manager(QString(), QStringLiteral("127.0.0.1"), seams(printer.port()));
    EXPECT_TRUE(manager.print_jewelry_tag(c.name, c.barcode, c.karat, c.weight, c.price, c.language));
    const auto jobs = printer.received(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], c.expected);
  }
}

TEST(ThermalPrinterJobs, ValueThatWouldEndItsFieldIsRefused) {
  struct Case {
    QString language, name, karat, weight, price, barcode;
  };
  const QString ok = QStringLiteral("ok");
  // Each row puts the offending text into a single field, so every field has to be checked by
  // itself. ZPL refuses ^ and ~, which begin its commands. TSPL refuses the double quote that ends
  // its strings, and line breaks, which end its commands. The last row uses "zpl", which selects
  // TSPL, so the quote is refused there too.
  const Case cases[] = {
      {QStringLiteral("ZPL"), QStringLiteral("Kolye^FS^XZ"), ok, ok, ok, ok},
      {QStringLiteral("ZPL"), ok, QStringLiteral("~JA"), ok, ok, ok},
      {QStringLiteral("ZPL"), ok, ok, QStringLiteral("5^"), ok, ok},
      {QStringLiteral("ZPL"), ok, ok, ok, QStringLiteral("~"), ok},
      {QStringLiteral("ZPL"), ok, ok, ok, ok, QStringLiteral("12^34")},
      {QStringLiteral("TSPL"), QStringLiteral("Kolye\"\nPRINT 9"), ok, ok, ok, ok},
      {QStringLiteral("TSPL"), ok, ok, ok, QStringLiteral("1\""), ok},
      {QStringLiteral("TSPL"), ok, ok, ok, ok, QStringLiteral("1\"2")},
      {QStringLiteral("TSPL"), ok, QStringLiteral("22\nPRINT 9"), ok, ok, ok},
      {QStringLiteral("TSPL"), ok, ok, QStringLiteral("5\r"), ok, ok},
      {QStringLiteral("zpl"), ok, QStringLiteral("\""), ok, ok, ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.language + QLatin1Char(' ') + c.name + c.karat + c.weight + c.price + c.barcode).toStdString());
    LoopbackListener printer;
    auto runner = std::make_shared<RecordingRunner>();
    // Both a name and an address are given, so the checks below show that a refused tag takes
    // neither route.
    const ThermalPrinterManager manager(QStringLiteral("Etiket"), QStringLiteral("127.0.0.1"),
                                        seams(printer.port(), runner));
    const testsupport::LogLines log;
    EXPECT_FALSE(manager.print_jewelry_tag(c.name, c.barcode, c.karat, c.weight, c.price, c.language));
    // No connection at all is expected, which is stricter than an empty job: the values must be
    // checked before the printer is contacted.
    EXPECT_EQ(printer.connections_settled(), 0u);
    EXPECT_TRUE(runner->calls.empty());
    EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("Etiket gonderilmedi: ")), 1);
  }
}

TEST(ThermalPrinterJobs, NameIsCutAfterFifteenCharacters) {
  // One ring is a single character but two UTF-16 units in a QString and four bytes in UTF-8.
  // Cutting after 15 units would leave seven rings and half of an eighth; the expected result is
  // 15 whole rings, or 60 bytes.
  const QString rings = QString::fromUtf8("\xf0\x9f\x92\x8d").repeated(20);
  const std::pair<QString, QByteArray> rows[] = {
      // a command character past the cut is not printed, so the tag is not refused
      {QStringLiteral("ABCDEFGHIJKLMNO^XZ"), "ABCDEFGHIJKLMNO"},
      {QStringLiteral("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO"},
      {QStringLiteral("Küpe"), "K\xc3\xbcpe"},
      // characters outside the basic plane count once each
      {rings, QByteArray("\xf0\x9f\x92\x8d").repeated(15)},
  };
  for (const auto& [name, printed] : rows) {
    LoopbackListener printer;
    const ThermalPrinterManager manager(QString(), QStringLiteral("127.0.0.1"), seams(printer.port()));
    EXPECT_TRUE(manager.print_jewelry_tag(name, BARCODE, {}, {}, {}));
    const auto jobs = printer.received(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].contains("^FD" + printed + "^FS\n")) << jobs[0].toStdString();
  }
}

TEST(ThermalPrinterRouting, AddressWinsBlankAddressFallsToNameNeitherSendsNothing) {
  struct Case {
    QString name, ip;
    bool network, process, result;
    QString expected_name;
  };
  // Outer blanks are removed from both values before the route is chosen. An address of blanks
  // therefore counts as none and the name is used, and a name of blanks counts as none as well.
  // Blanks inside the name stay.
  const Case cases[] = {
      {QStringLiteral("Etiket"), QStringLiteral(" 127.0.0.1 "), true, false, true, QStringLiteral("Etiket")},
      {QStringLiteral("  Etiket Yazici \t"), QStringLiteral("   "), false, true, true, QStringLiteral("Etiket Yazici")},
      {QString(), QString(), false, false, false, QString()},
      {QStringLiteral(" "), QStringLiteral("\t"), false, false, false, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.name + QLatin1Char('|') + c.ip).toStdString());
    LoopbackListener printer;
    auto runner = std::make_shared<RecordingRunner>();
    auto spooler = std::make_shared<RecordingSpooler>();
    const ThermalPrinterManager manager(c.name, c.ip, seams(printer.port(), runner, spooler));
    EXPECT_EQ(manager.printer_name, c.expected_name);
    EXPECT_EQ(manager.printer_ip, c.network ? QStringLiteral("127.0.0.1") : QString());
    const testsupport::LogLines log;
    EXPECT_EQ(manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}), c.result);
    EXPECT_EQ(printer.connections_settled(), c.network ? 1u : 0u);
    // Stops the test on a wrong count, because calls[0] is read below.
    ASSERT_EQ(runner->calls.size(), c.process ? 1u : 0u);
    EXPECT_TRUE(spooler->calls.isEmpty());
    if (c.process) {
      EXPECT_EQ(runner->calls[0].program, QStringLiteral("lpr"));
      // The queue name is one separate argument, blank included. The -l option tells lpr that the
      // data is already formatted for the printer, so it must not be filtered.
      EXPECT_EQ(runner->calls[0].arguments, (QStringList{QStringLiteral("-P"), c.expected_name, QStringLiteral("-l")}));
      EXPECT_EQ(runner->calls[0].standard_input, golden("thermal_tag.zpl"));
    }
    // The message is expected only where there is neither a name nor an address, and there exactly
    // once.
    EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("Ne yazici adi ne de IP adresi belirtilmis.")),
              c.result || c.network || c.process ? 0 : 1);
  }
}

TEST(ThermalPrinterRouting, ClosedPortGivesFalseWithTheAddressInTheLogAndNoFallback) {
  auto runner = std::make_shared<RecordingRunner>();
  // A printer name is set on purpose: a failed network job must not be sent to that printer
  // instead, so the runner has to stay unused.
  const ThermalPrinterManager manager(QStringLiteral("Etiket"), QStringLiteral("127.0.0.1"),
                                      seams(printertest::closed_port(), runner));
  const testsupport::LogLines log;
  EXPECT_FALSE(manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}));
  EXPECT_TRUE(runner->calls.empty());
  EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("Ag yazicisina gonderilemedi (127.0.0.1): Connection refused")), 1)
      << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(ThermalPrinterRouting, AddressThatDoesNotParseGivesFalse) {
  // A host name is not an IP address, so the job fails before the port number matters. The log
  // check ends at the colon and leaves the wording of the reason open.
  const ThermalPrinterManager manager(QString(), QStringLiteral("yazici.local"), seams(9100));
  const testsupport::LogLines log;
  EXPECT_FALSE(manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}));
  EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("Ag yazicisina gonderilemedi (yazici.local): ")), 1);
}

// A stand-in lpr, first on PATH, that keeps its arguments and standard input beside itself.
class FakeLpr : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The folder comes first in PATH, so its lpr is found before an installed one, while the rest
    // of PATH still provides cat for the script. As `path_` is declared after `dir_`, it is
    // destroyed first, while the folder still exists.
    path_ = std::make_unique<ScopedEnv>("PATH", QFile::encodeName(dir_.path()) + ':' + qgetenv("PATH"));
  }
  void install(int exit_code) {
    QFile script(dir_.filePath(QStringLiteral("lpr")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The quoted "$@" writes each argument on a line of its own, so the test can see where one
    // ends. QString::arg replaces only numbered marks, so %s reaches the script unchanged, and %1
    // is filled in at both places.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/stdin'\nexit %2\n")
                     .arg(dir_.path())
                     .arg(exit_code)
                     .toUtf8());
    // Closing writes out the buffered text. Linux also refuses to run a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QByteArray recorded(const char* name) {
    QFile f(dir_.filePath(QString::fromLatin1(name)));
    // The marker tells "the script never ran" apart from "it ran and received nothing".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  ThermalPrinterSeams real_runner() {
    ThermalPrinterSeams s;
    s.network = std::make_shared<ScriptedNetwork>();
    // Fixed, so that the lpr route is taken whatever system runs the test. No runner is set here,
    // so the manager uses its own and starts a real process.
    s.platform = QStringLiteral("linux");
    return s;
  }

  QTemporaryDir dir_;
  std::unique_ptr<ScopedEnv> path_;
};

TEST_F(FakeLpr, ExitStatusDecides) {
  // A shell would split this name at the semicolon and expand $HOME. Finding it unchanged on one
  // line shows that the arguments go to lpr directly.
  const QString queue = QStringLiteral("Etiket; Yazici $HOME");
  for (const int exit_code : {0, 1}) {
    SCOPED_TRACE(exit_code);
    install(exit_code);
    // Removes the record of the previous round, so the second round cannot pass on the arguments
    // of the first.
    QFile::remove(dir_.filePath(QStringLiteral("args")));
    const ThermalPrinterManager manager(queue, QString(), real_runner());
    const testsupport::LogLines log;
    // The script consumes its input and records it in both rounds, so only the exit status decides
    // between true and false.
    EXPECT_EQ(manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}, QStringLiteral("TSPL")), exit_code == 0);
    EXPECT_EQ(recorded("args"), QByteArray("-P\nEtiket; Yazici $HOME\n-l\n"));
    EXPECT_EQ(recorded("stdin"), golden("thermal_tag.tspl"));
    EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("USB yaziciya gonderilemedi (") + queue +
                                   QStringLiteral("): lpr cikis durumu 1")),
              exit_code == 0 ? 0 : 1);
  }
}

TEST_F(FakeLpr, MissingLprGivesFalse) {
  // Replaces the PATH from SetUp with the bare folder. No script was installed there, and an lpr
  // of the system can no longer be found.
  const ScopedEnv only_empty_folder("PATH", QFile::encodeName(dir_.path()));
  const ThermalPrinterManager manager(QStringLiteral("Etiket"), QString(), real_runner());
  const testsupport::LogLines log;
  EXPECT_FALSE(manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}));
  EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("USB yaziciya gonderilemedi (Etiket): ")), 1);
}

TEST(ThermalPrinterSpooler, CallSequenceClosesTheHandleWhateverFails) {
  // The document is opened with the type RAW, which makes the Windows spooler pass the bytes on
  // untouched. The handle 77 has to appear again in each later call.
  const QString doc = QStringLiteral("StartDocPrinter 77 1 'Ridoda Barcode' '' 'RAW'");
  struct Case {
    QString fail_at;
    QStringList expected;
  };
  // Once the printer is open, ClosePrinter follows in every row, while the steps after a failed
  // call are skipped, the End calls included. If opening itself fails there is no handle and
  // nothing to close. When only ClosePrinter fails, the sequence is complete and the result is
  // still false.
  const Case cases[] = {
      {QString(),
       {QStringLiteral("OpenPrinter Etiket"), doc, QStringLiteral("StartPagePrinter 77"), QStringLiteral("WritePrinter 77"),
        QStringLiteral("EndPagePrinter 77"), QStringLiteral("EndDocPrinter 77"), QStringLiteral("ClosePrinter 77")}},
      {QStringLiteral("WritePrinter"),
       {QStringLiteral("OpenPrinter Etiket"), doc, QStringLiteral("StartPagePrinter 77"), QStringLiteral("WritePrinter 77"),
        QStringLiteral("ClosePrinter 77")}},
      {QStringLiteral("StartDocPrinter"), {QStringLiteral("OpenPrinter Etiket"), doc, QStringLiteral("ClosePrinter 77")}},
      {QStringLiteral("OpenPrinter"), {QStringLiteral("OpenPrinter Etiket")}},
      {QStringLiteral("ClosePrinter"),
       {QStringLiteral("OpenPrinter Etiket"), doc, QStringLiteral("StartPagePrinter 77"), QStringLiteral("WritePrinter 77"),
        QStringLiteral("EndPagePrinter 77"), QStringLiteral("EndDocPrinter 77"), QStringLiteral("ClosePrinter 77")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_at.toStdString());
    auto runner = std::make_shared<RecordingRunner>();
    auto spooler = std::make_shared<RecordingSpooler>();
    spooler->fail_at = c.fail_at;
    // The blanks around the name must be gone by the time it reaches OpenPrinter.
    const ThermalPrinterManager manager(QStringLiteral(" Etiket "), QString(),
                                        seams(9100, runner, spooler, QStringLiteral("windows")));
    const testsupport::LogLines log;
    EXPECT_EQ(manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}), c.fail_at.isEmpty());
    EXPECT_EQ(spooler->calls, c.expected);
    // A failing spooler must not lead to an attempt with lpr.
    EXPECT_TRUE(runner->calls.empty());
    if (c.fail_at.isEmpty()) {
      EXPECT_EQ(spooler->written, golden("thermal_tag.zpl"));
    }
    EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("USB yaziciya gonderilemedi (Etiket): Erisim engellendi")),
              c.fail_at.isEmpty() ? 0 : 1);
  }
}

TEST(ThermalPrinterSpooler, NoSpoolerOnThisSystemGivesFalse) {
  auto runner = std::make_shared<RecordingRunner>();
  const ThermalPrinterManager manager(QStringLiteral("Etiket"), QString(),
                                      seams(9100, runner, nullptr, QStringLiteral("windows")));
  const testsupport::LogLines log;
  EXPECT_FALSE(manager.print_jewelry_tag(NAME, BARCODE, {}, {}, {}));
  EXPECT_TRUE(runner->calls.empty());
  EXPECT_EQ(log.count_containing(LOGGER + QStringLiteral("Windows USB yazicisina yazdirmak icin")), 1);
}

}  // namespace
