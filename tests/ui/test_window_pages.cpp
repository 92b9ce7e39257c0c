// Every page of the window, built with the shipped Turkish file on a 1024 x 768 screen: no text a
// user reads is a raw language key or an English default, every table header is readable whole
// (the table scrolls rather than cutting it), and no widget lies outside its parent.

#include "support/header_check.h"
#include "support/lang_keys.h"
#include "support/page_walk.h"
#include "support/screenshot.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Opens the real window at a small size, walks its pages and judges the live widgets instead of
// the code that builds them. The fixture loads the language and starts a timer that dismisses
// dialogs before the window exists, then waits for the start-up to end. Each test passes
// visit_every_page a callback: one collects the texts with texts_of and matches them against key
// and word patterns, the other compares widget rectangles and saves a picture. Faults are recorded
// without stopping the walk, so one run lists them for all visited pages.
constexpr QSize kScreen(1024, 740);  // 1024 x 768 less the title bar

// Words of the English defaults the code carries; none of them is Turkish.
const QStringList kEnglishWords = {
    "About",    "Account",    "Action",    "Active",   "Add",       "Address",  "Amount",    "Appearance", "Backup",
    "Backups",  "Barcodes",   "Bold",      "Cancel",   "Card",      "Cash",     "Color",     "Company",    "Copy",
    "Created",  "Currency",   "Customer",  "Date",     "Delete",    "Details",  "Device",    "Devices",    "Document",
    "Download", "Edit",       "Error",     "Export",   "File",      "Generated", "Language", "Management", "Name",
    "Page",     "Password",   "Payable",   "Personnel", "Phone",    "Position", "Prefix",    "Price",      "Print",
    "Profile",  "Profiles",   "Quantity",  "Receipt",  "Receivable", "Refresh", "Reminder",  "Report",     "Restore",
    "Results",  "Save",       "Search",    "Security", "Select",    "Session",  "Settings",  "Shop",       "Size",
    "Start",    "Step",       "Stock",     "Subtotal", "Success",   "Tax",      "Total",     "Type",       "Username",
    "Warning",  "Weight",     "found",     "yet"};

// Reduces a text to what is read on screen: markup is dropped, then every ampersand, then outer
// blanks. A shortcut mark inside a word would otherwise hide it from the patterns: "S&ave" becomes
// "Save".
QString plain(const QString& text) {
  QString out = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
  return out.remove(QLatin1Char('&')).trimmed();
}

// Every text a user reads on `root` and below, each with where it was found.
QList<std::pair<QString, QString>> texts_of(QWidget* root) {
  QList<std::pair<QString, QString>> texts;
  const auto add = [&texts](const QString& text, const QObject* where, const char* what) {
    const QString shown = plain(text);
    // Tested after cleaning, so markup or blanks alone add nothing.
    if (!shown.isEmpty())
      texts.append({shown, QString::fromLatin1(where->metaObject()->className()) + QLatin1Char(' ') +
                               where->objectName() + QLatin1Char(' ') + QLatin1String(what)});
  };
  // findChildren leaves out the root itself, hence the prepend. Visibility is not asked, so hidden
  // widgets are read too.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    add(w->toolTip(), w, "tooltip");
    if (auto* label = qobject_cast<QLabel*>(w)) add(label->text(), w, "text");
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text(), w, "text");
    if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title(), w, "title");
    if (auto* edit = qobject_cast<QLineEdit*>(w)) add(edit->placeholderText(), w, "placeholder");
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i), w, "item");
    if (auto* tabs = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i) {
        add(tabs->tabText(i), w, "tab");
        add(tabs->tabToolTip(i), w, "tab tooltip");
      }
    // Only the horizontal headers are read; cell contents are data and are not judged. A view may
    // have no model yet.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
      for (int c = 0; c < view->model()->columnCount(); ++c)
        add(view->model()->headerData(c, Qt::Horizontal).toString(), w, "header");
  }
  return texts;
}

class WindowPages : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The shipped texts in place of the fixture's few.
    ASSERT_TRUE(testsupport::use_shipped_language(QStringLiteral(RIDODA_SOURCE_DIR)));
    // A page that puts up a box on first show (the device list without an account) gets it closed.
    modal_closer.setInterval(50);
    // A modal box runs its own event loop, in which this timer still fires, so a box that blocks
    // the set-up or a page visit is rejected at one of the next 50 ms ticks. Modal widgets that
    // are not a QDialog are left alone.
    QObject::connect(&modal_closer, &QTimer::timeout, [] {
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    modal_closer.start();
    // Comes after the language and the timer: the pages take their texts as they are built, and a
    // box may already appear then.
    win = open_window();
    testsupport::part<QMainWindow>(*win).resize(kScreen);
    testsupport::part<QMainWindow>(*win).show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&testsupport::part<QMainWindow>(*win)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !testsupport::part<AppServices>(*win)._startup_phase; }, 60000));
  }
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }
  QTimer modal_closer;
  testsupport::OwnedWindow win;
};

