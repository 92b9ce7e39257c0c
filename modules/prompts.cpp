/*
 * Keeps the one installed Prompts and builds the ready-made message boxes on top of it. The
 * helpers fill in a Message and pass it to active(), so install() must have run before any of them
 * is called.
 */
#include "modules/prompts.h"

#include "core/errors.h"

namespace prompts {
namespace {

Prompts*& current() {
  static Prompts* installed = nullptr;
  return installed;
}

void one_button(QWidget* parent, Icon icon, const QString& title, const QString& text) {
  Message m;
  m.icon = icon;
  m.title = title;
  m.text = text;
  m.parent = parent;
  // `buttons` stays empty, which gives the single "OK" button, and the returned index carries no
  // choice.
  active().message(m);
}

}  // namespace

Prompts& active() {
  if (!current()) throw core::RidodaError(std::string("Kullanıcıya mesaj gösterilemiyor."));
  return *current();
}

Prompts* install(Prompts* prompts) {
  Prompts* previous = current();
  current() = prompts;
  // Handing back the previous pointer lets a caller put it in place again afterwards.
  return previous;
}

void information(QWidget* parent, const QString& title, const QString& text) {
  one_button(parent, Icon::Information, title, text);
}

void warning(QWidget* parent, const QString& title, const QString& text) {
  one_button(parent, Icon::Warning, title, text);
}

void critical(QWidget* parent, const QString& title, const QString& text) {
  one_button(parent, Icon::Critical, title, text);
}

bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& yes_text,
             const QString& no_text) {
  Message m;
  m.icon = Icon::Question;
  m.title = title;
  m.text = text;
  m.parent = parent;
  m.buttons = {yes_text, no_text};
  // Enter answers yes, while Escape or closing the box answers no.
  m.default_button = 0;
  m.escape_button = 1;
  return active().message(m) == 0;
}

}  // namespace prompts
