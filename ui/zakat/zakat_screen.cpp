#include "ui/zakat/zakat_screen.h"

#include "modules/zakat/zakat_calculator.h"
#include "ui/window/main_window.h"

ZakatScreen::ZakatScreen(ZivazezEdovaRaz& app, InterfaceBuilder& builder)
    : QObject(&app), main_app(app), builder_(builder) {
  setObjectName(QStringLiteral("zakat_screen"));
  // The widgets of an earlier build of the tab went with it; only the newest screen answers.
  for (ZakatScreen* earlier : app.findChildren<ZakatScreen*>(QString(), Qt::FindDirectChildrenOnly))
    if (earlier != this) delete earlier;
}

ZakatScreen* ZakatScreen::of(ZivazezEdovaRaz& app) {
  return app.findChild<ZakatScreen*>(QString(), Qt::FindDirectChildrenOnly);
}

zakat::ZakatCalculator& ZakatScreen::calculator() const {
  return *qobject_cast<zakat::ZakatCalculator*>(main_app.zakat_calculator);
}
