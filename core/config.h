#pragma once

#include "core/logging.h"

#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// The configuration module: data folder and file locations, the global settings file, language
// files, date and number formats and the built-in catalogues. Its names live directly in `core`,
// as the package offers them to every module.
namespace core {

// ---------------------------------------------------------------------------------------------
// Data folder and file locations. Paths follow HOME at the time of the call, so a test that
// points HOME elsewhere gets its own data folder.

inline constexpr QLatin1String APP_DIR_NAME{"Ridoda"};
inline constexpr QLatin1String PROFILES_CONFIG_FILE{"profiles.json"};  // bare name, in APP_DATA_DIR
inline constexpr QLatin1String CUSTOM_THEMES_FILE{"custom_themes.json"};  // bare name, in APP_DATA_DIR
inline constexpr QLatin1String GLOBAL_SETTINGS_FILE{"global_settings.json"};

QString APP_DATA_DIR();   // home/Documents/Ridoda
QString LANG_DIR();       // APP_DATA_DIR/lang
QString RESOURCES_DIR();  // APP_DATA_DIR/Resources
QString FONT_PATH();      // APP_DATA_DIR/DejaVuSans.ttf (looked for, never made)
QString LOGO_PATH();      // APP_DATA_DIR/ridoda.png

// APP_DATA_DIR as text; neither checks nor creates the folder.
QString get_app_data_directory();

// What loading the configuration does: logging first, then the data folder (with missing parents),
// lang and Resources. A folder that cannot be made raises RidodaError. Safe to call again.
void initialize_config();

// The font every PDF uses: the data folder's DejaVuSans.ttf, else the system's DejaVu Sans (bold
// asks for the bold face). Absent when neither exists.
std::optional<QString> resolve_font_path(bool bold = false);
// Where the system's DejaVu Sans lies (Debian's fonts-dejavu-core folder unless set; tests move it).
void set_system_font_folder(const QString& folder);
// The shop logo: LOGO_PATH, else RESOURCES_DIR/ridoda.png. Absent when neither exists.
std::optional<QString> resolve_logo_path();

// ---------------------------------------------------------------------------------------------
// Global settings file (APP_DATA_DIR/global_settings.json), read anew on every call.

// The value under `key` (a JSON null reads back as a null QVariant), or `default_value` when the
// file or the key is missing or the file cannot be read as a JSON object.
QVariant get_global_setting(const QString& key, const QVariant& default_value = QVariant());
// Stores `value` under `key`, keeping the other keys and their order. Failures are dropped, except
// a file whose JSON top level is not an object: that raises RidodaError and the file stays as it was.
void set_global_setting(const QString& key, const QVariant& value);

// ---------------------------------------------------------------------------------------------
// Language files (LANG_DIR/<code>.json) and text lookup.

// A language table. Indexing a missing key gives the key itself (and adds nothing); get with a
// default gives the default; get without one tells a missing key apart. A JSON null counts as
// missing. Non-text values read as their text (numbers, True/False, lists as JSON).
class SafeLangDict {
 public:
  QString operator[](const QString& key) const;
  QString get(const QString& key, const QString& default_text) const;
  std::optional<QString> get(const QString& key) const;
  // The value as the file holds it (invalid QVariant when missing).
  QVariant value(const QString& key) const;

  bool contains(const QString& key) const { return values_.contains(key); }
  qsizetype size() const { return keys_.size(); }
  bool isEmpty() const { return keys_.isEmpty(); }
  const QStringList& keys() const { return keys_; }  // in file order
  void insert(const QString& key, const QVariant& value);
  void update(const SafeLangDict& other);

 private:
  QStringList keys_;
  QHash<QString, QVariant> values_;
};

// Text form of a language value as lookups give it.
QString lang_value_text(const QVariant& value);

// Puts values into a language text's named placeholders: every "{name}" whose name is a key of
// `values` becomes that value's text; any other brace text stays as written. Inserted values are
// not scanned again.
QString fill_placeholders(const QString& text, const QVariantMap& values);

QStringList get_available_languages();
SafeLangDict load_language(const QString& lang_code);
QString get_active_language_code();
QString get_language_text(const QString& key, const QString& fallback = QString(),
                          const QString& lang_code = QString());
QStringList get_language_aliases(const QString& key, const QString& fallback);
QString get_default_depot_name();
QString get_default_cash_account_name();

// ---------------------------------------------------------------------------------------------
// Date and number formats.

// "DD.MM.YYYY[ HH:MM[:SS]]" (one or two digits for day, month and time parts) or ISO 8601
// ("YYYY-MM-DD", with " " or "T" and "HH:MM[:SS[.ffffff]]"; "Z" is removed, and a "+HH:MM" offset
// is dropped keeping the clock time). A QDateTime comes back unchanged, a QDate at 00:00.
std::optional<QDateTime> parse_date_from_display(const QVariant& date_str);
std::optional<QDateTime> parse_date_from_display(const QString& date_str);

// Thousands separated by ",", decimals after ".", rounded half-even on the exact stored value.
// A whole value with precision 2 has no decimals. Anything that is not a number (null, text,
// NaN, infinity) or a precision that is not a whole number >= 0 gives "0". Accepts integers,
// doubles and Decimal inside the QVariant.
QString format_number(const QVariant& num, const QVariant& precision = 2);

// ISO date or date-time as "DD.MM.YYYY"; text that does not read comes back unchanged.
QString format_date_for_display(const QString& iso_date_str);

// ---------------------------------------------------------------------------------------------
// Built-in catalogues.

// A small map from text to value that keeps its insertion order.
template <typename V>
class OrderedMap {
 public:
  using Entry = std::pair<QString, V>;
  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) : entries_(entries) {}

  const V* find(const QString& key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  bool contains(const QString& key) const { return find(key) != nullptr; }
  V value(const QString& key, const V& default_value = V()) const {
    const V* v = find(key);
    return v ? *v : default_value;
  }
  // A new key goes to the end; an existing one keeps its place.
  void insert(const QString& key, const V& value) {
    for (auto& e : entries_)
      if (e.first == key) {
        e.second = value;
        return;
      }
    entries_.append({key, value});
  }
  QStringList keys() const {
    QStringList out;
    for (const auto& e : entries_) out.append(e.first);
    return out;
  }
  qsizetype size() const { return entries_.size(); }
  auto begin() const { return entries_.cbegin(); }
  auto end() const { return entries_.cend(); }

 private:
  QList<Entry> entries_;
};

using ColourMap = OrderedMap<QString>;

inline constexpr QLatin1String BASE_CURRENCY{"EUR"};
const QStringList& SUPPORTED_CURRENCIES();
// The rates document: RIDODA_RATES_URL when set, else the product's own address.
QString RATES_API_URL();
// Theme name -> colour key -> "#RRGGBB".
const OrderedMap<ColourMap>& APP_THEMES();
// Category key -> permission code -> Turkish label.
const OrderedMap<OrderedMap<QString>>& SUB_TAB_PERMISSIONS();

}  // namespace core
