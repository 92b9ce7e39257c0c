/*
 * Sorts a window's status bar messages into two lists: one with every text, one without those the
 * window shows on its own schedule. The recorder is a child of the window, so shown_texts() finds
 * it there again and the window deletes it.
 */
#include "support/shown_texts.h"

#include "ui/window/main_window.h"

#include <QStatusBar>

namespace testsupport {

ShownTexts::ShownTexts(ZivazezEdovaRaz& window) : QObject(&window), window_(window) {
  connect(window.statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
    if (text.isEmpty()) return;
    every_ << text;
    if (!timed(text)) texts_ << text;
  });
}

void ShownTexts::clear() {
  // The line too: a text equal to the one standing is not shown again.
  window_.statusBar()->clearMessage();
  texts_.clear();
  every_.clear();
}

bool ShownTexts::timed(const QString& text) const {
  if (text == window_.lang[QStringLiteral("no_reminders")]) return true;
  // With rates_own_ set, the three rates texts reach texts_ as well.
  if (!rates_own_)
    for (const char* key : {"updating_rates", "rates_updated", "rates_update_failed"})
      if (text == window_.lang[QString::fromLatin1(key)]) return true;
  return false;
}

std::string ShownTexts::listed() const { return every_.join(QStringLiteral(" | ")).toStdString(); }

ShownTexts& shown_texts(ZivazezEdovaRaz& window) {
  if (auto* shown = window.findChild<ShownTexts*>(QString(), Qt::FindDirectChildrenOnly)) return *shown;
  return *new ShownTexts(window);
}

}  // namespace testsupport