TEST_F(WindowPages, EveryTextIsTurkishAndNoneIsAKey) {
  const QSet<QString> keys = testsupport::collect_lookup_keys(testsupport::program_sources(QStringLiteral(RIDODA_SOURCE_DIR)));
  // Catches keys the source scan did not yield: lower-case parts joined by at least one
  // underscore. "shop_name" matches; "kaydet" and "Shop_name" do not.
  const QRegularExpression key_shape(QStringLiteral(R"(^[a-z][a-z0-9]*(_[a-z0-9]+)+$)"));
  // Whole words only, and case counts: "Total" is found, "total" is not. The Unicode option makes
  // letters such as "ı" and "ş" part of a word; without it a listed word followed directly by one
  // of them would match as if it ended there.
  const QRegularExpression english(QStringLiteral(R"(\b(?:%1)\b)").arg(kEnglishWords.join(QLatin1Char('|'))),
                                   QRegularExpression::UseUnicodePropertiesOption);
  QSet<QString> reported;
  testsupport::visit_every_page(&testsupport::part<QMainWindow>(*win), [&](const QString& page) {
    for (const auto& [text, where] : texts_of(&testsupport::part<QMainWindow>(*win))) {
      QString bare = text;
      // A label may add a colon to a looked-up text, so "shop_name:" is compared as "shop_name".
      // The word pattern needs no such step, as a colon already ends a word.
      if (bare.endsWith(QLatin1Char(':'))) bare.chop(1);
      const bool raw_key = keys.contains(bare) || key_shape.match(bare).hasMatch();
      const auto word = english.match(text);
      if (!raw_key && !word.hasMatch()) continue;
      const QString line = where + QStringLiteral(": \"") + text + QLatin1Char('"');
      // The line does not name the page, so a text met again on later pages is reported only for
      // the first one.
      if (reported.contains(line)) continue;
      reported.insert(line);
      ADD_FAILURE() << (raw_key ? "raw key" : "English word \"" + word.captured().toStdString() + "\"") << " on "
                    << page.toStdString() << " — " << line.toStdString();
    }
  });
}

TEST_F(WindowPages, EveryPageFitsA1024By768Screen) {
  QSet<QString> reported;
  const auto report = [&reported](const QString& line) {
    // Here the lines begin with the page, so the same fault on two pages is reported twice, and
    // only repeats within a page are dropped.
    if (reported.contains(line)) return;
    reported.insert(line);
    ADD_FAILURE() << line.toStdString();
  };
  const auto name_of = [](const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
    return name;
  };
  testsupport::visit_every_page(&testsupport::part<QMainWindow>(*win), [&](const QString& page) {
    // The check is passed as a callable, not as a finished list, so that settled_faults can run it
    // itself.
    for (const QString& cut :
         testsupport::settled_faults([this] { return testsupport::cut_headers(&testsupport::part<QMainWindow>(*win)); }))
      report(page + QStringLiteral(": ") + cut);
    for (QWidget* w : testsupport::part<QMainWindow>(*win).findChildren<QWidget*>()) {
      // Hidden widgets may have no layout yet, and the geometry of a window is in screen
      // coordinates, not its parent's.
      if (!w->isVisible() || w->isWindow() || qobject_cast<QTabBar*>(w)) continue;

      // Inside its parent, unless the parent scrolls it.
      QWidget* parent = w->parentWidget();
      // The grandparent case covers scrolled content, whose parent is the viewport: a page
      // scrolled down by 300 rightly sits at y = -300. Widgets deeper in that content are still
      // checked against their own parent.
      if (!parent || qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QTabBar*>(parent) ||
          (parent->parentWidget() && qobject_cast<QAbstractScrollArea*>(parent->parentWidget())))
        continue;
      // Both rectangles are in the parent's coordinates. In a parent 200 wide, a child at x 150
      // with width 60 reaches pixel 209, past the last one at 199, and is reported.
      if (!QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
        report(page + QStringLiteral(": ") + name_of(w) + QStringLiteral(" (") + plain(w->property("text").toString()) +
               QStringLiteral(") outside ") + name_of(parent) + QStringLiteral(" at ") +
               QString::number(w->geometry().x()) + QLatin1Char(',') + QString::number(w->geometry().y()) +
               QLatin1Char(' ') + QString::number(w->width()) + QLatin1Char('x') + QString::number(w->height()) +
               QStringLiteral(" in ") + QString::number(parent->width()) + QLatin1Char('x') +
               QString::number(parent->height()));
    }
    QString file = page;
    // Each run of characters other than letters, digits and underscores becomes one underscore, so
    // "Ayarlar / Yedek" gives "Ayarlar_Yedek". The Unicode option keeps Turkish letters in the
    // name.
    file.replace(QRegularExpression(QStringLiteral(R"([^\w]+)"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    // Reached for pages with faults as well, since ADD_FAILURE only records them.
    testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win),
                                 QStringLiteral("page") + file + QStringLiteral(".png"));
  });
}

}  // namespace
