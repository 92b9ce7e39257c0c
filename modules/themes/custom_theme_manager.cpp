#include "modules/themes/custom_theme_manager.h"

#include "core/bounded_json.h"
#include "core/json_writer.h"
#include "core/logging.h"

#include <QDir>
#include <QSaveFile>

namespace themes {
namespace {

using ordered_json = nlohmann::ordered_json;

// Records that are objects, members whose value is text; `trim` also trims names and drops
// blank ones. A later name equal to an earlier one replaces its record in the earlier place.
ThemeMap clean(const ordered_json& value, bool trim) {
  ThemeMap out;
  if (!value.is_object()) return out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!it.value().is_object()) continue;
    QString name = QString::fromStdString(it.key());
    if (trim) name = name.trimmed();
    if (name.isEmpty() && trim) continue;
    core::ColourMap record;
    for (auto member = it.value().begin(); member != it.value().end(); ++member)
      if (member.value().is_string())
        record.insert(QString::fromStdString(member.key()), QString::fromStdString(member.value().get<std::string>()));
    out.insert(name, record);
  }
  return out;
}

ordered_json to_json(const ThemeMap& themes) {
  ordered_json root = ordered_json::object();
  for (const auto& [name, record] : themes) {
    ordered_json colours = ordered_json::object();
    for (const auto& [role, colour] : record) colours[role.toStdString()] = colour.toStdString();
    root[name.toStdString()] = std::move(colours);
  }
  return root;
}

}  // namespace

CustomThemeManager::CustomThemeManager()
    : themes_file(QDir(core::get_app_data_directory()).filePath(QString(core::CUSTOM_THEMES_FILE))),
      custom_themes(_load_themes()) {}

ThemeMap CustomThemeManager::_load_themes() const {
  try {
    const auto content = core::bounded_json::load_file(themes_file, core::bounded_json::kSettingsLimit);
    if (!content) return {};
    // Content of another shape than name -> record counts as damaged, as invalid text does.
    if (!content->is_object()) throw core::RidodaError(std::string("top level is not an object"));
    return clean(*content, false);
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Failed to load custom themes file: ") +
                                           QString::fromUtf8(error.what());
    return {};
  }
}

void CustomThemeManager::_save_all_themes() const {
  try {
    const QByteArray bytes = encode_themes_file(custom_themes);
    // A file the reader would refuse is not written: the last good one stays.
    if (static_cast<std::size_t>(bytes.size()) > core::bounded_json::kSettingsLimit)
      throw core::RidodaError(std::string("themes file would exceed its size limit"));
    if (!core::bounded_json::is_writable_target(themes_file))
      throw core::RidodaError(std::string("not a regular file: ") + themes_file.toStdString());
    QSaveFile file(themes_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      throw core::RidodaError(file.errorString().toStdString());
  } catch (const std::exception& error) {
    qCCritical(lc_config).noquote() << QStringLiteral("Failed to save custom themes: ") +
                                           QString::fromUtf8(error.what());
  }
}

void CustomThemeManager::save_theme(const QString& name, const core::ColourMap& theme_data) {
  custom_themes.insert(name, theme_data);
  _save_all_themes();
}

void CustomThemeManager::delete_theme(const QString& name) {
  if (!custom_themes.contains(name)) return;
  ThemeMap kept;
  for (const auto& [other, record] : custom_themes)
    if (other != name) kept.insert(other, record);
  custom_themes = kept;
  _save_all_themes();
}

QByteArray encode_themes_file(const ThemeMap& themes) {
  // The writer keeps non-ASCII as it is; outside strings JSON text is pure ASCII, so escaping
  // every non-ASCII UTF-16 unit afterwards gives the escaped form, surrogate pairs included.
  const QString text = QString::fromStdString(core::json::dumps_indented(to_json(themes)));
  QByteArray out;
  out.reserve(text.size());
  for (const QChar ch : text) {
    if (ch.unicode() < 0x80)
      out.append(static_cast<char>(ch.unicode()));
    else
      out.append(QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toLatin1());
  }
  return out;
}

ThemeMap decode_custom_themes(const QVariant& raw) {
  try {
    if (raw.typeId() == QMetaType::QVariantMap) return clean(core::json::from_variant(raw), true);
    if (raw.typeId() != QMetaType::QString) return {};
    const QString text = raw.toString().trimmed();
    if (text.isEmpty()) return {};
    return clean(core::bounded_json::parse(text.toUtf8(), core::bounded_json::kSettingsLimit), true);
  } catch (const std::exception&) {
    return {};
  }
}

QVariantMap themes_to_variant(const ThemeMap& themes) {
  QVariantMap out;
  for (const auto& [name, record] : themes) {
    QVariantMap colours;
    for (const auto& [role, colour] : record) colours.insert(role, colour);
    out.insert(name, colours);
  }
  return out;
}

}  // namespace themes
