// Every language key the program's sources look up has its text in the shipped Turkish file.
// The keys are read from the sources themselves, in every form the code uses to look one up:
// the dictionary's own lookups with and without a default, helpers (functions and lambdas) that
// hand one of their parameters to a lookup, a key held in a local variable, and tables of
// key/default pairs that feed a lookup through a member.

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using Sources = QMap<QString, QString>;  // path -> text

const QString kWrap = QStringLiteral(
    R"((?:QStringLiteral\(|QString::fromLatin1\(|QString::fromUtf8\(|QLatin1String\(|key\()?\s*)");
const QString kLookup = QStringLiteral(R"((?:\b(?:lang|lang_|\w+_lang)\s*(?:\.get\(|\.value\(|\[)|\bget_language_(?:text|aliases)\s*\())");

// The top-level arguments of the call or subscript whose opening bracket ends just before `pos`.
QStringList arguments_at(const QString& text, qsizetype pos) {
  QStringList out;
  QString current;
  int depth = 0;
  bool in_string = false;
  for (qsizetype i = pos; i < text.size(); ++i) {
    const QChar c = text[i];
    if (in_string) {
      current += c;
      if (c == QLatin1Char('\\') && i + 1 < text.size()) current += text[++i];
      else if (c == QLatin1Char('"')) in_string = false;
      continue;
    }
    if (c == QLatin1Char('"')) {
      in_string = true;
    } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
      ++depth;
    } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
      if (depth == 0) {
        out << current;
        return out;
      }
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      out << current;
      current.clear();
      continue;
    }
    current += c;
  }
  return out;
}

// The keys one argument names: a literal, either side of a choice, or a local holding a literal.
QStringList keys_of_argument(const QString& argument, const QString& file_text) {
  static const QRegularExpression literal(QStringLiteral(R"(^\s*)") + kWrap + QStringLiteral(R"("([A-Za-z0-9_]+)"\s*\)*\s*$)"));
  static const QRegularExpression choice(QStringLiteral(R"(\?\s*)") + kWrap + QStringLiteral(R"("([A-Za-z0-9_]+)"\s*\)*\s*:\s*)") +
                                         kWrap + QStringLiteral(R"("([A-Za-z0-9_]+)"\s*\)*\s*$)"));
  static const QRegularExpression identifier(QStringLiteral(R"(^\s*(\w+)\s*$)"));
  if (const auto m = literal.match(argument); m.hasMatch()) return {m.captured(1)};
  if (const auto m = choice.match(argument); m.hasMatch()) return {m.captured(1), m.captured(2)};
  if (const auto m = identifier.match(argument); m.hasMatch()) {
    const QRegularExpression held(QStringLiteral(R"(\b)") + QRegularExpression::escape(m.captured(1)) +
                                  QStringLiteral(R"(\s*(?:=|\{|\()\s*)") + kWrap + QStringLiteral(R"("([A-Za-z0-9_]+)"\s*\)*\s*[;})])"));
    QStringList keys;
    for (auto it = held.globalMatch(file_text); it.hasNext();) keys << it.next().captured(1);
    return keys;
  }
  return {};
}

// Helpers defined in a file: name -> index of the parameter that reaches a lookup.
QMap<QString, int> lookup_helpers(const QString& text, QSet<QString>* other_definitions) {
  static const QRegularExpression definition(QStringLiteral(
      R"((?:auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(|(?:QString|std::optional<QString>)\s+(?:\w+::)?(\w+)\s*\()([^)]*)\))"));
  static const QRegularExpression parameter_name(QStringLiteral(R"((\w+)\s*(?:=.*)?$)"));
  static const QRegularExpression text_parameter(QStringLiteral(R"(\bchar\b|QString|QLatin1String)"));
  QMap<QString, int> helpers;
  for (auto it = definition.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    const QStringList parameters = m.captured(3).split(QLatin1Char(','));
    const QString body = text.mid(m.capturedEnd(), 300);
    int found = -1;
    for (int i = 0; i < parameters.size() && found < 0; ++i) {
      const auto p = parameter_name.match(parameters[i].trimmed());
      if (!p.hasMatch() || !text_parameter.match(parameters[i]).hasMatch()) continue;
      const QRegularExpression use(kLookup + QStringLiteral(R"(\s*)") + kWrap + QStringLiteral(R"(\b)") +
                                   QRegularExpression::escape(p.captured(1)) + QStringLiteral(R"(\b)"));
      if (use.match(body).hasMatch()) found = i;
    }
    if (found >= 0) helpers.insert(name, found);
    else other_definitions->insert(name);
  }
  return helpers;
}

