// Every language key the program's sources look up has its text in the shipped Turkish file.

#include "support/lang_keys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using testsupport::collect_lookup_keys;
using testsupport::Sources;

// Each lookup form the sources use, in a small file of its own; the collector finds each key and
// none of the column names, style words and other literals around them.
TEST(LangKeys, CollectorFindsEveryLookupForm) {
  // Paths matter here as well as text. page_text is defined in ui/a/helpers.cpp and called from
  // ui/a/sibling.cpp, so a helper has to be known to the other sources of its folder. The call of
  // the same name in ui/b passes "other_folder", which is not expected below, so the helper's
  // reach ends at the folder.
  const Sources sources = {
      {QStringLiteral("ui/a/direct.cpp"), QStringLiteral(R"(
        auto* b = new QPushButton(lang[QStringLiteral("k_subscript")]);
        w.lang.get(QStringLiteral("k_get_default"), QStringLiteral("Default"));
        app->lang.get(QStringLiteral("k_get_optional")).value_or(x);
        lang_[QStringLiteral("k_member")] + lang.get(QStringLiteral("prefix_") + role, role);
        lang[is_sale ? QStringLiteral("k_choice_a") : QStringLiteral("k_choice_b")];
        core::get_language_text(QStringLiteral("k_core_text"), QStringLiteral("Altın"));
        const QString held = QStringLiteral("k_held");
        core::get_language_text(held, QStringLiteral("Gümüş"));
        row.value(QStringLiteral("column_name")); record.text("other_column");
      )")},
      {QStringLiteral("ui/a/helpers.cpp"), QStringLiteral(R"(
        QString page_text(const Window& w, const char* key, const char* default_text) {
          return w.lang.get(QString::fromLatin1(key), QString::fromUtf8(default_text));
        }
        const auto text = [&lang](const char* k) { return lang[key(k)]; };
        const auto add = [&](QWidget* page, const char* icon, const char* key, const char* fallback) {
          tabs->addTab(page, icon_of(icon), lang.get(QString::fromLatin1(key), QString::fromLatin1(fallback)));
        };
        text("k_lambda"); add(page, "SP_Icon", "k_third_argument", "Third");
        page_text(w, "k_page_helper", "Page Helper");
      )")},
      {QStringLiteral("ui/a/sibling.cpp"), QStringLiteral(R"(
        page_text(w, "k_shared_helper", "From Header");
      )")},
      {QStringLiteral("ui/b/other.cpp"), QStringLiteral(R"(
        QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }
        text(row, "unrelated_column"); page_text(w, "other_folder", "x");
      )")},
      {QStringLiteral("modules/c/table.cpp"), QStringLiteral(R"(
        constexpr Field kFields[] = {{"k_table_pair", "Company Name"}, {"padding", "0px"}};
        constexpr Tab kTabs[] = {{.key = "k_designated", .fallback = "x"}};
        for (const Field& f : kFields) lang.get(QString::fromLatin1(f.key), QString::fromLatin1(f.label));
      )")},
  };
  // "prefix_" is left out because role completes it at run time, so it is no whole key. From
  // add(page, "SP_Icon", "k_third_argument", "Third") only the argument in the place of the key
  // parameter counts. In the field table "padding" stays out although it sits beside
  // "k_table_pair".
  const QSet<QString> expected = {
      QStringLiteral("k_subscript"),      QStringLiteral("k_get_default"),  QStringLiteral("k_get_optional"),
      QStringLiteral("k_member"),         QStringLiteral("k_choice_a"),     QStringLiteral("k_choice_b"),
      QStringLiteral("k_core_text"),      QStringLiteral("k_held"),         QStringLiteral("k_lambda"),
      QStringLiteral("k_third_argument"), QStringLiteral("k_page_helper"),  QStringLiteral("k_shared_helper"),
      QStringLiteral("k_table_pair"),     QStringLiteral("k_designated")};
  // Comparing whole sets catches both a key that was overlooked and a literal wrongly taken for a
  // key.
  EXPECT_EQ(collect_lookup_keys(sources), expected);
}

TEST(LangKeys, ShippedTurkishFileHoldsEveryKeyLookedUp) {
  // The macro is a string literal joined to the path at compile time, so the test does not depend
  // on the working directory.
  QFile file(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject turkish = QJsonDocument::fromJson(file.readAll()).object();
  // Text that is not valid JSON gives an empty object. Stopping here reports that once instead of
  // listing every key as absent.
  ASSERT_FALSE(turkish.isEmpty());

  const QSet<QString> keys = collect_lookup_keys(testsupport::program_sources(QStringLiteral(RIDODA_SOURCE_DIR)));
  EXPECT_GT(keys.size(), 500);  // the collector still reads the sources it is meant to
  QStringList missing;
  // Only the presence of the key is tested; a key whose text is empty passes.
  for (const QString& key : keys)
    if (!turkish.contains(key)) missing << key;
  // A QSet has no fixed order, so sorting keeps the failure message the same from run to run.
  missing.sort();
  EXPECT_TRUE(missing.isEmpty()) << "keys without a Turkish text: " << missing.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
