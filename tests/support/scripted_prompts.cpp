/*
 * Stands in for the program's dialogs: each override packs its arguments into a `PromptCall`,
 * passes it through `next` and turns the answer into its own return type. `next` is the one place
 * where calls are recorded and answers used up, so the script is a single queue shared by all
 * kinds of prompt, and answers must be queued in the order the dialogs come up.
 */
#include "support/scripted_prompts.h"

namespace testsupport {

// `install` hands back the prompts in place before, kept for the destructor. Nested instances must
// go in reverse order, or an outer one's predecessor is put back too early.
ScriptedPrompts::ScriptedPrompts() { previous_ = prompts::install(this); }

ScriptedPrompts::~ScriptedPrompts() { prompts::install(previous_); }

// The answer is taken only after `on_call` has run, so the hook can still queue the answer to the
// very call it is looking at.
QVariant ScriptedPrompts::next(const PromptCall& call) {
  calls_.append(call);
  if (on_call) on_call(call);
  return answers_.isEmpty() ? QVariant() : answers_.takeFirst();
}

// Only a null value cancels; an empty text is a real answer and is returned as such.
std::optional<QString> ScriptedPrompts::next_text(const PromptCall& call) {
  const QVariant value = next(call);
  if (value.isNull()) return std::nullopt;
  return value.toString();
}

int ScriptedPrompts::message(const prompts::Message& message) {
  PromptCall call;
  call.kind = PromptCall::Kind::Message;
  call.icon = message.icon;
  call.title = message.title;
  call.text = message.text;
  call.rich_text = message.rich_text;
  call.parent = message.parent;
  call.options = message.buttons;
  call.default_button = message.default_button;
  call.escape_button = message.escape_button;
  const QVariant value = next(call);
  // A null answer gives the default button, not `escape_button`, which is only recorded.
  if (value.isNull()) return message.buttons.isEmpty() ? 0 : message.default_button;
  // Tested before the text lookup, as an int 1 would otherwise be searched for as a button named
  // "1". The index is returned without a range check.
  if (value.typeId() == QMetaType::Int) return value.toInt();
  // With buttons "Yes" and "No" the answer "No" gives 1. A text on no button falls back to the
  // default, so a misspelt answer does not fail by itself.
  const int index = static_cast<int>(message.buttons.indexOf(value.toString()));
  return index >= 0 ? index : message.default_button;
}

// The password flag is not recorded.
std::optional<QString> ScriptedPrompts::text_input(QWidget* parent, const QString& title, const QString& label,
                                                   const QString& text, bool) {
  PromptCall call;
  call.kind = PromptCall::Kind::TextInput;
  call.title = title;
  call.text = label;
  call.parent = parent;
  call.proposed = text;
  return next_text(call);
}

std::optional<QString> ScriptedPrompts::item_choice(QWidget* parent, const QString& title, const QString& label,
                                                    const QStringList& items, int current, bool editable) {
  PromptCall call;
  call.kind = PromptCall::Kind::ItemChoice;
  call.title = title;
  call.text = label;
  call.parent = parent;
  call.options = items;
  call.current = current;
  call.editable = editable;
  return next_text(call);
}

std::optional<double> ScriptedPrompts::number_input(QWidget* parent, const QString& title, const QString& label,
                                                    double value, int decimals) {
  PromptCall call;
  call.kind = PromptCall::Kind::NumberInput;
  call.title = title;
  call.text = label;
  call.parent = parent;
  // Six significant digits at most: 1234567.5 is recorded as "1.23457e+06".
  call.proposed = QString::number(value);
  call.decimals = decimals;
  const QVariant answer = next(call);
  if (answer.isNull()) return std::nullopt;
  // Returned as scripted, not rounded to `decimals`.
  return answer.toDouble();
}

QString ScriptedPrompts::file_name(PromptCall::Kind kind, QWidget* parent, const QString& caption,
                                   const QString& proposed, const QString& filter) {
  PromptCall call;
  call.kind = kind;
  call.title = caption;
  call.parent = parent;
  call.proposed = proposed;
  call.filter = filter;
  // Cancelling gives a null string here, as these prompts have no optional result.
  return next_text(call).value_or(QString());
}

QString ScriptedPrompts::save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                                        const QString& filter) {
  return file_name(PromptCall::Kind::SaveFile, parent, caption, proposed, filter);
}

QString ScriptedPrompts::open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                                        const QString& filter) {
  return file_name(PromptCall::Kind::OpenFile, parent, caption, folder, filter);
}

std::optional<QColor> ScriptedPrompts::colour(QWidget* parent, const QColor& initial, const QString& title) {
  PromptCall call;
  call.kind = PromptCall::Kind::Colour;
  call.title = title;
  call.parent = parent;
  // Recorded as "#rrggbb", without the alpha value.
  call.proposed = initial.name();
  const QVariant value = next(call);
  if (value.isNull()) return std::nullopt;
  return value.value<QColor>();
}

}  // namespace testsupport