QString folder_of(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

QSet<QString> collect_lookup_keys(const Sources& sources) {
  QMap<QString, QMap<QString, int>> helpers_of_file;
  QMap<QString, QSet<QString>> others_of_file;
  QMap<QString, QMap<QString, int>> helpers_of_folder;
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    helpers_of_file[it.key()] = lookup_helpers(it.value(), &others_of_file[it.key()]);
    helpers_of_folder[folder_of(it.key())].insert(helpers_of_file[it.key()]);
  }

  static const QRegularExpression lookup(kLookup);
  static const QRegularExpression lookup_through_value(kLookup + QStringLiteral(R"(\s*(?!QStringLiteral\(\s*"|"))"));
  static const QRegularExpression table_pair(QStringLiteral(R"(\{\s*"([a-z][a-z0-9_]*)"\s*,\s*(?:QStringLiteral\()?"([^"]*[A-Z ][^"]*)\")"));
  static const QRegularExpression table_member(QStringLiteral(R"(\.\w*key\s*=\s*"([a-z][a-z0-9_]*)")"));
  QSet<QString> keys;
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    const QString& text = it.value();
    for (auto m = lookup.globalMatch(text); m.hasNext();) {
      const QStringList arguments = arguments_at(text, m.next().capturedEnd());
      if (!arguments.isEmpty())
        for (const QString& key : keys_of_argument(arguments.first(), text)) keys.insert(key);
    }

    // A helper of this file, or one its folder shares through a header that this file does not
    // shadow with a function of its own.
    QMap<QString, int> helpers;
    for (auto h = helpers_of_folder[folder_of(it.key())].begin(); h != helpers_of_folder[folder_of(it.key())].end(); ++h)
      if (!others_of_file[it.key()].contains(h.key())) helpers.insert(h.key(), h.value());
    helpers.insert(helpers_of_file[it.key()]);
    for (auto h = helpers.begin(); h != helpers.end(); ++h) {
      const QRegularExpression call(QStringLiteral(R"((?<![\w.>])\b)") + QRegularExpression::escape(h.key()) + QStringLiteral(R"(\s*\()"));
      for (auto m = call.globalMatch(text); m.hasNext();) {
        const QStringList arguments = arguments_at(text, m.next().capturedEnd());
        if (h.value() < arguments.size())
          for (const QString& key : keys_of_argument(arguments[h.value()], text)) keys.insert(key);
      }
    }

    // A lookup through a table's member takes its keys from the tables of this file and its header.
    if (lookup_through_value.match(text).hasMatch()) {
      QString tables = text;
      if (it.key().endsWith(QStringLiteral(".cpp"))) tables += sources.value(it.key().chopped(4) + QStringLiteral(".h"));
      for (auto m = table_pair.globalMatch(tables); m.hasNext();) keys.insert(m.next().captured(1));
      for (auto m = table_member.globalMatch(tables); m.hasNext();) keys.insert(m.next().captured(1));
    }
  }
  return keys;
}

Sources program_sources() {
  Sources sources;
  for (const char* folder : {"core", "modules", "ui"}) {
    QDirIterator it(QStringLiteral(RIDODA_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly)) sources.insert(file.fileName(), QString::fromUtf8(file.readAll()));
    }
  }
  QFile main_file(QStringLiteral(RIDODA_SOURCE_DIR "/main.cpp"));
  if (main_file.open(QIODevice::ReadOnly)) sources.insert(main_file.fileName(), QString::fromUtf8(main_file.readAll()));
  return sources;
}

// Each lookup form the sources use, in a small file of its own; the collector finds each key and
// none of the column names, style words and other literals around them.
TEST(LangKeys, CollectorFindsEveryLookupForm) {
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
  const QSet<QString> expected = {
      QStringLiteral("k_subscript"),      QStringLiteral("k_get_default"),  QStringLiteral("k_get_optional"),
      QStringLiteral("k_member"),         QStringLiteral("k_choice_a"),     QStringLiteral("k_choice_b"),
      QStringLiteral("k_core_text"),      QStringLiteral("k_held"),         QStringLiteral("k_lambda"),
      QStringLiteral("k_third_argument"), QStringLiteral("k_page_helper"),  QStringLiteral("k_shared_helper"),
      QStringLiteral("k_table_pair"),     QStringLiteral("k_designated")};
  EXPECT_EQ(collect_lookup_keys(sources), expected);
}

TEST(LangKeys, ShippedTurkishFileHoldsEveryKeyLookedUp) {
  QFile file(QStringLiteral(RIDODA_SOURCE_DIR "/lang/TR.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject turkish = QJsonDocument::fromJson(file.readAll()).object();
  ASSERT_FALSE(turkish.isEmpty());

  const QSet<QString> keys = collect_lookup_keys(program_sources());
  EXPECT_GT(keys.size(), 500);  // the collector still reads the sources it is meant to
  QStringList missing;
  for (const QString& key : keys)
    if (!turkish.contains(key)) missing << key;
  missing.sort();
  EXPECT_TRUE(missing.isEmpty()) << "keys without a Turkish text: " << missing.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
