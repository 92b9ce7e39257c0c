/*
 * Runs the custom theme store against files in a temporary folder, and the decoder that turns a
 * raw stored value into a theme map. The store tests share one path: a store is bound to a file
 * and loaded, save_theme or delete_theme changes it, and the file is then compared byte for byte.
 * The decoder test needs no file; it feeds text, maps and other values straight in and checks
 * which names and colours survive.
 */
#include "modules/themes/custom_theme_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class CustomThemeStore : public ::testing::Test {
 protected:
  // A store on a file in a fresh folder (the data folder's file is not touched).
  themes::CustomThemeManager store_on(const QString& name = QStringLiteral("custom_themes.json")) {
    // The path is set before _load_themes runs, so the load reads the temporary file; in the other
    // order the store would hold whatever its default path gave.
    themes::CustomThemeManager store;
    store.themes_file = dir.filePath(name);
    store.custom_themes = store._load_themes();
    return store;
  }
  QByteArray bytes(const QString& name = QStringLiteral("custom_themes.json")) {
    QFile f(dir.filePath(name));
    // The marker keeps a file that cannot be opened apart from one that is there but empty, which
    // is one of the damaged contents tested below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void write(const QByteArray& content) {
    QFile f(dir.filePath("custom_themes.json"));
    // A failed ASSERT here leaves only this helper; the calling test goes on with the old file
    // content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QTemporaryDir dir;
};

TEST_F(CustomThemeStore, GoldenBytesWithTurkishNamesAndReplacementInPlace) {
  auto store = store_on();
  EXPECT_EQ(store.get_themes().size(), 0);
  EXPECT_FALSE(QFileInfo::exists(store.themes_file));
  store.save_theme("Gül", {{"primary", "#112233"}, {"secondary", "#445566"}});
  store.save_theme("Deniz 🌊", {});
  // The second save replaces the whole record, so "secondary" is gone, while "Gül" keeps its place
  // ahead of "Deniz 🌊".
  store.save_theme("Gül", {{"primary", "#abcdef"}});
  // The wave lies above U+FFFF, so it is written as two escapes, the surrogate pair d83c and df0a.
  EXPECT_EQ(bytes(), QByteArray("{\n"
                                "    \"G\\u00fcl\": {\n"
                                "        \"primary\": \"#abcdef\"\n"
                                "    },\n"
                                "    \"Deniz \\ud83c\\udf0a\": {}\n"
                                "}"));
  // Read back: the escapes give the names again, in file order.
  EXPECT_EQ(store_on().get_themes().keys(), (QStringList{"Gül", "Deniz 🌊"}));

  store.delete_theme("Gül");
  store.delete_theme("Deniz 🌊");
  EXPECT_EQ(bytes(), QByteArray("{}"));
}

TEST_F(CustomThemeStore, DeletingAnUnknownNameWritesNothing) {
  auto store = store_on();
  store.save_theme("A", {{"primary", "#000000"}});
  const QDateTime before = QFileInfo(store.themes_file).lastModified();
  // Without the pause, a rewrite could fall within the same file time step and go unnoticed.
  QThread::msleep(20);
  store.delete_theme("B");
  EXPECT_EQ(QFileInfo(store.themes_file).lastModified(), before);
  EXPECT_EQ(bytes(), QByteArray("{\n    \"A\": {\n        \"primary\": \"#000000\"\n    }\n}"));
}

TEST_F(CustomThemeStore, DamagedFilesGiveAnEmptyStoreAndTheNextSaveReplacesThem) {
  for (const QByteArray& content : {QByteArray("{"), QByteArray("[1, 2]"), QByteArray("\xEF\xBB\xBF{}"),
                                    QByteArray(""), QByteArray("{}")}) {
    write(content);
    auto store = store_on();
    EXPECT_EQ(store.get_themes().size(), 0) << content.toStdString();
    // Loading leaves even a damaged file as it was; its bytes change only when a theme is saved.
    EXPECT_EQ(bytes(), content);
  }
  write("{oops");
  auto store = store_on();
  store.save_theme("Yeni", {{"primary", "#010203"}});
  EXPECT_EQ(bytes(), QByteArray("{\n    \"Yeni\": {\n        \"primary\": \"#010203\"\n    }\n}"));
}

TEST_F(CustomThemeStore, AnUnwritableFileKeepsTheChangeInMemory) {
  auto store = store_on("missing-folder/custom_themes.json");
  store.save_theme("A", {{"primary", "#000000"}});
  EXPECT_TRUE(store.get_themes().contains("A"));
  EXPECT_FALSE(QFileInfo::exists(store.themes_file));
}

TEST(CustomThemeDecoder, CaseTable) {
  struct Case {
    const char* label;
    QVariant raw;
    QStringList names;
  };
  const QVariantMap nested{
      {"  Gece  ", QVariantMap{{"primary", "#111111"}, {"size", 12}}},
      {"", QVariantMap{{"primary", "#222222"}}},
      {"Metin", "not a record"},
  };
  const Case cases[] = {
      {"absent", QVariant(), {}},
      {"empty text", QString(), {}},
      {"blank text", QString("   \n"), {}},
      {"array", QString("[1, 2]"), {}},
      {"number", QVariant(5), {}},
      {"list", QVariantList{1}, {}},
      {"broken text", QString("{nope"), {}},
      {"map", nested, {"Gece"}},
      {"text object", QString(R"({"  Gece  ": {"primary": "#111111", "size": 12}, "": {"a": "b"}, "Metin": "x"})"),
       {"Gece"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const themes::ThemeMap decoded = themes::decode_custom_themes(c.raw);
    EXPECT_EQ(decoded.keys(), c.names);
    // Cases that expect no names have no "Gece" record to look into. In the others "size" is
    // dropped because its value 12 is a number, not text.
    if (!c.names.isEmpty()) {
      const core::ColourMap record = decoded.value("Gece");
      EXPECT_EQ(record.keys(), QStringList{"primary"});
      EXPECT_EQ(record.value("primary"), "#111111");
    }
  }
  // Names equal after trimming: the later record, at the first one's place.
  const themes::ThemeMap merged = themes::decode_custom_themes(
      QString(R"({"A": {"primary": "#000001"}, "B": {}, " A ": {"primary": "#000002"}, "C": {"x": null}})"));
  EXPECT_EQ(merged.keys(), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(merged.value("A").value("primary"), "#000002");
  // A null colour is dropped, but its theme stays with no colours.
  EXPECT_EQ(merged.value("C").size(), 0);
}

}  // namespace
