/*
 * Gathers what the program shares: its folders under the home directory, the global settings file,
 * the language tables, the parsing and formatting of dates and numbers, and fixed catalogues of
 * currencies, themes and permissions. Settings and language files go through the bounded JSON
 * reader again on each call, so a change on disk shows at the next look-up. A text look-up without
 * a language code takes the code from the settings, loads that language's table and ends in the
 * caller's fallback. Unusable settings or language files give defaults or empty tables, while a
 * folder that cannot be made at start-up raises.
 */
#include "core/config.h"

#include "core/bounded_json.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_writer.h"
#include "core/value_truth.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace core {

namespace {

QString documents_dir() { return QDir::homePath() + QStringLiteral("/Documents"); }

// An existing folder, or a link to one, is enough. After mkpath the folder is looked for again, so
// a normal return means it is there; a plain file under that name ends in the exception.
void make_folder(const QString& path) {
  if (QFileInfo(path).isDir()) return;
  if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
    throw RidodaError(QStringLiteral("Klasör oluşturulamadı: %1").arg(path));
}

}  // namespace

QString APP_DATA_DIR() { return documents_dir() + QLatin1Char('/') + APP_DIR_NAME; }
QString LANG_DIR() { return APP_DATA_DIR() + QStringLiteral("/lang"); }
QString RESOURCES_DIR() { return APP_DATA_DIR() + QStringLiteral("/Resources"); }
QString FONT_PATH() { return APP_DATA_DIR() + QStringLiteral("/DejaVuSans.ttf"); }
QString LOGO_PATH() { return APP_DATA_DIR() + QStringLiteral("/ridoda.png"); }

QString get_app_data_directory() { return APP_DATA_DIR(); }

// The first folder that cannot be made raises, and those after it are not tried.
void initialize_config() {
  setup_logging();
  make_folder(APP_DATA_DIR());
  make_folder(LANG_DIR());
  make_folder(RESOURCES_DIR());
}

namespace {

// Built on first use and handed out by reference, so what set_system_font_folder assigns is what
// the next resolve_font_path reads.
QString& system_font_folder() {
  static QString folder = QStringLiteral("/usr/share/fonts/truetype/dejavu");
  return folder;
}

}  // namespace

void set_system_font_folder(const QString& folder) { system_font_folder() = folder; }

// The program's own copy comes before the system's. When neither has the bold face, the whole
// search runs again for the regular one, so an own regular face still beats the system's. The
// inner call passes false, so the recursion goes one step at most.
std::optional<QString> resolve_font_path(bool bold) {
  const QString own = bold ? APP_DATA_DIR() + QStringLiteral("/DejaVuSans-Bold.ttf") : FONT_PATH();
  if (QFileInfo(own).isFile()) return own;
  const QString system =
      system_font_folder() + (bold ? QStringLiteral("/DejaVuSans-Bold.ttf") : QStringLiteral("/DejaVuSans.ttf"));
  if (QFileInfo(system).isFile()) return system;
  // Bold falls back to the regular face rather than to no font at all.
  if (bold) return resolve_font_path(false);
  return std::nullopt;
}

