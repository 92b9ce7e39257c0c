#pragma once

// Prompts that answer from a script and record every call. Installed for its lifetime; the
// previous prompts come back when it goes.

#include "modules/prompts.h"

#include <QList>
#include <QVariant>

#include <functional>

namespace testsupport {

struct PromptCall {
  enum class Kind { Message, TextInput, ItemChoice, NumberInput, SaveFile, OpenFile, Colour };
  Kind kind = Kind::Message;
  prompts::Icon icon = prompts::Icon::NoIcon;
  QString title;    // box title, dialog title or caption
  QString text;     // box text, input label
  bool rich_text = false;
  QWidget* parent = nullptr;
  QStringList options;  // button texts or items
  int default_button = 0;
  int escape_button = -1;
  QString proposed;     // initial text, proposed file name or folder
  QString filter;
  int current = 0;        // the preselected item of a choice
  bool editable = false;  // whether a choice takes typed text
  int decimals = 0;       // places of a number input
};

class ScriptedPrompts : public prompts::Prompts {
 public:
  ScriptedPrompts();
  ~ScriptedPrompts() override;
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  // Answers for the coming calls, used in order. A message takes a button index (int) or a button
  // text; inputs and choices a text; a number input a number; file dialogs a path; the colour
  // dialog a QColor. A null QVariant cancels. A call with no answer left presses the default button or cancels.
  void answer(const QVariant& value) { answers_.append(value); }
  // Runs during each call, after it is recorded (e.g. to look at the cursor while a dialog is up).
  std::function<void(const PromptCall&)> on_call;

  const QList<PromptCall>& calls() const { return calls_; }
  int remaining_answers() const { return static_cast<int>(answers_.size()); }

  int message(const prompts::Message& message) override;
  std::optional<QString> text_input(QWidget* parent, const QString& title, const QString& label,
                                    const QString& text = QString(), bool password = false) override;
  std::optional<QString> item_choice(QWidget* parent, const QString& title, const QString& label,
                                     const QStringList& items, int current = 0, bool editable = false) override;
  std::optional<double> number_input(QWidget* parent, const QString& title, const QString& label, double value,
                                     int decimals) override;
  QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter) override;
  QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
  std::optional<QColor> colour(QWidget* parent, const QColor& initial, const QString& title) override;

 private:
  QVariant next(const PromptCall& call);
  std::optional<QString> next_text(const PromptCall& call);
  QString file_name(PromptCall::Kind kind, QWidget* parent, const QString& caption, const QString& proposed,
                    const QString& filter);

  prompts::Prompts* previous_ = nullptr;
  QList<QVariant> answers_;
  QList<PromptCall> calls_;
};

}  // namespace testsupport
