// The calculator page on a signed-in window: its layout, the evaluator through the display's keys,
// the window's keyboard on and off the page, and the currency converter over loopback rates.

#include "cloud_standin/loopback_server.h"
#include "modules/cash/currency_manager.h"
#include "support/screenshot.h"
#include "support/scripted_prompts.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/tools/tools_widgets.h"
#include "ui/tools/utility_manager.h"
#include "ui/window/shell_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <QTimer>

namespace {

using testsupport::ScriptedPrompts;

// Gives each test its own window and drives the calculator in it. Both widget pointers point into
// that window and are valid only while win holds it.
class Calculator : public testsupport::WindowTest {
 protected:
  // The base fixture is set up before the window opens. A failed assertion here keeps the test
  // body from running, so the tests use display and tools without checking them again.
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    // The cast gives null for a widget of another type as well as for an absent one, so the
    // assertion covers both.
    display = qobject_cast<QLineEdit*>(testsupport::part<ToolsWidgets>(*win).calc_display.data());
    ASSERT_NE(display, nullptr);
    tools = qobject_cast<QTabWidget*>(testsupport::part<ShellWidgets>(*win).tools_tab_widget.data());
    ASSERT_NE(tools, nullptr);
  }
  void TearDown() override {
    // The window is destroyed before the base fixture takes down what was set up ahead of it.
    win.reset();
    WindowTest::TearDown();
  }

  // Goes straight to the calculator's handler with a button's caption, without a click or a key
  // event, so it works whichever page is in front.
  void press(const QString& key) { testsupport::part<utils::UtilityManager>(*win)._on_calc_button_click(key); }
  // One key per character.
  void type(const QString& keys) {
    for (const QChar c : keys) press(QString(c));
  }
  // Clears first, so that nothing left by the previous case joins the expression. The expression
  // has to fit the display's 20 characters, because further keys would be dropped;
  // "123456789012345678+2" fills it exactly.
  QString evaluate(const QString& expression) {
    press("C");
    type(expression);
    press("=");
    return display->text();
  }
  // A key sent to the window as the keyboard would; whether the window took it.
  bool key(int code, const QString& text = QString()) {
    // A new key event starts out accepted. It is ignored before sending, so it comes back accepted
    // only if something on the way took it.
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
    event.ignore();
    QApplication::sendEvent(&testsupport::part<QMainWindow>(*win), &event);
    return event.isAccepted();
  }
  // Looks the page up by object name, so neither its position nor its caption matters. Gives null
  // when no tab has that name.
  QWidget* calculator_page() const {
    for (int i = 0; i < tools->count(); ++i)
      if (tools->widget(i)->objectName() == "calculator_tab") return tools->widget(i);
    return nullptr;
  }

  testsupport::OwnedWindow win;
  QLineEdit* display = nullptr;
  QTabWidget* tools = nullptr;
};

