#include "ui/context/database_read_thread.h"

#include "core/database/db_adapters.h"

#include <exception>

DatabaseReadThread::DatabaseReadThread(core::BaseDBAdapter& db)
    : QThread(nullptr), cancel_(std::make_unique<core::QueryCancel>(db)) {}

DatabaseReadThread::~DatabaseReadThread() = default;

void DatabaseReadThread::stop() {
  requestInterruption();
  cancel_->cancel();
}

void DatabaseReadThread::run() {
  const core::QueryCancel::Scope watch(*cancel_);
  try {
    read();
  } catch (const std::exception& e) {
    error_text = QString::fromUtf8(e.what());
    if (error_text.isEmpty()) error_text = QStringLiteral("unknown error");
  } catch (...) {
    error_text = QStringLiteral("unknown error");
  }
}
