/*
 * Keeps every tab of a bar in view by shortening texts instead of scrolling, and answers tooltip
 * requests through an event filter on the bar.
 */
#include "ui/widgets/tab_fit.h"

#include <QHelpEvent>
#include <QTabBar>
#include <QToolTip>
#include <QVariant>

namespace ui_widgets {
namespace {

constexpr const char* kShowsAll = "ridoda_shows_all_tabs";

// The whole text of a tab as its tooltip, unless the tab has a tooltip of its own.
class WholeTabText : public QObject {
 public:
  // The bar is also the parent, so the filter is deleted with it and bar_ needs no guard.
  explicit WholeTabText(QTabBar* bar) : QObject(bar), bar_(bar) { bar_->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != bar_ || event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = bar_->tabAt(help->pos());
    if (index < 0 || !bar_->tabToolTip(index).isEmpty()) return QObject::eventFilter(watched, event);
    // The '&' marking a mnemonic letter is stripped: "&Stock" shows as "Stock".
    QToolTip::showText(help->globalPos(), bar_->tabText(index).remove(QLatin1Char('&')), bar_, bar_->tabRect(index));
    return true;
  }

 private:
  QTabBar* bar_;
};

}  // namespace

void show_all_tabs(QTabBar* bar) {
  // The property makes a second call a no-op, so a bar never gets two filters.
  if (!bar || bar->property(kShowsAll).toBool()) return;
  bar->setProperty(kShowsAll, true);
  bar->setUsesScrollButtons(false);
  bar->setElideMode(Qt::ElideRight);
  bar->setExpanding(false);
  new WholeTabText(bar);
}

}  // namespace ui_widgets
