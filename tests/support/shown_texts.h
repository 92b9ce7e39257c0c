#pragma once

// What a window's status line showed. The line is shared: the window also writes it on its own
// schedule (the start-up reminders' "no reminders" half a second after the load, the exchange
// page's rates refresh a second after it is built), at moments a loaded machine moves, and a text
// times out after a few seconds. A test reads what its own step showed from this record, never the
// line as it stands. A stock page writes its list line only while the page is on screen: there it
// is the step's own.

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

class ZivazezEdovaRaz;

namespace testsupport {

class ShownTexts : public QObject {
  Q_OBJECT

 public:
  // Records from now on, for as long as the window lives; a line cleared or timed out is no text.
  explicit ShownTexts(ZivazezEdovaRaz& window);

  // The texts shown since the start or the last clear, the window's timed ones left out.
  const QStringList& texts() const { return texts_; }
  // The last of them; empty when the steps since the last clear showed none.
  QString last() const { return texts_.isEmpty() ? QString() : texts_.last(); }
  bool has(const QString& text) const { return texts_.contains(text); }
  // Clears the line and the record.
  void clear();
  // For a test that refreshes the rates itself on a window without an exchange page of its own:
  // the rates' texts are then its steps' own.
  void count_rates_as_own() { rates_own_ = true; }
  // Every text shown since the last clear, timed ones too.
  const QStringList& all() const { return every_; }
  std::string listed() const;

 private:
  bool timed(const QString& text) const;

  ZivazezEdovaRaz& window_;
  QStringList texts_;
  QStringList every_;
  bool rates_own_ = false;
};

// The record of `window`: every window a test makes has kept one from the start (one made another
// way, from the first call).
ShownTexts& shown_texts(ZivazezEdovaRaz& window);

}  // namespace testsupport
