#include "ui/services/services_screen.h"

#include "ui/context/app_services.h"
#include "ui/context/refresh_bus.h"
#include "ui/services/services_refresh.h"

#include <QWidget>

ServicesScreen::ServicesScreen(AppServices& app, const QPointer<QWidget>& page, QObject* parent)
    : QObject(parent), app_(app), page_(page) {
  // Both follow the writers' own refreshes and the tab change only: a rebuild would drop widgets
  // the writer still uses.
  app.refresh_bus->watch(this, QStringLiteral("service_types"), {QStringLiteral("service_definitions")},
                         [this] { refresh(true); }, &RefreshBus::never_on_commit);
  app.refresh_bus->watch(this, QStringLiteral("service_jobs"), {QStringLiteral("service_jobs")},
                         [this] { refresh(false); }, &RefreshBus::never_on_commit);
}

void ServicesScreen::refresh(bool definitions) {
  services_refresh::refresh(
      page_, definitions,
      [this](const QString& name, const std::function<void()>& call) { app_._safe_ui_call(name, call); },
      [](QWidget* widget) { AppServices::_safe_repaint(widget); });
}
