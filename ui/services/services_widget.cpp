/*
 * Shows one tab per service type and lets the user add or delete types. The widget owns the
 * service manager, which the tab pages use by reference, so pages must never outlive it. Adding or
 * deleting writes through the manager, builds the tabs anew and then asks the window to reload its
 * definition tables. Both buttons go through `_run_action`, which logs a failure, shows it and
 * brings the tabs back in line with the store.
 */
#include "ui/services/services_widget.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "modules/prompts.h"
#include "modules/services/service_manager.h"
#include "ui/services/service_def_dialog.h"
#include "ui/services/service_tab_widget.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Buttons show "&" as written; left alone it would bind Alt plus the next letter.
QString page_literal_label(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// A refusal of our own rules as it is written, a database failure as one, anything else as the
// sentence of what could not be done.
QString service_type_failure_text(const std::exception& e, const QString& what_failed) {
  // The order sets the priority: a database failure gets its own message before the two refusal
  // types are tried. The cast below relies on both of those deriving from RidodaError.
  if (core::is_database_failure(e)) return core::database_failure_message(e);
  if (dynamic_cast<const core::ReadOnlyError*>(&e) || dynamic_cast<const core::ValidationError*>(&e))
    return static_cast<const core::RidodaError&>(e).qmessage();
  return what_failed;
}

}  // namespace

// The manager is made before the body runs because _init_ui ends by building the tabs from its
// definitions. It dereferences app.data_manager, which must be set by then.
ServicesWidget::ServicesWidget(AppServices& app, WindowRequests& requests_in)
    : main_app(app), requests(requests_in), manager(std::make_unique<services::ServiceManager>(*app.data_manager)) {
  _init_ui();
}

// C++ destroys the members after this body but before the QWidget base deletes its children. Left
// to the base, the pages would still exist when the manager is gone.
ServicesWidget::~ServicesWidget() {
  // The pages hold the store by reference: they go before it.
  delete tabs;
}

QObject* ServicesWidget::tabs_object() const { return tabs; }

void ServicesWidget::_init_ui() {
  auto* layout = new QVBoxLayout(this);
  auto* title_row = new QHBoxLayout;
  auto* title = new QLabel(main_app.lang.get(QStringLiteral("services_workshop_title"),
                                             QStringLiteral("<h2>Services & Workshop Operations</h2>")));
  title->setTextFormat(Qt::RichText);
  title_row->addWidget(title);
  title_row->addStretch();
  auto* add_btn = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")),
                                  page_literal_label(main_app.lang.get(QStringLiteral("define_new_service_btn"),
                                                                  QStringLiteral("Define New Service Type"))));
  auto* delete_btn = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-delete")),
                                     page_literal_label(main_app.lang.get(QStringLiteral("delete_service_type_btn"),
                                                                     QStringLiteral("Delete Service Type"))));
  delete_btn->setObjectName(QStringLiteral("dangerButton"));
  title_row->addWidget(add_btn);
  title_row->addWidget(delete_btn);
  layout->addLayout(title_row);

  tabs = new QTabWidget;
  // The services refresh looks for "tabs" as a property first and then as a direct child of this
  // name, so the name must stay as it is.
  tabs->setObjectName(QStringLiteral("tabs"));
  layout->addWidget(tabs, 1);

  connect(add_btn, &QPushButton::clicked, this,
          [this] { _run_action("_add_service_type", &ServicesWidget::_add_service_type); });
  connect(delete_btn, &QPushButton::clicked, this,
          [this] { _run_action("_delete_current_service_type", &ServicesWidget::_delete_current_service_type); });
  _refresh_tabs();
}