TEST_F(Calculator, PageLayout) {
  QWidget* page = calculator_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(tools->tabText(tools->indexOf(page)), "Calculator");
  // Ties the display held by the window's parts to the page found by name; they could otherwise be
  // two unrelated widgets.
  EXPECT_TRUE(page->isAncestorOf(display));
  EXPECT_EQ(display->objectName(), "calc_display");
  EXPECT_TRUE(display->isReadOnly());
  EXPECT_TRUE(display->alignment().testFlag(Qt::AlignRight));
  EXPECT_EQ(display->font().pointSize(), 22);
  EXPECT_TRUE(display->font().bold());
  EXPECT_EQ(display->minimumHeight(), 60);
  QWidget* container = display->parentWidget();
  EXPECT_EQ(container->maximumSize(), QSize(450, 500));

  auto* grid = container->findChild<QGridLayout*>();
  ASSERT_NE(grid, nullptr);
  QStringList cells;
  // Items come in the order they were added to the grid, so the list below fixes that order as
  // well as the positions.
  for (int i = 0; i < grid->count(); ++i) {
    auto* button = qobject_cast<QPushButton*>(grid->itemAt(i)->widget());
    ASSERT_NE(button, nullptr);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(i, &row, &column, &rows, &columns);
    EXPECT_EQ(button->minimumHeight(), 50);
    EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // One text per button: caption, row, column, row span by column span, then the object name if
    // it has one. "0@4,0,1x2" is the 0 key in row 4, column 0, two columns wide.
    cells << QString("%1@%2,%3,%4x%5%6").arg(button->text()).arg(row).arg(column).arg(rows).arg(columns)
                 .arg(button->objectName().isEmpty() ? "" : " " + button->objectName());
  }
  EXPECT_EQ(cells, (QStringList{"C@0,0,1x1 dangerButton", "<-@0,1,1x1", "(@0,2,1x1", ")@0,3,1x1", "7@1,0,1x1",
                                "8@1,1,1x1", "9@1,2,1x1", "/@1,3,1x1", "4@2,0,1x1", "5@2,1,1x1", "6@2,2,1x1",
                                "*@2,3,1x1", "1@3,0,1x1", "2@3,1,1x1", "3@3,2,1x1", "-@3,3,1x1", "0@4,0,1x2",
                                ".@4,2,1x1", "+@4,3,1x1", "=@5,0,1x4 primaryButton"}));

  // The buttons drive the display.
  for (const char* caption : {"7", "*", "6", "="}) {
    // These are real clicks, which check the wiring that press() goes around: 7 * 6 gives 42.
    for (auto* button : container->findChildren<QPushButton*>())
      if (button->text() == caption) button->click();
  }
  EXPECT_EQ(display->text(), "42");
}

TEST_F(Calculator, EvaluatesThroughTheDisplay) {
  // Division gives a decimal even when it comes out whole ("6/3" is "2.0"), while +, - and * on
  // whole numbers stay whole and exact. 9999999999*999999999 is 9999999989000000001, beyond a
  // signed 64-bit integer and finer than a double can hold. A leading zero is refused in "007" but
  // accepted in "07.5" and "00". For the last case, rounding 9007199254740993 to a double before
  // dividing would end in 330.5 instead of 331.0.
  const std::pair<const char*, const char*> cases[] = {
      {"7/2", "3.5"}, {"6/3", "2.0"}, {"2+3", "5"}, {"2.5*2", "5.0"}, {"5.", "5.0"}, {".5+.5", "1.0"},
      {"1/3", "0.3333333333333333"}, {"0.1+0.2", "0.30000000000000004"},
      {"(2+3)*4", "20"}, {"8-2-1", "5"}, {"8/2/2", "2.0"}, {"-2*3", "-6"}, {"2--3", "5"}, {"--3", "3"},
      {"-0", "0"}, {"-0.0", "-0.0"}, {"1/100000", "1e-05"}, {"1/10000", "0.0001"},
      {"1000000000000000.0", "1000000000000000.0"}, {"10000000000000000.0", "1e+16"},
      {"99999999999999999999", "99999999999999999999"}, {"9999999999*999999999", "9999999989000000001"},
      {"1/0", "Error"}, {"1.5/0", "Error"}, {"0/0", "Error"}, {"", "Error"}, {"2**3", "Error"},
      {"7//2", "Error"}, {"007", "Error"},
      {"3*(2+1.5)", "10.5"}, {"10/4*2", "5.0"}, {"00.5+1", "1.5"}, {"07.5", "7.5"}, {"00", "0"},
      {"7--2*-3", "1"}, {".", "Error"}, {"(1", "Error"}, {"1)", "Error"}, {"1.2.3", "Error"}, {"2+", "Error"},
      {"123456789012345678+2", "123456789012345680"}, {"99999999999*99999999", "9999999899900000001"},
      {"-1/30000", "-3.3333333333333335e-05"}, {"2(3)", "Error"}, {"(2)(3)", "Error"}, {"()", "Error"},
      {"2 + 3", "5"}, {"0/-5", "-0.0"},
      // Beyond 2^53 the quotient is exact before it is rounded once.
      {"9007199254740993/3", "3002399751580331.0"},
  };
  // All cases share one window and one display; the clearing in evaluate() keeps them apart, even
  // after an "Error".
  for (const auto& [expression, expected] : cases) EXPECT_EQ(evaluate(expression), expected) << expression;
}

