/*
 * Finds the services widget among a page's tabs and runs its refreshers by name, through Qt's
 * meta-object system. A definition change rebuilds the type tabs, while a job change reloads each
 * type tab in place. Each refresher runs inside the caller's guard, and the visible table is
 * repainted at the end.
 */
#include "ui/services/services_refresh.h"

#include "ui/context/app_services.h"

#include <QMetaMethod>
#include <QTabWidget>

namespace services_refresh {

namespace {

// An invokable method without arguments of that name.
bool has_invokable(QObject* object, const char* name) {
  // methodCount includes inherited methods, so a refresher declared in a base class is found as
  // well.
  if (!object) return false;
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.parameterCount() == 0 && method.name() == name) return true;
  }
  return false;
}

// A member object: the property of that name, else a direct child with that object name.
QObject* member_object(QObject* object, const char* name) {
  if (!object) return nullptr;
  const QVariant value = object->property(name);
  // An undeclared property gives an invalid QVariant, and only then is the child searched by
  // object name.
  if (value.isValid())
    return AppServices::registry_object(QVariantMap{{QString::fromLatin1(name), value}}, QString::fromLatin1(name));
  return object->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void invoke(QObject* object, const char* name) {
  // A direct connection runs the method inside this call, so what it throws reaches the guard. A
  // false result means no such method could be called.
  if (!QMetaObject::invokeMethod(object, name, Qt::DirectConnection))
    throw AppServices::MissingMemberError(QStringLiteral("no invokable ") + QString::fromLatin1(name));
}

void call_named(const GuardedCall& call, QObject* object, const char* name) {
  call(QString::fromLatin1(name), [object, name] { invoke(object, name); });
}

}  // namespace

void refresh(QWidget* page_widget, bool definitions, const GuardedCall& call,
             const std::function<void(QWidget*)>& repaint) {
  auto* page = qobject_cast<QTabWidget*>(page_widget);
  if (!page) return;
  QObject* services = nullptr;
  for (int i = 0; i < page->count(); ++i) {
    QWidget* candidate = page->widget(i);
    if (has_invokable(candidate, "_refresh_tabs") && member_object(candidate, "tabs")) {
      services = candidate;
      break;
    }
  }
  if (!services) return;

  if (definitions) {
    call_named(call, services, "_refresh_tabs");
  } else if (auto* type_tabs = qobject_cast<QTabWidget*>(member_object(services, "tabs"))) {
    for (int i = 0; i < type_tabs->count(); ++i) {
      QWidget* service_tab = type_tabs->widget(i);
      // Customers go first: they set the filter back to its first entry, so the job list that
      // follows is loaded for everyone.
      if (has_invokable(service_tab, "_refresh_customers")) call_named(call, service_tab, "_refresh_customers");
      if (has_invokable(service_tab, "_load_data")) call_named(call, service_tab, "_load_data");
    }
  }

  // The current tab is looked up again because a rebuild has replaced the pages. A failed repaint
  // is dropped, since the data is already refreshed.
  try {
    if (auto* type_tabs = qobject_cast<QTabWidget*>(member_object(services, "tabs")))
      if (QWidget* current = type_tabs->currentWidget()) repaint(qobject_cast<QWidget*>(member_object(current, "table")));
  } catch (...) {
  }
}

}  // namespace services_refresh
