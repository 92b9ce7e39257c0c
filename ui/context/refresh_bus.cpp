#include "ui/context/refresh_bus.h"

#include "core/database/commit_notifier.h"
#include "core/logging.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <exception>
#include <optional>

RefreshBus::RefreshBus(QObject* parent) : QObject(parent) {
  // Queued also for a commit on this thread: the committing code finishes before screens read.
  connect(&core::CommitNotifier::instance(), &core::CommitNotifier::committed, this, &RefreshBus::on_committed,
          Qt::QueuedConnection);
}

void RefreshBus::watch(QObject* screen, const QString& name, const QStringList& tables,
                       std::function<void()> refresh, std::function<bool()> shown) {
  connect(this, &RefreshBus::tables_changed, screen,
          [this, name, tables, refresh = std::move(refresh), shown = std::move(shown)](const QStringList& changed) {
            const bool named = std::any_of(changed.begin(), changed.end(),
                                           [&tables](const QString& table) { return tables.contains(table); });
            if (!named || (!publishing_ && shown && !shown())) return;
            std::optional<QString> failure;
            try {
              refresh();
            } catch (const std::exception& e) {
              failure = QString::fromUtf8(e.what());
            } catch (...) {
              failure = QStringLiteral("unknown error");
            }
            if (failure)
              qCCritical(lc_config).noquote() << QStringLiteral("UI refresh call failed (") + name +
                                                     QStringLiteral("): ") + *failure;
            emit screen_refreshed(name);
          });
}

void RefreshBus::mark_read(const QStringList& tables) {
  const quint64 seen = core::CommitNotifier::instance().last_sequence();
  for (const QString& table : tables) read_through_.insert(table, seen);
}

void RefreshBus::publish(const QStringList& tables) {
  if (tables.isEmpty()) return;
  mark_read(tables);
  const QScopedValueRollback<bool> telling(publishing_, true);
  emit tables_changed(tables);
}

void RefreshBus::tell_committed(const QStringList& tables) {
  if (tables.isEmpty()) return;
  mark_read(tables);
  emit tables_changed(tables);
}

void RefreshBus::on_committed(quint64 sequence, const QStringList& tables) {
  QStringList unread;
  for (const QString& table : tables)
    if (read_through_.value(table, 0) < sequence) unread.append(table);
  if (!unread.isEmpty()) emit tables_changed(unread);
}