TEST_F(Calculator, ResultsCarryOnIntoTheNextCalculation) {
  // The letters of "Error" are dropped; the digit typed after it stays.
  EXPECT_EQ(evaluate("1/0"), "Error");
  // The failure text is ordinary display content, so the next key is appended to it instead of
  // replacing it.
  press("7");
  EXPECT_EQ(display->text(), "Error7");
  press("=");
  EXPECT_EQ(display->text(), "7");

  // An exponent result is one number of the next calculation.
  EXPECT_EQ(evaluate("10000000000000000.0"), "1e+16");
  // Evaluating the result again must give the same text, though the keypad has no key for the "e"
  // in it.
  press("=");
  EXPECT_EQ(display->text(), "1e+16");
  type("*2");
  press("=");
  EXPECT_EQ(display->text(), "2e+16");
  EXPECT_EQ(evaluate("1/100000"), "1e-05");
  // The display now reads "1e-05+1". The minus belongs to the exponent; read as a subtraction it
  // could not give 1.00001.
  type("+1");
  press("=");
  EXPECT_EQ(display->text(), "1.00001");

  // A result longer than the key limit is shown whole, evaluates to itself and takes no more keys.
  EXPECT_EQ(evaluate("-1/30000"), "-3.3333333333333335e-05");
  // The result is 23 characters long, over the limit of 20. The limit holds back keys only and
  // does not cut a result.
  press("5");
  EXPECT_EQ(display->text(), "-3.3333333333333335e-05");
  press("=");
  EXPECT_EQ(display->text(), "-3.3333333333333335e-05");

  // An exponent no double reaches is refused, not read as digits.
  display->setText("1e+16999");
  // The text was put into the display directly, since no key types an "e". Dropping the letter
  // would leave "1+16999", a valid sum, so "Error" shows that the exponent was recognised.
  press("=");
  EXPECT_EQ(display->text(), "Error");
}

TEST_F(Calculator, KeyLimitAndEditingKeys) {
  // Deleting from an empty display is harmless and leaves it empty.
  press("<-");
  EXPECT_EQ(display->text(), "");
  type("12345678901234567890");
  ASSERT_EQ(display->text().size(), 20);
  // A digit, an operator, the point and both brackets are tried, because the limit has to hold for
  // each kind of key.
  for (const char* refused : {"1", "+", ".", "(", ")"}) press(refused);
  EXPECT_EQ(display->text(), "12345678901234567890");
  // Deleting still works on a full display and makes room for one key: the "+" below becomes the
  // 20th character and the "1" after it is refused.
  press("<-");
  EXPECT_EQ(display->text(), "1234567890123456789");
  press("+");
  press("1");
  EXPECT_EQ(display->text(), "1234567890123456789+");
  // Removes the trailing "+", with which the evaluation would end in "Error". The 19 digits then
  // come back unchanged, which a double could not manage.
  press("<-");
  press("=");
  EXPECT_EQ(display->text(), "1234567890123456789");
  // Puts something after a result, so that the first C has text to clear; the second C runs on an
  // empty display.
  type("0");
  press("C");
  EXPECT_EQ(display->text(), "");
  press("C");
  EXPECT_EQ(display->text(), "");
}

