#pragma once

// The window's refresh by table. Every commit that named tables reaches the bus once, queued onto
// the GUI thread from whichever thread committed; the window's area refreshes publish their own
// fixed table lists. A screen watches the tables it shows and refreshes itself when a set names
// one of them.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class RefreshBus : public QObject {
  Q_OBJECT

 public:
  explicit RefreshBus(QObject* parent = nullptr);

  // Runs `refresh` on the bus's thread for every set that names one of `tables`, until `screen`
  // is destroyed. With `shown`, a committed set is left alone while it says no: that screen is
  // filled when its page is next shown. A refresh that throws is logged; the other screens still
  // run.
  void watch(QObject* screen, const QString& name, const QStringList& tables, std::function<void()> refresh,
             std::function<bool()> shown = {});
  // The `shown` of a screen no commit refreshes: it follows the writers' own area refreshes and the
  // tab change only.
  static bool never_on_commit() { return false; }

  // Tells the watchers of `tables` now. Commits already made are not told again for these tables:
  // the refreshes just run read them.
  void publish(const QStringList& tables);
  // Tells the watchers of `tables` now what the commit that wrote them tells on the next turn,
  // for a writer whose page shows its write before the handler returns; the commits already made
  // are then not told again for these tables.
  void tell_committed(const QStringList& tables);

 signals:
  // Once per committed or published set.
  void tables_changed(const QStringList& tables);
  // After the screen `name` ran its refresh (for logs and tests).
  void screen_refreshed(const QString& name);

 private:
  void on_committed(quint64 sequence, const QStringList& tables);
  void mark_read(const QStringList& tables);

  // Per table, the newest commit a refresh has read already.
  QHash<QString, quint64> read_through_;
  // While `publish` tells its watchers: hidden screens run too.
  bool publishing_ = false;
};
