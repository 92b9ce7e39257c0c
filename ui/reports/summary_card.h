#pragma once

// The summary card of the reports and zakat pages: a framed title ("cardTitle") over a figure
// ("cardValue"). Its users keep the frame and find the two labels by those names.

#include "core/config.h"

#include <QString>

class QFrame;

namespace core::db {
class SettingsManager;
}

namespace reports {

// The figure's style sheet in a colour.
QString summary_card_value_style(const QString& colour);

// The "primary" colour of the theme the profile's `theme_name` names in `all_themes`; "#000000"
// when there is no such theme or it has no primary colour.
QString summary_card_colour(core::db::SettingsManager& settings, const core::OrderedMap<core::ColourMap>& all_themes);

// A new card reading "-" over "0.00", its figure in `value_colour`; not yet placed anywhere.
QFrame* make_summary_card(const QString& value_colour);

}  // namespace reports