TEST_F(Calculator, WindowKeysOnAndOffThePage) {
  // The calculator is two levels down, a page inside the tools tab, so both tab widgets have to be
  // switched before the window passes it keys.
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(tools);
  tools->setCurrentWidget(calculator_page());
  // One key press and the whole display text expected after it.
  struct Step {
    int key;
    const char* text;
    const char* display;
  };
  // The steps build on each other, so their order matters. The comma key enters a point. Enter
  // evaluates 1.5*(4-1) to 4.5, the next keys carry on from that result, and Return evaluates
  // 4.5/.5 to 9.0. Delete empties the display, as C does.
  const Step steps[] = {{Qt::Key_1, "1", "1"},         {Qt::Key_Comma, ",", "1."},  {Qt::Key_5, "5", "1.5"},
                        {Qt::Key_Asterisk, "*", "1.5*"}, {Qt::Key_ParenLeft, "(", "1.5*("},
                        {Qt::Key_4, "4", "1.5*(4"},    {Qt::Key_Minus, "-", "1.5*(4-"},
                        {Qt::Key_2, "2", "1.5*(4-2"},  {Qt::Key_Backspace, "", "1.5*(4-"},
                        {Qt::Key_1, "1", "1.5*(4-1"},  {Qt::Key_ParenRight, ")", "1.5*(4-1)"},
                        {Qt::Key_Enter, "", "4.5"},    {Qt::Key_Slash, "/", "4.5/"},
                        {Qt::Key_Period, ".", "4.5/."}, {Qt::Key_5, "5", "4.5/.5"},
                        {Qt::Key_Return, "", "9.0"},   {Qt::Key_Plus, "+", "9.0+"},
                        {Qt::Key_Delete, "", ""}};
  for (const Step& s : steps) {
    // Acceptance is checked along with the text, since a key the window leaves unaccepted could go
    // on to another handler.
    EXPECT_TRUE(key(s.key, QString::fromUtf8(s.text))) << s.display;
    EXPECT_EQ(display->text(), QString::fromUtf8(s.display));
  }
  // Escape is not a calculator key: home, as anywhere.
  key(Qt::Key_Escape);
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), 0);

  // Another page of the tools: the display is left alone and the keys are not taken.
  type("12");
  // Escape has just moved the window to its first tab, so the tools tab has to be selected again.
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(tools);
  tools->setCurrentIndex(0);
  // Makes sure the first tools page is not the calculator; otherwise the checks below would prove
  // nothing.
  ASSERT_NE(tools->currentWidget(), calculator_page());
  for (int code : {int(Qt::Key_3), int(Qt::Key_Comma), int(Qt::Key_Delete), int(Qt::Key_Backspace), int(Qt::Key_Enter)})
    EXPECT_FALSE(key(code)) << code;
  // The "12" typed earlier is what a key that slipped through would change: Delete would empty it
  // and 3 would make it "123".
  EXPECT_EQ(display->text(), "12");
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentWidget(), tools);
  // On the dashboard a digit selects its page.
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentIndex(0);
  // The same digit key that types on the calculator page is a page shortcut here, and it must not
  // reach the display as well.
  EXPECT_TRUE(key(Qt::Key_2, "2"));
  EXPECT_EQ(testsupport::part<ShellWidgets>(*win).tabs->currentIndex(), 2);
  EXPECT_EQ(display->text(), "12");
}

TEST_F(Calculator, Screenshot) {
  testsupport::part<ShellWidgets>(*win).tabs->setCurrentWidget(tools);
  tools->setCurrentWidget(calculator_page());
  testsupport::part<QMainWindow>(*win).resize(1024, 768);
  testsupport::part<QMainWindow>(*win).show();
  // Leaves the picture with a carried-on result: 3*(2+1.5) gives 10.5 and "/4" is added without
  // being evaluated.
  type("3*(2+1.5)");
  press("=");
  type("/4");
  // Lets the pending layout and paint events run, so that the window is settled when it is
  // captured.
  QApplication::processEvents();
  testsupport::save_screenshot(&testsupport::part<QMainWindow>(*win), QStringLiteral("calculator.png"));
  EXPECT_EQ(display->text(), "10.5/4");
}

// ---- currency converter ----

nlohmann::ordered_json rates_with_usd(bool usd) {
  // A small rates document in the feed's form, with decimal commas. Buy and sell are equal for
  // each currency, so an expected result does not depend on which of the two the converter reads.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["Update_Date"] = "2026-12-17T09:00:00Z";
  // Without this record USD has no rate at all, which is what the refusal test needs.
  if (usd) doc["USD"] = {{"Alış", "38,5000"}, {"Satış", "38,5000"}};
  doc["EUR"] = {{"Alış", "41,0000"}, {"Satış", "41,0000"}};
  return doc;
}

