#include "ui/startup/database_watch.h"

#include "core/database/db_adapters.h"
#include "core/database/server_supervisor.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace ui {
namespace {

// The main window the user works in, if one is open.
QMainWindow* open_main_window() {
  if (auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow())) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) return window;
  }
  return nullptr;
}

}  // namespace

DatabaseWatch::DatabaseWatch(const std::shared_ptr<core::BaseDBAdapter>& adapter, int interval_ms) {
  auto own_server = std::dynamic_pointer_cast<core::MariaDBAdapter>(adapter);
  if (!own_server) return;
  supervisor_ = std::make_unique<core::ServerSupervisor>(std::move(own_server), interval_ms);
  // Queued: the supervisor signals from its own thread, the widgets live in this one.
  connect(supervisor_.get(), &core::ServerSupervisor::server_restarted, this, &DatabaseWatch::show_restarted,
          Qt::QueuedConnection);
  connect(supervisor_.get(), &core::ServerSupervisor::server_lost, this, &DatabaseWatch::show_lost,
          Qt::QueuedConnection);
}

DatabaseWatch::~DatabaseWatch() = default;

void DatabaseWatch::show_restarted() {
  if (QMainWindow* window = open_main_window())
    window->statusBar()->showMessage(QString::fromUtf8(DATABASE_RESTARTED_TEXT), 30000);
}

void DatabaseWatch::show_lost() {
  QMessageBox::critical(open_main_window(), QString::fromUtf8(DATABASE_LOST_TITLE),
                        QString::fromUtf8(DATABASE_LOST_TEXT));
}

}  // namespace ui
