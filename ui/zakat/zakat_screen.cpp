#include "ui/zakat/zakat_screen.h"

#include "modules/zakat/zakat_calculator.h"
#include "ui/context/app_services.h"

#include <QWidget>

ZakatScreen::ZakatScreen(AppServices& app, PageBuilder& builder)
    : QObject(app.dialog_parent()), main_app(app), builder_(builder) {
  setObjectName(QStringLiteral("zakat_screen"));
  // The widgets of an earlier build of the tab went with it; only the newest screen answers.
  for (ZakatScreen* earlier : app.dialog_parent()->findChildren<ZakatScreen*>(QString(), Qt::FindDirectChildrenOnly))
    if (earlier != this) delete earlier;
}

ZakatScreen* ZakatScreen::of(AppServices& app) {
  return app.dialog_parent()->findChild<ZakatScreen*>(QString(), Qt::FindDirectChildrenOnly);
}

zakat::ZakatCalculator& ZakatScreen::calculator() const {
  return *main_app.dialog_parent()->findChild<zakat::ZakatCalculator*>(QString(), Qt::FindDirectChildrenOnly);
}