// Runs the converter on a real window whose rates come from a local server. Each test calls open()
// first, because the other helpers use the window, the fields and the prompts it creates.
class Converter : public testsupport::WindowTest {
 protected:
  // Not part of SetUp, because the test chooses whether the feed knows USD, and that has to be
  // settled before the window first asks for rates.
  void open(bool usd) {
    rates = std::make_unique<cloud_standin::LoopbackServer>();
    // The pattern matches any path, so the main and the fallback address serve the same document.
    // With USD left out, the fallback cannot supply it either.
    rates->server().Get(".*", [usd](const httplib::Request&, httplib::Response& res) {
      res.set_content(rates_with_usd(usd).dump(), "application/json");
    });
    rates->start();
    // The addresses are built from the running server and set before the window opens, so that its
    // first refresh already goes there.
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(rates->base_url() + "/kurlar.json"));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(rates->base_url() + "/fallback.json"));
    prompts = std::make_unique<ScriptedPrompts>();
    win = open_window();
    // The exchange page's rates refresh (a second after building) and the start-up reminders check
    // each leave a status message; both come first, so the converter's own messages are read alone.
    QSignalSpy shown(testsupport::part<QMainWindow>(*win).statusBar(), &QStatusBar::messageChanged);
    // Searches everything the status bar has announced since the spy was attached, not just the
    // current text: one of the two messages may already have replaced the other.
    const auto seen = [&shown](const QString& text) {
      return std::any_of(shown.cbegin(), shown.cend(), [&text](const QList<QVariant>& args) { return args.at(0) == text; });
    };
    // Waiting this way keeps the event loop running, which the timers and replies behind these
    // messages need. The limit of 60 seconds matters only on failure.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return seen(testsupport::part<AppServices>(*win).lang[QStringLiteral("rates_updated")]) &&
                 seen(testsupport::part<AppServices>(*win).lang[QStringLiteral("no_reminders")]);
        },
        60000));
    // A refusal reads the same however the window's own refresh (1.5 s after building) falls.
    const cash::CurrencyManager& held = *testsupport::part<AppServices>(*win).currency_manager;
    // With no fetch under way, a conversion that lacks a rate is answered from the rates already
    // held.
    ASSERT_TRUE(QTest::qWaitFor([&held] { return !held.rates_on_the_way(); }, 60000));
    // No page lays the converter out; the fields are made here.
    page = std::make_unique<QWidget>();
    // The fields belong to the page created above, and the window's parts only point at them.
    // Clearing page therefore deletes them all.
    testsupport::part<ToolsWidgets>(*win).amount_entry = new QLineEdit(page.get());
    testsupport::part<ToolsWidgets>(*win).from_currency_combo = new QComboBox(page.get());
    testsupport::part<ToolsWidgets>(*win).to_currency_combo = new QComboBox(page.get());
    for (QComboBox* combo : {testsupport::part<ToolsWidgets>(*win).from_currency_combo.data(),
                             testsupport::part<ToolsWidgets>(*win).to_currency_combo.data()})
      combo->addItems({"", "TRY", "USD", "EUR"});
    // Starts as "-", so a refused conversion can be recognised by the label still showing it.
    testsupport::part<ToolsWidgets>(*win).result_label = new QLabel("-", page.get());
  }
  // The fields go first, then the window, then the prompts and the server it may call on. rates is
  // null if a test never got as far as open().
  void TearDown() override {
    page.reset();
    win.reset();
    prompts.reset();
    if (rates) rates->stop();
    WindowTest::TearDown();
  }
  // Fills in the fields and runs one conversion. The currencies have to be among the combo
  // entries, because setCurrentText on a combo that is not editable ignores other texts; the blank
  // entry stands for nothing selected.
  void convert(const QString& amount, const QString& from, const QString& to) {
    testsupport::part<ToolsWidgets>(*win).amount_entry->setText(amount);
    testsupport::part<ToolsWidgets>(*win).from_currency_combo->setCurrentText(from);
    testsupport::part<ToolsWidgets>(*win).to_currency_combo->setCurrentText(to);
    // Cleared just before the conversion, so status() can only report what this conversion showed.
    testsupport::shown_texts(*win).clear();
    testsupport::part<utils::UtilityManager>(*win).convert_currency();
  }
  // Empty when nothing has been shown since the last clearing; the refusal test relies on this.
  QString status() const { return testsupport::shown_texts(*win).last(); }
  // Gives each recorded prompt as "title | text", oldest first, so a whole run of prompts can be
  // compared at once.
  QStringList messages() const {
    QStringList out;
    for (const auto& call : prompts->calls()) out << call.title + " | " + call.text;
    return out;
  }

  // Members are destroyed in reverse order, so this declaration order matches the one in TearDown:
  // page, window, prompts, server.
  std::unique_ptr<cloud_standin::LoopbackServer> rates;
  std::unique_ptr<ScriptedPrompts> prompts;
  testsupport::OwnedWindow win;
  std::unique_ptr<QWidget> page;
};

