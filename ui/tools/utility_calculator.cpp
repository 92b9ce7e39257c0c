// The calculator's key handler; the evaluation itself is modules/tools/calc_expression.

#include "ui/tools/utility_manager.h"

#include "modules/tools/calc_expression.h"
#include "ui/tools/tools_widgets.h"

#include <QLineEdit>

namespace utils {

// A result replaces the expression in the display, so the next key goes on from it.
void UtilityManager::_on_calc_button_click(const QString& text) {
  auto* display = qobject_cast<QLineEdit*>(tools_widgets.calc_display.data());
  if (!display) return;
  const QString current = display->text();
  if (text == QLatin1String("=")) {
    try {
      display->setText(_format_calc_result(_safe_calculate_expression(_calc_evaluable_text(current))));
    } catch (const CalcError&) {
      display->setText(QStringLiteral("Error"));
    }
  } else if (text == QLatin1String("C")) {
    display->clear();
  } else if (text == QLatin1String("<-")) {
    // QString::chopped needs a count from 0 to the length, so an empty display asks for 0.
    display->setText(current.chopped(current.isEmpty() ? 0 : 1));
  } else if (current.size() < CALC_MAX_KEYS) {
    // The length is tested before the append: 19 characters still grow to 20, and at 20 the key is
    // ignored.
    display->setText(current + text);
  }
}

}  // namespace utils