// Each new page loads its jobs in its constructor, so this is a full reload of the jobs as well.
// Text typed into a form is lost with its page.
void ServicesWidget::_refresh_tabs() {
  const int index = tabs->currentIndex();
  // Every page is built again: the old ones go now, before their replacements load.
  while (tabs->count() > 0) {
    // removeTab only takes the page out of the tab bar and does not delete it, hence the explicit
    // delete.
    QWidget* page = tabs->widget(0);
    tabs->removeTab(0);
    delete page;
  }
  for (const core::db::ServiceDefinition& definition : manager->definitions())
    tabs->addTab(new ServiceTabWidget(main_app, requests, definition, *manager), definition.name);
  // Keeps the position, not the type. With tabs 0 to 2 and the last one open, deleting that type
  // leaves two tabs; index 2 no longer exists and the first tab opens. The first build starts from
  // -1 and also opens the first tab.
  if (index >= 0 && index < tabs->count()) {
    tabs->setCurrentIndex(index);
  } else if (tabs->count() > 0) {
    tabs->setCurrentIndex(0);
  }
}

void ServicesWidget::_add_service_type() {
  ServiceDefDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const core::db::ServiceDefinition definition = dialog.get_data();
  // Accepting the dialog with an empty name ends quietly and stores nothing.
  if (definition.name.isEmpty()) return;
  manager->add_definition(definition);
  _refresh_tabs();
  requests.reload_definition_tables();
  // Replaces the position _refresh_tabs restored and opens the last tab.
  tabs->setCurrentIndex(tabs->count() - 1);
}

void ServicesWidget::_delete_current_service_type() {
  const int index = tabs->currentIndex();
  // The index is -1 when there are no tabs.
  if (index < 0) {
    prompts::warning(this, QStringLiteral("Uyari"), QStringLiteral("Silinecek bir hizmet turu yok."));
    return;
  }
  auto* page = qobject_cast<ServiceTabWidget*>(tabs->widget(index));
  if (!page) return;
  // A copy, not a reference: _refresh_tabs deletes the page that holds the definition, and the
  // name is still needed for the status message after it.
  const core::db::ServiceDefinition definition = page->service_def;
  const QString question =
      QLatin1Char('\'') + definition.name +
      QStringLiteral("' hizmet turunu ve icindeki TUM kayitlari silmek istediginize emin misiniz?\n\n"
                     "(Not: Bu hizmete ait gecmis finansal kasa/stok hareketleri korunacaktir.)");
  // Nothing has been written up to here, so declining leaves the store and the tabs as they were.
  if (!prompts::confirm(this, QStringLiteral("Hizmet Turunu Sil"), question,
                        main_app.lang.get(QStringLiteral("yes"), QStringLiteral("Evet")),
                        main_app.lang.get(QStringLiteral("no"), QStringLiteral("Hayır"))))
    return;
  manager->delete_definition(definition.id);
  _refresh_tabs();
  requests.reload_definition_tables();
  main_app._show_status_message(QLatin1Char('\'') + definition.name + QStringLiteral("' hizmeti silindi."));
}

void ServicesWidget::_run_action(const char* name, void (ServicesWidget::*action)()) {
  try {
    (this->*action)();
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << QStringLiteral("Services page action failed (") + QString::fromLatin1(name) +
                                           QStringLiteral("): ") + QString::fromUtf8(e.what());
    // Comparing the method pointer picks the sentence. A third action would get the deletion text
    // unless it is given a case here.
    const bool adding = action == &ServicesWidget::_add_service_type;
    prompts::critical(this, QStringLiteral("Hata"),
                      service_type_failure_text(e, adding ? QStringLiteral("Hizmet turu eklenemedi.")
                                                          : QStringLiteral("Hizmet turu silinemedi.")));
    // The tabs follow what the store holds after the failure.
    try {
      // The failure may have come after the write or halfway through a rebuild, so the tabs are
      // built again. A second failure is only logged; it must not leave the slot and pass into
      // Qt's event loop.
      _refresh_tabs();
    } catch (const std::exception& reload) {
      qCCritical(lc_config).noquote() << QStringLiteral("Services page reload failed: ") +
                                             QString::fromUtf8(reload.what());
    }
  }
}
