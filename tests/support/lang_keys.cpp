/*
 * Finds language keys by matching patterns in source text, not by parsing C++.
 * `collect_lookup_keys` goes over the files twice: first to find helpers that pass a parameter to
 * a lookup, then to collect keys from direct lookups, helper calls and tables. `arguments_at`
 * splits a call and `keys_of_argument` turns one argument into keys; an argument in no known form
 * gives none.
 */
#include "support/lang_keys.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace testsupport {
namespace {

// The opening of a string wrapper, or nothing, so that a bare literal matches too. It has no
// capturing group, which keeps the group numbers of the patterns built around it.
const QString kWrap = QStringLiteral(
    R"((?:QStringLiteral\(|QString::fromLatin1\(|QString::fromUtf8\(|QLatin1String\(|key\()?\s*)");
// The match ends with the opening bracket, so its end is where `arguments_at` has to start.
const QString kLookup = QStringLiteral(R"((?:\b(?:lang|lang_|\w+_lang)\s*(?:\.get\(|\.value\(|\[)|\bget_language_(?:text|aliases)\s*\())");

// The top-level arguments of the call or subscript whose opening bracket ends just before `pos`.
QStringList arguments_at(const QString& text, qsizetype pos) {
  QStringList out;
  QString current;
  // Counts brackets opened inside the arguments; the call's own is not counted, so a closing one
  // at depth 0 ends the call. From "a", f(1, 2)) come two arguments, "a" and f(1, 2).
  int depth = 0;
  bool in_string = false;
  for (qsizetype i = pos; i < text.size(); ++i) {
    const QChar c = text[i];
    if (in_string) {
      current += c;
      // A backslash takes the next character with it, so an escaped quote does not end the string.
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
  // The text ended before the call closed: the argument being read is dropped.
  return out;
}

// The keys one argument names: a literal, either side of a choice, or a local holding a literal.
QStringList keys_of_argument(const QString& argument, const QString& file_text) {
  // Anchored at both ends, so a literal joined to something else is not taken for a whole key.
  static const QRegularExpression literal(QStringLiteral(R"(^\s*)") + kWrap + QStringLiteral(R"re("([A-Za-z0-9_]+)"\s*\)*\s*$)re"));
  static const QRegularExpression choice(QStringLiteral(R"(\?\s*)") + kWrap + QStringLiteral(R"re("([A-Za-z0-9_]+)"\s*\)*\s*:\s*)re") +
                                         kWrap + QStringLiteral(R"re("([A-Za-z0-9_]+)"\s*\)*\s*$)re"));
  static const QRegularExpression identifier(QStringLiteral(R"(^\s*(\w+)\s*$)"));
  if (const auto m = literal.match(argument); m.hasMatch()) return {m.captured(1)};
  if (const auto m = choice.match(argument); m.hasMatch()) return {m.captured(1), m.captured(2)};
  if (const auto m = identifier.match(argument); m.hasMatch()) {
    // Searches the whole file without regard to scope: a name given a literal in two functions
    // yields both keys.
    const QRegularExpression held(QStringLiteral(R"(\b)") + QRegularExpression::escape(m.captured(1)) +
                                  QStringLiteral(R"(\s*(?:=|\{|\()\s*)") + kWrap + QStringLiteral(R"re("([A-Za-z0-9_]+)"\s*\)*\s*[;})])re"));
    QStringList keys;
    for (auto it = held.globalMatch(file_text); it.hasNext();) keys << it.next().captured(1);
    return keys;
  }
  return {};
}

// Helpers defined in a file: name -> index of the parameter that reaches a lookup.
QMap<QString, int> lookup_helpers(const QString& text, QSet<QString>* other_definitions) {
  // Group 1 is a lambda's name, group 2 a function's, and group 3 the parameters up to the first
  // closing bracket.
  static const QRegularExpression definition(QStringLiteral(
      R"((?:auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(|(?:QString|std::optional<QString>)\s+(?:\w+::)?(\w+)\s*\()([^)]*)\))"));
  static const QRegularExpression parameter_name(QStringLiteral(R"((\w+)\s*(?:=.*)?$)"));
  static const QRegularExpression text_parameter(QStringLiteral(R"(\bchar\b|QString|QLatin1String)"));
  QMap<QString, int> helpers;
  for (auto it = definition.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    const QStringList parameters = m.captured(3).split(QLatin1Char(','));
    // Only the 300 characters after the parameter list are searched for the lookup.
    const QString body = text.mid(m.capturedEnd(), 300);
    int found = -1;
    // The first text parameter that reaches a lookup wins. For label(int row, const QString& key)
    // with lang.get(key) in its body, the index is 1.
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

// A path without a slash comes back whole.
QString folder_of(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

}  // namespace

QSet<QString> collect_lookup_keys(const Sources& sources) {
  QMap<QString, QMap<QString, int>> helpers_of_file;
  QMap<QString, QSet<QString>> others_of_file;
  QMap<QString, QMap<QString, int>> helpers_of_folder;
  // This pass must be complete before keys are collected, because a file may use a helper from one
  // that comes later in the map.
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    helpers_of_file[it.key()] = lookup_helpers(it.value(), &others_of_file[it.key()]);
    helpers_of_folder[folder_of(it.key())].insert(helpers_of_file[it.key()]);
  }

  static const QRegularExpression lookup(kLookup);
  // Matches a lookup whose argument does not start with a literal, such as lang.get(row.key).
  static const QRegularExpression lookup_through_value(kLookup + QStringLiteral(R"(\s*(?!QStringLiteral\(\s*"|"))"));
  // The second text must hold a capital or a space, as a text for display does: {"save", "Save
  // it"} counts, {"id", "int"} does not.
  static const QRegularExpression table_pair(QStringLiteral(R"re(\{\s*"([a-z][a-z0-9_]*)"\s*,\s*(?:QStringLiteral\()?"([^"]*[A-Z ][^"]*)")re"));
  static const QRegularExpression table_member(QStringLiteral(R"re(\.\w*key\s*=\s*"([a-z][a-z0-9_]*)")re"));
  QSet<QString> keys;
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    const QString& text = it.value();
    for (auto m = lookup.globalMatch(text); m.hasNext();) {
      const QStringList arguments = arguments_at(text, m.next().capturedEnd());
      // Only the first argument is the key; a default text may follow it.
      if (!arguments.isEmpty())
        for (const QString& key : keys_of_argument(arguments.first(), text)) keys.insert(key);
    }

    // A helper of this file, or one its folder shares through a header that this file does not
    // shadow with a function of its own.
    const QSet<QString>& own_functions = others_of_file[it.key()];
    QMap<QString, int> helpers;
    for (const auto& [name, parameter] : helpers_of_folder[folder_of(it.key())].asKeyValueRange())
      if (!own_functions.contains(name)) helpers.insert(name, parameter);
    // Inserted last, so the file's own helper replaces one of the same name from the folder.
    helpers.insert(helpers_of_file[it.key()]);
    for (auto h = helpers.begin(); h != helpers.end(); ++h) {
      // Calls through a dot or an arrow are left out, as they may reach another class's function.
      // The helper's definition can match too, but a parameter such as const QString& key yields
      // no key.
      const QRegularExpression call(QStringLiteral(R"((?<![\w.>])\b)") + QRegularExpression::escape(h.key()) + QStringLiteral(R"(\s*\()"));
      for (auto m = call.globalMatch(text); m.hasNext();) {
        const QStringList arguments = arguments_at(text, m.next().capturedEnd());
        // A call that leaves the parameter to its default has too few arguments and is skipped.
        if (h.value() < arguments.size())
          for (const QString& key : keys_of_argument(arguments[h.value()], text)) keys.insert(key);
      }
    }

    // A lookup through a table's member takes its keys from the tables of this file and its header.
    if (lookup_through_value.match(text).hasMatch()) {
      QString tables = text;
      // For ui/a.cpp this adds ui/a.h; when there is no such header, value() gives an empty
      // string.
      if (it.key().endsWith(QStringLiteral(".cpp"))) tables += sources.value(it.key().chopped(4) + QStringLiteral(".h"));
      for (auto m = table_pair.globalMatch(tables); m.hasNext();) keys.insert(m.next().captured(1));
      for (auto m = table_member.globalMatch(tables); m.hasNext();) keys.insert(m.next().captured(1));
    }
  }
  return keys;
}

Sources program_sources(const QString& root) {
  Sources sources;
  const auto read = [&sources](const QString& path) {
    QFile file(path);
    // A file that cannot be opened is left out without a message.
    if (file.open(QIODevice::ReadOnly)) sources.insert(path, QString::fromUtf8(file.readAll()));
  };
  for (const char* folder : {"core", "modules", "ui"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) read(it.next());
  }
  read(root + QStringLiteral("/main.cpp"));
  return sources;
}

}  // namespace testsupport
