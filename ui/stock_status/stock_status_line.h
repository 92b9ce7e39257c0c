#pragma once

// The stock list's line in the window's status bar, kept by each stock page. The three pages share
// one bar and a refresh loads all of them, so a load writes its line only while its page is on
// screen, and a page puts its own last line back each time it comes into view.

#include <QObject>
#include <QPointer>
#include <QString>

class QEvent;
class QMainWindow;
class QWidget;

class StockStatusLine : public QObject {
  Q_OBJECT

 public:
  // Lives as long as `page`; writes to the status bar of `window`.
  StockStatusLine(QWidget* page, QMainWindow* window);

  // Keeps `line` and writes it at once when the page is on screen.
  void set(const QString& line);
  const QString& line() const { return line_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void write() const;

  QWidget* page_;
  QPointer<QMainWindow> window_;
  QString line_;
};
