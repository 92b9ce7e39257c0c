#pragma once

// The text colour of the guest form's header and fields: the `text_dark` colour of the profile's
// theme, "#111111" when the theme or that colour is unknown.

#include <QString>

class AppServices;

namespace zakat_ui {

QString form_text_colour(AppServices& app);

}  // namespace zakat_ui