// A logo directly in the data folder wins over the one in its Resources subfolder. With neither
// there, the caller gets no path and has to do without a logo.
std::optional<QString> resolve_logo_path() {
  if (QFileInfo(LOGO_PATH()).isFile()) return LOGO_PATH();
  const QString stored = RESOURCES_DIR() + QStringLiteral("/ridoda.png");
  if (QFileInfo(stored).isFile()) return stored;
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Global settings

namespace {

QString global_settings_path() { return APP_DATA_DIR() + QLatin1Char('/') + GLOBAL_SETTINGS_FILE; }

// Whole file parsed; absent when missing, unreadable, not JSON or past the caps (logged once).
std::optional<json::ordered_json> read_json_file(const QString& path) {
  // A missing file comes back absent without an exception. RefusedInput has to be caught ahead of
  // the general handler, which would otherwise take it too and leave nothing in the log; broken
  // JSON ends in that general handler without a message.
  try {
    return bounded_json::load_file(path, bounded_json::kSettingsLimit);
  } catch (const bounded_json::RefusedInput& e) {
    bounded_json::log_refused_once(path, e);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace

// The default stands in when the file gives no JSON object or the object lacks the key. A key that
// is present with the value null counts as found, so it yields what json::to_variant makes of
// null, not the default.
QVariant get_global_setting(const QString& key, const QVariant& default_value) {
  const auto doc = read_json_file(global_settings_path());
  if (!doc || !doc->is_object()) return default_value;
  const auto it = doc->find(key.toStdString());
  if (it == doc->end()) return default_value;
  return json::to_variant(*it);
}

void set_global_setting(const QString& key, const QVariant& value) {
  const QString path = global_settings_path();
  json::ordered_json doc = json::ordered_json::object();
  // The other settings are carried over from the file, as the whole document is written again
  // below. Without a readable file it starts as an empty object.
  if (auto read = read_json_file(path)) doc = std::move(*read);
  // Valid JSON of another shape, such as [1, 2], has no keys to set. It raises here, before
  // anything is written, so the file keeps its content.
  if (!doc.is_object())
    throw RidodaError(QStringLiteral("global_settings.json: en üst düzey bir JSON nesnesi değil, '%1' yazılamadı").arg(key));
  std::string text;
  // The value sits one level inside the document's own object, so it may nest 63 levels of the 64
  // that the reader accepts.
  try {
    // Checked before conversion: a value nested past the cap could not be read back anyway.
    if (!bounded_json::nesting_within(value, bounded_json::kMaxNesting - 1)) return;
    doc[key.toStdString()] = json::from_variant(value);
    // Held to the same size limit that read_json_file applies, so text that passes here is not
    // refused for its size at the next read.
    text = bounded_json::dumps_indented(doc, bounded_json::kSettingsLimit);
  } catch (const std::exception&) {
    return;  // a value JSON cannot hold or the reader would refuse: the file stays as it was
  }
  // The data folder normally exists from start-up; code run without it still gets its file.
  QDir().mkpath(APP_DATA_DIR());
  if (!bounded_json::is_writable_target(path)) return;
  // Through a temporary file and a rename, so a cut write never leaves half a file.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return;
  // A short write, as on a full disk, drops the temporary file, and the settings already there
  // stay untouched.
  if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    out.cancelWriting();
    return;
  }
  // Only here does the new text take the file's name; until then readers see the old content.
  out.commit();
}

// ---------------------------------------------------------------------------------------------
// Language tables

QString lang_value_text(const QVariant& value) {
  // A null variant of text type is still text and comes out empty. No value at all, or a null of
  // another type, is written as None.
  if (!value.isValid() || value.isNull()) {
    if (value.metaType().id() == QMetaType::QString) return QString();
    return QStringLiteral("None");
  }
  // True, False and None are spelled as Python spells them. Lists and maps become compact JSON
  // text, and types not named here, integers among them, use Qt's own conversion: 42 gives "42".
  switch (value.metaType().id()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
      return QString::fromStdString(json::format_double(value.toDouble()));
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
      return QString::fromStdString(json::dumps_compact(json::from_variant(value)));
    default:
      return value.toString();
  }
}

namespace {

// A null of text type does not count as missing: it is an empty text, so SafeLangDict returns ""
// for it rather than the key or the default.
bool is_missing(const QVariant& v) { return !v.isValid() || (v.isNull() && v.metaType().id() != QMetaType::QString); }

}  // namespace

// Empty covers more than missing: "", false, 0, 0.0, [] and {} count as well. Text of blanks only
// is not empty here, so callers that care trim it and test again.
bool is_empty_value(const QVariant& v) {
  if (is_missing(v)) return true;
  switch (v.metaType().id()) {
    case QMetaType::QString: return v.toString().isEmpty();
    case QMetaType::Bool: return !v.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong: return v.toLongLong() == 0 && v.toULongLong() == 0;
    // Negative zero compares equal to 0.0 and so is empty, while NaN compares equal to nothing and
    // is not.
    case QMetaType::Double: return v.toDouble() == 0.0;
    case QMetaType::QVariantList: return v.toList().isEmpty();
    case QMetaType::QVariantMap: return v.toMap().isEmpty();
    // A type not listed, such as a date or a Decimal, counts as filled whatever it holds, a
    // Decimal zero included.
    default: return false;
  }
}

// An unknown key comes back as its own text, so a gap in a language file shows on screen as the
// key's name instead of a blank.
QString SafeLangDict::operator[](const QString& key) const {
  const QVariant v = values_.value(key);
  return is_missing(v) ? key : lang_value_text(v);
}

QString SafeLangDict::get(const QString& key, const QString& default_text) const {
  const QVariant v = values_.value(key);
  return is_missing(v) ? default_text : lang_value_text(v);
}

// Unlike the form with a default, this one lets the caller tell a missing key from one whose text
// is empty.
std::optional<QString> SafeLangDict::get(const QString& key) const {
  const QVariant v = values_.value(key);
  if (is_missing(v)) return std::nullopt;
  return lang_value_text(v);
}

QVariant SafeLangDict::value(const QString& key) const { return values_.value(key); }

// keys_ holds the order of insertion and values_ the contents, and both must name the same keys. A
// key seen before keeps its place and only takes the new value; without the check it would be
// listed twice.
void SafeLangDict::insert(const QString& key, const QVariant& value) {
  if (!values_.contains(key)) keys_.append(key);
  values_.insert(key, value);
}

// New keys are appended in the other table's order, while shared keys stay where they are in this
// one and take the other's value.
void SafeLangDict::update(const SafeLangDict& other) {
  for (const QString& k : other.keys_) insert(k, other.values_.value(k));
}

// Replaces {name} wherever values has that name and copies everything else as it stands: with a =
// 1, "{a} of {b}" gives "1 of {b}". Inserted text is not scanned again, so braces inside a value
// stay as they are.
QString fill_placeholders(const QString& text, const QVariantMap& values) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == QLatin1Char('{')) {
      // Without a closing brace this is -1, which fails the test below, and the opening brace is
      // copied as plain text.
      const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
      if (close > i) {
        const QString name = text.mid(i + 1, close - i - 1);
        // On an unknown name only the opening brace is copied and the scan goes on one character
        // later, so an inner placeholder is still found: with n = 5, "{{n}}" first looks up "{n",
        // then "n", and gives "{5}".
        const auto it = values.constFind(name);
        if (it != values.constEnd()) {
          out += lang_value_text(it.value());
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

QStringList get_available_languages() {
  QStringList codes;
  const QDir dir(LANG_DIR());
  if (dir.exists()) {
    // System adds entries that Files alone leaves out, such as broken links and FIFOs, so a listed
    // code is no promise that load_language finds a usable table behind it.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
      const QString name = fi.fileName();
      // Cuts the five characters of ".json", so "TR.json" gives "TR". The comparison is
      // case-sensitive: "TR.JSON" is not listed.
      if (name.endsWith(QStringLiteral(".json"))) codes.append(name.left(name.size() - 5));
    }
  }
  // Callers thus get at least one code, even when the folder is missing or holds no language file.
  if (codes.isEmpty()) return {QStringLiteral("TR")};
  // Code point order (upper-case codes before lower-case ones); UTF-16 order would differ above U+FFFF.
  std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
  return codes;
}

// Gives a table in every case handled here: an empty one when the file is missing, refused, broken
// or not an object. Look-ups in an empty table then yield the key or the caller's default. The
// file is read and parsed anew on each call.
SafeLangDict load_language(const QString& lang_code) {
  SafeLangDict table;
  const QString path = LANG_DIR() + QLatin1Char('/') + lang_code + QStringLiteral(".json");
  try {
    const auto loaded = bounded_json::load_file(path, bounded_json::kSettingsLimit);
    if (!loaded) return table;
    const json::ordered_json& doc = *loaded;
    // Thrown to reach the general handler below, so a wrong top level is logged in the same way as
    // broken JSON.
    if (!doc.is_object()) throw RidodaError(std::string("the top level is not a JSON object"));
    SafeLangDict filled;
    for (auto it = doc.begin(); it != doc.end(); ++it)
      filled.insert(QString::fromStdString(it.key()), json::to_variant(it.value()));
    table = filled;
  } catch (const bounded_json::RefusedInput& e) {
    // Logged once per path, as language files are read on every look-up and would repeat the
    // message each time.
    bounded_json::log_refused_once(path, e);
    return SafeLangDict();
  } catch (const std::exception& e) {
    // Unlike a refusal, this is logged on every call that meets the broken file.
    qCCritical(lc_config).noquote() << QStringLiteral("Dil dosyası okunamadı veya bozuk (") + lang_code +
                                           QStringLiteral(".json): ") + QString::fromUtf8(e.what());
    return SafeLangDict();
  }
  return table;
}

QString get_active_language_code() {
  const QVariant v = get_global_setting(QStringLiteral("language"), QStringLiteral("TR"));
  // A null, false, 0 or "" in the settings counts as no choice. Text of blanks only passes this
  // test and is caught after trimming, so the code returned is never empty.
  if (is_empty_value(v)) return QStringLiteral("TR");
  const QString code = lang_value_text(v).trimmed();
  return code.isEmpty() ? QStringLiteral("TR") : code;
}

QString get_language_text(const QString& key, const QString& fallback, const QString& lang_code) {
  // An empty lang_code stands for the active language, which costs a read of the settings file on
  // top of the language file.
  const QString code = lang_code.isEmpty() ? get_active_language_code() : lang_code;
  const SafeLangDict table = load_language(code);
  // A missing key, null, "", false and 0 all lead to the fallback, and so does text that trimming
  // leaves empty. The fallback is trimmed on its way out as well, unless nothing would be left;
  // then it is returned as given.
  QVariant v = table.value(key);
  if (!v.isValid()) v = fallback;
  if (is_empty_value(v)) v = fallback;
  const QString text = lang_value_text(v).trimmed();
  return text.isEmpty() ? fallback : text;
}

// Collects the distinct texts of a key over the available languages, in the order of their codes.
// A language without the key contributes the fallback at its own place. Texts are compared
// exactly, so two that differ only in case are both kept. Each language costs one file read.
QStringList get_language_aliases(const QString& key, const QString& fallback) {
  QStringList out;
  for (const QString& code : get_available_languages()) {
    const QString text = get_language_text(key, fallback, code);
    if (!text.isEmpty() && !out.contains(text)) out.append(text);
  }
  // Needed when every language has its own text for the key, since the fallback has then not come
  // up in the loop.
  if (!fallback.isEmpty() && !out.contains(fallback)) out.append(fallback);
  return out;
}

// The name follows the active language and so changes with that setting; get_language_aliases
// gives the names the key has across the languages.
QString get_default_depot_name() {
  return get_language_text(QStringLiteral("default_depot_name"), QStringLiteral("Merkez"));
}

QString get_default_cash_account_name() {
  return get_language_text(QStringLiteral("default_cash_account_name"), QStringLiteral("Ana Kasa"));
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {

// The one gate for both date parsers: a day such as 31.02. is rejected by QDate, and 24:00 or a
// 60th second by the range test. QTime holds milliseconds, so microseconds are cut, not rounded:
// 123999 becomes 123. The result is in local time.
std::optional<QDateTime> make_datetime(int y, int mo, int d, int h, int mi, int s, int usec) {
  const QDate date(y, mo, d);
  if (!date.isValid() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
  const QTime time(h, mi, s, usec / 1000);
  if (!time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

std::optional<QDateTime> parse_display_forms(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // A group that took no part in the match has length 0. Hours and minutes come together or not at
  // all, so one test serves both, while seconds may be missing on their own.
  const bool has_time = m.capturedLength(4) > 0;
  const bool has_seconds = m.capturedLength(6) > 0;
  // The text has the day first and make_datetime wants the year first: "5.3.2024 9:05" becomes 5
  // March 2024, 09:05:00.
  return make_datetime(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(),
                       has_time ? m.captured(4).toInt() : 0, has_time ? m.captured(5).toInt() : 0,
                       has_seconds ? m.captured(6).toInt() : 0, 0);
}

// Takes a date alone or one followed by T or a blank and a time, which may stop after the hour,
// minute, second or fraction. An offset such as +03:00 is matched so that the text is accepted,
// but it is not applied: 10:00+03:00 reads as 10:00.
std::optional<QDateTime> parse_iso(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      "^(\\d{4})-(\\d{2})-(\\d{2})"
      "(?:[T ](\\d{2})(?::(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?)?"
      "([+-]\\d{2}:?\\d{2}(?::\\d{2})?)?)?$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  int usec = 0;
  if (m.capturedLength(7) > 0) {
    // Padding on the right turns a fraction of any length into microseconds: ".5" becomes 500000,
    // where reading the digits alone would give 5.
    QString frac = m.captured(7);
    while (frac.size() < 6) frac.append(QLatin1Char('0'));
    usec = frac.toInt();
  }
  const bool has_time = m.capturedLength(4) > 0;
  return make_datetime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                       has_time ? m.captured(4).toInt() : 0, m.capturedLength(5) > 0 ? m.captured(5).toInt() : 0,
                       m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0, usec);
}

}  // namespace

std::optional<QDateTime> parse_date_from_display(const QString& date_str) {
  const QString text = date_str.trimmed();
  if (text.isEmpty()) return std::nullopt;
  // The order of the two attempts does not affect the result: this form has dots after the day and
  // month, the ISO form dashes after the year, so no text fits both.
  if (auto dt = parse_display_forms(text)) return dt;
  QString iso = text;
  // The ISO pattern has no place for a UTC mark, so it is taken out first. The hour stays as
  // written and is not converted: 10:00Z reads as 10:00.
  iso.remove(QLatin1Char('Z'));
  return parse_iso(iso);
}

std::optional<QDateTime> parse_date_from_display(const QVariant& date_str) {
  if (!date_str.isValid() || date_str.isNull()) return std::nullopt;
  switch (date_str.metaType().id()) {
    case QMetaType::QDateTime:
      // A value that already is a date-time passes through as it stands, without the checks the
      // text forms go through.
      return date_str.toDateTime();
    case QMetaType::QDate:
      // A plain date stands for midnight at its start, the same as date text without a time.
      return QDateTime(date_str.toDate(), QTime(0, 0));
    default:
      break;
  }
  // What has no text form is no date. A number does have one, but its digits alone fit neither
  // pattern, so it ends as absent too.
  if (!date_str.canConvert<QString>()) return std::nullopt;
  return parse_date_from_display(date_str.toString());
}

QString format_date_for_display(const QString& iso_date_str) {
  const auto dt = parse_iso(iso_date_str.trimmed());
  // Text that is not ISO comes back exactly as given, so a date already in display form can be
  // passed through again without change. For ISO text the time is dropped: "2024-03-05T10:00"
  // gives "05.03.2024".
  if (!dt) return iso_date_str;
  return dt->date().toString(QStringLiteral("dd.MM.yyyy"));
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {

// "-1234567.50" -> "-1,234,567.50"
QString group_thousands(const QString& plain) {
  QString sign, digits = plain, rest;
  // The sign is set aside before grouping; counted as a digit it would turn "-123" into "-,123".
  if (digits.startsWith(QLatin1Char('-'))) {
    sign = QStringLiteral("-");
    digits.remove(0, 1);
  }
  const auto dot = digits.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    rest = digits.mid(dot);
    digits.truncate(dot);
  }
  QString grouped;
  const auto n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    // A comma goes in where the digits still to come make whole groups of three. For 1234567, n is
    // 7 and that holds at i = 1 and i = 4, giving 1,234,567. The test i > 0 keeps 123 from
    // starting with a comma.
    if (i > 0 && (n - i) % 3 == 0) grouped += QLatin1Char(',');
    grouped += digits[i];
  }
  return sign + grouped + rest;
}

// to_chars rounds the exact binary value half-even, which is the rule wanted here, and writes '.'
// whatever the C library's locale says.
QString fixed_double(double v, int precision) {
  std::array<char, 512> buf{};  // enough for 1e308 with 100 decimals
  // The value must be finite and the precision at most 100, which the callers see to. The longest
  // case then takes 309 digits, a sign, a point and 100 decimals: 411 characters.
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, precision).ptr;
  return QString::fromLatin1(buf.data(), end - buf.data());
}

// A whole amount asked for with two places is shown without them, so 1500.00 gives 1,500. With
// another precision, or with a fraction, it goes through the rounding below.
QString format_decimal(const Decimal& d, int precision) {
  if (d == d.quantize(0, Rounding::Down) && precision == 2)
    return group_thousands(d.quantize(0, Rounding::Down).to_string());
  // Half-even sends a tie to the even neighbour: to two places 0.125 gives 0.12 and 0.135 gives
  // 0.14. An amount such as -0.001 becomes zero here, which is why its minus has to be put back
  // afterwards.
  const Decimal r = d.quantize(precision, Rounding::HalfEven);
  QString text = r.to_string();
  if (d.is_negative() && r.is_zero()) text.prepend(QLatin1Char('-'));  // as a decimal's sign is kept
  return group_thousands(text);
}

QString format_double_number(double v, int precision) {
  // Infinity and NaN have no digits to group, and they have to be gone before fixed_double.
  if (!std::isfinite(v)) return QStringLiteral("0");
  if (v == std::trunc(v) && precision == 2) {
    QString text = fixed_double(v, 0);
    // Negative zero equals its own truncation and so gets here, where it is written with its sign;
    // the whole-number form shows a plain 0.
    if (text == QStringLiteral("-0")) text = QStringLiteral("0");
    return group_thousands(text);
  }
  // Rounding sees the stored binary value: 2.675 is held slightly below that figure and gives
  // 2.67, while the Decimal 2.675 is a true tie and gives 2.68.
  return group_thousands(fixed_double(v, precision));
}

}  // namespace

QString format_number(const QVariant& num, const QVariant& precision) {
  // The precision has to be of an integer type or a bool, where true counts as 1. Text such as "2"
  // or the double 2.0 is not converted; the result is then "0".
  const int ptype = precision.metaType().id();
  if (!(ptype == QMetaType::Int || ptype == QMetaType::LongLong || ptype == QMetaType::UInt ||
        ptype == QMetaType::ULongLong || ptype == QMetaType::Long || ptype == QMetaType::Bool))
    return QStringLiteral("0");
  const qlonglong p = precision.toLongLong();
  // The upper bound also keeps fixed_double within its buffer, and after this test the cast to int
  // loses nothing.
  if (p < 0 || p > 100) return QStringLiteral("0");
  const int places = static_cast<int>(p);
  if (!num.isValid() || num.isNull()) return QStringLiteral("0");
  // Decimal work that raises ends in the handler below, so the caller gets "0" to show instead of
  // an exception.
  try {
    const int type = num.metaType().id();
    // A registered type gets its id at run time, so it cannot be a case label and is tested ahead
    // of the switch.
    if (type == qMetaTypeId<Decimal>()) return format_decimal(num.value<Decimal>(), places);
    switch (type) {
      case QMetaType::Int:
      case QMetaType::Long:
      case QMetaType::LongLong:
      case QMetaType::Short:
      case QMetaType::Bool:
        return format_decimal(Decimal(static_cast<long long>(num.toLongLong())), places);
      case QMetaType::UInt:
      case QMetaType::ULong:
      case QMetaType::ULongLong:
      case QMetaType::UShort: {
        // From 9223372036854775808 upwards the cast to long long would come out negative, so such
        // values reach Decimal by way of their digits.
        const qulonglong u = num.toULongLong();
        if (u > static_cast<qulonglong>(std::numeric_limits<long long>::max()))
          return format_decimal(Decimal::from_string(QString::number(u)), places);
        return format_decimal(Decimal(static_cast<long long>(u)), places);
      }
      case QMetaType::Double:
      case QMetaType::Float:
        return format_double_number(num.toDouble(), places);
      default:
        return QStringLiteral("0");  // text, even text of digits, is not a number
    }
  } catch (const std::exception&) {
    return QStringLiteral("0");
  }
}

// ---------------------------------------------------------------------------------------------
// Catalogues

const QStringList& SUPPORTED_CURRENCIES() {
  static const QStringList list{QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                QStringLiteral("GBP")};
  return list;
}

QString RATES_API_URL() {
  // Read on each call, so a change in the environment counts from the next one. A variable that is
  // set but empty is treated as not set.
  const QString env = qEnvironmentVariable("RIDODA_RATES_URL");
  if (!env.isEmpty()) return env;
  return QStringLiteral("https://www.ridoda.example/kurlar/kurlar.json");
}

namespace {

// Fills the seven colours that every theme has, with black dark text and white light text unless
// told otherwise. It also builds Classic Dark, which passes white for both texts, and Golden Sun,
// which passes black for both.
ColourMap light_theme(const char* primary, const char* secondary, const char* background, const char* danger,
                      const char* warning, const char* text_dark = "#000000", const char* text_light = "#FFFFFF") {
  return ColourMap{{QStringLiteral("primary"), QString::fromLatin1(primary)},
                   {QStringLiteral("secondary"), QString::fromLatin1(secondary)},
                   {QStringLiteral("background"), QString::fromLatin1(background)},
                   {QStringLiteral("text_dark"), QString::fromLatin1(text_dark)},
                   {QStringLiteral("text_light"), QString::fromLatin1(text_light)},
                   {QStringLiteral("danger"), QString::fromLatin1(danger)},
                   {QStringLiteral("warning"), QString::fromLatin1(warning)}};
}

}  // namespace

const OrderedMap<ColourMap>& APP_THEMES() {
  // Modern Dark Gold is written out in full because it alone has background_alt, tertiary and
  // border. Code that reads one of these three must be ready for themes without it.
  static const OrderedMap<ColourMap> themes{
      {QStringLiteral("Green Harmony"), light_theme("#285430", "#5F8D4E", "#F1F8E9", "#D32F2F", "#FFC107")},
      {QStringLiteral("Modern Dark Gold"),
       ColourMap{{QStringLiteral("primary"), QStringLiteral("#D4AF37")},
                 {QStringLiteral("secondary"), QStringLiteral("#4F4F4F")},
                 {QStringLiteral("background"), QStringLiteral("#212121")},
                 {QStringLiteral("background_alt"), QStringLiteral("#333333")},
                 {QStringLiteral("text_dark"), QStringLiteral("#FFFFFF")},
                 {QStringLiteral("text_light"), QStringLiteral("#FFFFFF")},
                 {QStringLiteral("tertiary"), QStringLiteral("#6E6E6E")},
                 {QStringLiteral("border"), QStringLiteral("#555555")},
                 {QStringLiteral("danger"), QStringLiteral("#CF6679")},
                 {QStringLiteral("warning"), QStringLiteral("#FFCA28")}}},
      {QStringLiteral("Ocean Blue"), light_theme("#0D47A1", "#1976D2", "#E3F2FD", "#D32F2F", "#FFC107")},
      {QStringLiteral("Royal Purple"), light_theme("#4A148C", "#7B1FA2", "#F3E5F5", "#D32F2F", "#FFC107")},
      {QStringLiteral("Ruby Red"), light_theme("#B71C1C", "#D32F2F", "#FFEBEE", "#B71C1C", "#FFC107")},
      {QStringLiteral("Sunset Orange"), light_theme("#E65100", "#F57C00", "#FFF3E0", "#D32F2F", "#E65100")},
      {QStringLiteral("Golden Sun"),
       light_theme("#F57F17", "#FBC02D", "#FFFDE7", "#D32F2F", "#F57F17", "#000000", "#000000")},
      {QStringLiteral("Classic Dark"),
       light_theme("#212121", "#424242", "#303030", "#E53935", "#FFB300", "#FFFFFF", "#FFFFFF")},
  };
  return themes;
}

const OrderedMap<OrderedMap<QString>>& SUB_TAB_PERMISSIONS() {
  using Codes = OrderedMap<QString>;
  // The outer keys are categories, the inner ones permission codes with their Turkish labels. No
  // code stands in two categories, so a code alone identifies its entry; a new one has to keep to
  // that.
  static const OrderedMap<Codes> catalogue{
      {QStringLiteral("cat_shopping"),
       Codes{{QStringLiteral("perm_product_purchase"), QStringLiteral("Altın Alış")},
             {QStringLiteral("perm_product_sale"), QStringLiteral("Altın Satış")},
             {QStringLiteral("perm_scrap_purchase"), QStringLiteral("Hurda Alış")},
             {QStringLiteral("perm_scrap_sale"), QStringLiteral("Hurda Satış")},
             {QStringLiteral("perm_ziynet_purchase"), QStringLiteral("Ziynet Alış")},
             {QStringLiteral("perm_ziynet_sale"), QStringLiteral("Ziynet Satış")}}},
      {QStringLiteral("cat_finance"),
       Codes{{QStringLiteral("perm_add_income"), QStringLiteral("Gelir Ekle")},
             {QStringLiteral("perm_add_expense"), QStringLiteral("Gider Ekle")},
             {QStringLiteral("perm_transfer"), QStringLiteral("Hesaplar Arası Transfer")},
             {QStringLiteral("perm_scheduled"), QStringLiteral("Vadeli İşlemler")},
             {QStringLiteral("perm_cash_view"), QStringLiteral("Nakit Kasalar (Görüntüleme)")},
             {QStringLiteral("perm_card_view"), QStringLiteral("Kart Hesapları (Görüntüleme)")},
             {QStringLiteral("perm_exchange"), QStringLiteral("Döviz İşlemleri")}}},
      {QStringLiteral("cat_stocks"),
       Codes{{QStringLiteral("perm_stock_product"), QStringLiteral("Altın Stoğu")},
             {QStringLiteral("perm_def_product"), QStringLiteral("Altın Tanımlama")},
             {QStringLiteral("perm_stock_scrap"), QStringLiteral("Hurda Stoğu")},
             {QStringLiteral("perm_def_scrap"), QStringLiteral("Hurda Tanımlama")},
             {QStringLiteral("perm_stock_ziynet"), QStringLiteral("Ziynet Stoğu")},
             {QStringLiteral("perm_def_ziynet"), QStringLiteral("Ziynet Tanımlama")},
             {QStringLiteral("perm_depots"), QStringLiteral("Depolar (Yönetim & Özet)")}}},
      {QStringLiteral("cat_crm"),
       Codes{{QStringLiteral("perm_accounts"), QStringLiteral("Cari Hesaplar (Borç/Alacak)")},
             {QStringLiteral("perm_contacts"), QStringLiteral("Müşteri Yönetimi (Kişi Ekle/Sil)")}}},
      {QStringLiteral("cat_services"),
       Codes{{QStringLiteral("perm_repair"), QStringLiteral("Tamir Takip")},
             {QStringLiteral("perm_services"), QStringLiteral("Hizmetler (Diğer)")}}},
      {QStringLiteral("cat_tools"),
       Codes{{QStringLiteral("perm_reports"), QStringLiteral("Raporlama")},
             {QStringLiteral("perm_agenda"), QStringLiteral("Ajanda")},
             {QStringLiteral("perm_search"), QStringLiteral("Arama / Barkod Sorgu")},
             {QStringLiteral("perm_calculator"), QStringLiteral("Hesap Makinesi")},
             {QStringLiteral("perm_zakat"), QStringLiteral("Zekat Hesaplama (Mağaza)")},
             {QStringLiteral("perm_zakat_guest"), QStringLiteral("Zekat Hesaplama (Müşteri)")}}},
  };
  return catalogue;
}

}  // namespace core