TEST_F(Converter, ConvertsAtTheFeedsRate) {
  open(true);
  // 100 x 38.5 is 3850; a whole result is shown with a thousands comma and no decimals.
  convert("100", "USD", "TRY");
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).result_label->text(), "3,850 TRY");
  EXPECT_EQ(status(), "100 USD = 3,850 TRY");
  // The message is given its 5000 ms, not the default 3000: the line's own timer that takes it
  // away again was set for that long. No text came after it, so the timer running is its own.
  QStatusBar* line = testsupport::part<QMainWindow>(*win).statusBar();
  ASSERT_EQ(testsupport::shown_texts(*win).all().last(), "100 USD = 3,850 TRY");
  // Collects the intervals of the status bar's running timers. Comparing the whole list also fails
  // if a second timer is running or none is.
  QList<int> running;
  for (const QTimer* timer : line->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
    if (timer->isActive()) running << timer->interval();
  EXPECT_EQ(running, QList<int>{5000});

  // The amount is typed with a decimal comma and shown with a point and two decimals.
  convert("12,5", "USD", "USD");
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).result_label->text(), "12.50 USD");
  EXPECT_EQ(status(), "12.50 USD = 12.50 USD");
  // Zero is a valid amount and gives a result; an empty amount is refused, as the next test shows.
  convert("0", "TRY", "USD");
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).result_label->text(), "0 USD");
  convert("77", "USD", "EUR");
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).result_label->text(), "72.30 EUR")
      << "77 x 38.5 / 41, rounded for display only";
  // None of the conversions above, zero included, may have raised a prompt.
  EXPECT_TRUE(prompts->calls().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(Converter, RefusalsLeaveTheResultAlone) {
  open(false);
  convert("100", "USD", "TRY");
  // Comparing the full list shows that one refusal raises exactly one prompt.
  EXPECT_EQ(messages(), QStringList{"Uyarı | Kur bulunamadı: USD -> TRY"});
  EXPECT_EQ(prompts->calls().last().icon, prompts::Icon::Warning);
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).result_label->text(), "-");
  EXPECT_EQ(status(), "");

  // A blank on either side gives the same warning, so both sides are tried with the other one
  // filled.
  convert("100", "", "TRY");
  EXPECT_EQ(messages().last(), "Uyarı | select_currencies");
  convert("100", "USD", "");
  EXPECT_EQ(messages().last(), "Uyarı | select_currencies");
  // An empty amount is named as missing information, whereas the "abc" below, which is no number,
  // is reported with the critical icon.
  convert("", "USD", "TRY");
  EXPECT_EQ(messages().last(), "Eksik Bilgi | 'amount' eksik bilgi.");
  convert("abc", "USD", "TRY");
  EXPECT_EQ(prompts->calls().last().icon, prompts::Icon::Critical);
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).result_label->text(), "-");
  EXPECT_EQ(status(), "");

  // Equal currencies need no rate.
  convert("100", "USD", "USD");
  EXPECT_EQ(testsupport::part<ToolsWidgets>(*win).result_label->text(), "100 USD");
  EXPECT_EQ(status(), "100 USD = 100 USD");
}

}  // namespace
