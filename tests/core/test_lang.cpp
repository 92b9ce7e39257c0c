/*
 * Covers language tables from the file on disk to the text a caller receives: loading, lookups
 * with fallbacks, the choice of the active language, alias lists and placeholder filling. The
 * fixture places the data and log folders under a home folder of its own; a test then writes files
 * there, calls core, and reads any error lines back from the log. The settings and the open log
 * file belong to the whole process, so SetUp points them at the new home and TearDown reopens the
 * log after removing its folder. Placeholder filling touches no files and runs without the
 * fixture.
 */
#include "core/config.h"
#include "core/logging.h"
#include "scoped_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets an empty data folder and an app.log of its own to read the error lines from.
class LangTest : public ::testing::Test {
 protected:
  // The order matters: the log folder must exist before the log is reopened in it. A failed ASSERT
  // here keeps the test body from running.
  void SetUp() override {
    core::initialize_config();
    ASSERT_TRUE(QDir().mkpath(log_dir()));
    core::reopen_log_file();
  }
  void TearDown() override {
    QDir(log_dir()).removeRecursively();
    core::reopen_log_file();
  }
  QString log_dir() const { return home_.path() + QStringLiteral("/Documents/ReridarOduLogs"); }
  // A log that cannot be opened reads as empty text.
  QString log_text() const {
    QFile f(core::log_file_path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Takes raw bytes so that a test can plant broken content, and truncates so that it can rewrite
  // a file. The file is closed on return, which puts the bytes on disk before core reads them.
  // ASSERT_TRUE leaves only this helper, not the calling test.
  static void write_lang(const QString& code, const QByteArray& bytes) {
    QFile f(core::LANG_DIR() + QLatin1Char('/') + code + QStringLiteral(".json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the home folder is in
  // place for both.
  ScopedHome home_;
};

// With no file present TR is still offered, and the default names come from the code instead of a
// table.
TEST_F(LangTest, EmptyFolder) {
  EXPECT_EQ(core::get_available_languages(), QStringList{QStringLiteral("TR")});
  const core::SafeLangDict table = core::load_language(QStringLiteral("TR"));
  EXPECT_TRUE(table.isEmpty());
  EXPECT_EQ(core::get_default_depot_name(), QStringLiteral("Merkez"));
  EXPECT_EQ(core::get_default_cash_account_name(), QStringLiteral("Ana Kasa"));
  EXPECT_EQ(core::get_language_text(QStringLiteral("x"), QStringLiteral("Yedek")), QStringLiteral("Yedek"));
  EXPECT_FALSE(log_text().contains(QStringLiteral("Dil dosyası")));  // a missing file is not an error
}

// Capitals come before small letters, E (0x45), T (0x54), d (0x64), where a locale-aware sort
// would put de first. The .txt file must not count as a language.
TEST_F(LangTest, AvailableLanguagesSortedByCodePoint) {
  write_lang(QStringLiteral("TR"), "{}");
  write_lang(QStringLiteral("EN"), "{}");
  write_lang(QStringLiteral("de"), "{}");
  QFile other(core::LANG_DIR() + QStringLiteral("/notes.txt"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  EXPECT_EQ(core::get_available_languages(), (QStringList{QStringLiteral("EN"), QStringLiteral("TR"), QStringLiteral("de")}));
}

TEST_F(LangTest, SafeLookups) {
  write_lang(QStringLiteral("TR"), R"({"greeting": "Merhaba", "blank": "", "none": null, "count": 3})");
  const core::SafeLangDict t = core::load_language(QStringLiteral("TR"));
  EXPECT_EQ(t[QStringLiteral("greeting")], QStringLiteral("Merhaba"));
  // Indexing a missing key returns the key itself, so a gap in a table shows up as readable text.
  EXPECT_EQ(t[QStringLiteral("missing_key")], QStringLiteral("missing_key"));
  EXPECT_EQ(t.size(), 4);  // indexing added nothing
  EXPECT_FALSE(t.contains(QStringLiteral("missing_key")));
  EXPECT_EQ(t.get(QStringLiteral("missing_key"), QStringLiteral("Varsayılan")), QStringLiteral("Varsayılan"));
  EXPECT_EQ(t.get(QStringLiteral("greeting"), QStringLiteral("x")), QStringLiteral("Merhaba"));
  // Without a default, get tells "no text" from "empty text": a missing key and a null value give
  // no result, while a blank string gives an empty QString.
  EXPECT_FALSE(t.get(QStringLiteral("missing_key")).has_value());
  EXPECT_EQ(t.get(QStringLiteral("blank")), QString());
  EXPECT_FALSE(t.get(QStringLiteral("none")).has_value());
  EXPECT_EQ(t[QStringLiteral("count")], QStringLiteral("3"));
  // Keys keep the order of the file, and the null entry is listed too.
  EXPECT_EQ(t.keys(), (QStringList{QStringLiteral("greeting"), QStringLiteral("blank"), QStringLiteral("none"),
                                   QStringLiteral("count")}));
}

TEST_F(LangTest, BrokenFilesAreLoggedAndGiveEmptyTables) {
  struct Case {
    const char* code;
    QByteArray bytes;
  };
  // Three different failures: text cut off in the middle, a byte order mark before otherwise valid
  // JSON, and valid JSON whose root is a list instead of an object.
  const std::vector<Case> cases = {
      {"BAD", QByteArray("{\"a\": ")},
      {"BOM", QByteArray("\xEF\xBB\xBF{\"a\": \"b\"}")},
      {"LIST", QByteArray("[\"a\"]")},
  };
  for (const auto& c : cases) {
    const QString code = QString::fromLatin1(c.code);
    write_lang(code, c.bytes);
    EXPECT_TRUE(core::load_language(code).isEmpty()) << c.code;
    const QString expected = QStringLiteral(" - core.config - ERROR - Dil dosyası okunamadı veya bozuk (") + code +
                             QStringLiteral(".json): ");
    EXPECT_TRUE(log_text().contains(expected)) << log_text().toStdString();
    // A broken file must not break callers: the lookup gives the fallback, even for BOM, whose
    // text does hold the key "a".
    EXPECT_EQ(core::get_language_text(QStringLiteral("a"), QStringLiteral("fb"), code), QStringLiteral("fb"));
  }
}

// A language file past the caps gives an empty table and one log line however often it is read.
TEST_F(LangTest, OversizedOrDeepFilesAreLoggedOnceAndGiveEmptyTables) {
  // The value alone is 1 << 20 = 1048576 bytes, so with the nine characters around it the file is
  // just over 1 MiB.
  write_lang(QStringLiteral("BIG"), "{\"a\": \"" + QByteArray(1 << 20, 'x') + "\"}");
  // The brackets balance, so this is valid JSON, and depth is the only reason to refuse it: 70
  // lists inside one object.
  write_lang(QStringLiteral("DEEP"), "{\"a\": " + QByteArray(70, '[') + QByteArray(70, ']') + "}");
  for (const char* code : {"BIG", "DEEP"}) {
    // Three rounds of two calls ask for each file six times, yet one line per file may reach the
    // log.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(core::load_language(QString::fromLatin1(code)).isEmpty()) << code;
      EXPECT_EQ(core::get_language_text(QStringLiteral("a"), QStringLiteral("fb"), QString::fromLatin1(code)),
                QStringLiteral("fb"));
    }
    const QString name = QStringLiteral("/lang/") + QString::fromLatin1(code) + QStringLiteral(".json kullanılmadı: ");
    EXPECT_EQ(log_text().count(name), 1) << log_text().toStdString();
  }
}

// The text is trimmed, and whatever is blank or falsy after that gives the fallback: spaces, 0,
// false and an empty list. 12 is kept and becomes "12". A missing key without a fallback gives an
// empty string, unlike indexing the table, which gives the key.
TEST_F(LangTest, LanguageTextTrimsAndFallsBack) {
  write_lang(QStringLiteral("TR"),
             R"({"spaces": "   ", "padded": "  Kasa  ", "zero": 0, "falsy": false, "list": [], "num": 12})");
  const QString fb = QStringLiteral("Yedek");
  EXPECT_EQ(core::get_language_text(QStringLiteral("spaces"), fb), fb);
  EXPECT_EQ(core::get_language_text(QStringLiteral("padded"), fb), QStringLiteral("Kasa"));
  EXPECT_EQ(core::get_language_text(QStringLiteral("zero"), fb), fb);
  EXPECT_EQ(core::get_language_text(QStringLiteral("falsy"), fb), fb);
  EXPECT_EQ(core::get_language_text(QStringLiteral("list"), fb), fb);
  EXPECT_EQ(core::get_language_text(QStringLiteral("num"), fb), QStringLiteral("12"));
  EXPECT_EQ(core::get_language_text(QStringLiteral("missing")), QString());
}

TEST_F(LangTest, ActiveLanguageCode) {
  EXPECT_EQ(core::get_active_language_code(), QStringLiteral("TR"));
  // The stored code is trimmed before use. The empty, blank and null settings below all lead back
  // to TR.
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("  EN  "));
  EXPECT_EQ(core::get_active_language_code(), QStringLiteral("EN"));
  core::set_global_setting(QStringLiteral("language"), QString());
  EXPECT_EQ(core::get_active_language_code(), QStringLiteral("TR"));
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("   "));
  EXPECT_EQ(core::get_active_language_code(), QStringLiteral("TR"));
  core::set_global_setting(QStringLiteral("language"), QVariant());
  EXPECT_EQ(core::get_active_language_code(), QStringLiteral("TR"));

  // The active language decides the text; a given code wins over it.
  write_lang(QStringLiteral("EN"), R"({"default_depot_name": "Main Depot"})");
  write_lang(QStringLiteral("TR"), R"({"default_depot_name": "Merkez Depo"})");
  core::set_global_setting(QStringLiteral("language"), QStringLiteral("EN"));
  EXPECT_EQ(core::get_default_depot_name(), QStringLiteral("Main Depot"));
  // The active language is EN at this point, so the Turkish text can only come from the code
  // passed in.
  EXPECT_EQ(core::get_language_text(QStringLiteral("default_depot_name"), QString(), QStringLiteral("TR")),
            QStringLiteral("Merkez Depo"));
}

// Collects the texts of one key across the available languages, without repeats. A language that
// lacks the key contributes the fallback, and an empty fallback contributes nothing.
TEST_F(LangTest, Aliases) {
  EXPECT_EQ(core::get_language_aliases(QStringLiteral("default_depot_name"), QStringLiteral("Merkez")),
            QStringList{QStringLiteral("Merkez")});
  EXPECT_TRUE(core::get_language_aliases(QStringLiteral("default_depot_name"), QString()).isEmpty());
  write_lang(QStringLiteral("EN"), R"({"default_depot_name": "Main Depot"})");
  write_lang(QStringLiteral("TR"), R"({"default_depot_name": "Merkez"})");
  // Merkez is both the Turkish text and the fallback but is listed once.
  EXPECT_EQ(core::get_language_aliases(QStringLiteral("default_depot_name"), QStringLiteral("Merkez")),
            (QStringList{QStringLiteral("Main Depot"), QStringLiteral("Merkez")}));
  write_lang(QStringLiteral("DE"), R"({"default_depot_name": "Main Depot"})");
  write_lang(QStringLiteral("FR"), R"({})");
  // The order follows the language codes: DE gives Main Depot, EN repeats it and is dropped, FR
  // has no such key and gives the fallback Ana, and TR gives Merkez.
  EXPECT_EQ(core::get_language_aliases(QStringLiteral("default_depot_name"), QStringLiteral("Ana")),
            (QStringList{QStringLiteral("Main Depot"), QStringLiteral("Ana"), QStringLiteral("Merkez")}));
}

// A loaded table keeps its texts when the file changes, and each new load reads the file again. A
// caller that holds a table must load again to see new texts.
TEST_F(LangTest, TablesAreNotCached) {
  write_lang(QStringLiteral("TR"), R"({"k": "bir"})");
  const core::SafeLangDict held = core::load_language(QStringLiteral("TR"));
  write_lang(QStringLiteral("TR"), R"({"k": "iki"})");
  EXPECT_EQ(held[QStringLiteral("k")], QStringLiteral("bir"));
  EXPECT_EQ(core::load_language(QStringLiteral("TR"))[QStringLiteral("k")], QStringLiteral("iki"));
}

// Filling is a single pass over the text. Names without a value and stray braces stay as written,
// and doubled braces are no escape: in {{name}} the inner {name} is replaced and the outer pair
// remains.
TEST(LangPlaceholdersTest, PlainReplacement) {
  QVariantMap values;
  values[QStringLiteral("name")] = QStringLiteral("Ayşe");
  values[QStringLiteral("count")] = 3;
  values[QStringLiteral("loop")] = QStringLiteral("{name}");
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Merhaba {name}", "Merhaba Ayşe"},
      {"{count} kayıt, {name}!", "3 kayıt, Ayşe!"},
      {"{unknown} kalır", "{unknown} kalır"},
      {"{name} {name}", "Ayşe Ayşe"},
      {"{loop}", "{name}"},  // an inserted value is not filled again
      {"açık { parantez", "açık { parantez"},
      {"{}", "{}"},
      {"{{name}}", "{Ayşe}"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::fill_placeholders(QString::fromUtf8(c.text), values), QString::fromUtf8(c.expected)) << c.text;
}

// The shipped Turkish file loads cleanly and agrees with the catalogue labels.
TEST_F(LangTest, ShippedTurkishFile) {
  // The source folder macro is a string literal joined to the path at compile time. QFile::copy
  // does not overwrite, so this relies on the folder holding no TR.json yet.
  ASSERT_TRUE(QFile::copy(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"), core::LANG_DIR() + QStringLiteral("/TR.json")));
  const core::SafeLangDict tr = core::load_language(QStringLiteral("TR"));
  EXPECT_FALSE(log_text().contains(QStringLiteral("Dil dosyası")));
  EXPECT_EQ(tr[QStringLiteral("default_depot_name")], QStringLiteral("Merkez"));
  EXPECT_EQ(tr[QStringLiteral("default_cash_account_name")], QStringLiteral("Ana Kasa"));
  for (const auto& [category, codes] : core::SUB_TAB_PERMISSIONS()) {
    EXPECT_TRUE(tr.contains(category)) << category.toStdString();
    // A missing code would come back as the code itself and so fail against its label. A label
    // changed in the catalogue therefore has to be changed in TR.json as well.
    for (const auto& [code, label] : codes) EXPECT_EQ(tr[code], label) << code.toStdString();
  }
  // Blank texts are refused for every key in the file, not just for the catalogue codes.
  for (const QString& key : tr.keys()) EXPECT_FALSE(tr[key].trimmed().isEmpty()) << key.toStdString();
}

}  // namespace
