// Entry readers, the small dialogs, navigation, tab position and the key handler of the window.

#include "ui/window/main_window.h"

#include "core/records/settings_manager.h"
#include "support/shown_texts.h"
#include "support/window_fixture.h"
#include "ui/widgets/number_fields.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QBoxLayout>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::WindowTest;

// Each row gives the typed text, whether zero is allowed, the decimals the field keeps and the
// expected number. The rows pin the limits: 999999999 is the highest amount accepted and
// 999999999,01 is refused; six decimals pass and seven do not, even when all are zero. Negative
// text is refused whether or not zero is allowed, and so is exponent notation such as 1e3.
TEST(EntryAmount, AcceptedFormsAndLimits) {
  struct Case {
    const char* text;
    bool allow_zero;
    std::optional<int> precision;
    std::optional<double> expected;
  };
  // One reading or none: a lone mark before exactly three digits reads two ways unless the field
  // shows that many decimals, and more decimals than the field keeps are refused, never rounded.
  const std::vector<Case> cases{
      {"1.234,56", true, {}, 1234.56},     {"1,234.56", true, {}, 1234.56},
      {"1.234.567,89", true, {}, 1234567.89}, {"1,5", true, {}, 1.5},
      {"1.5", true, {}, 1.5},               {"1.234", true, {}, std::nullopt},
      {"1,234", true, {}, std::nullopt},    {"1.234", true, 3, 1.234},
      {"1,234", true, 3, std::nullopt},     {"1.234", true, 2, std::nullopt},
      {"1.234.567", true, {}, 1234567.0},   {"1,234,567", true, {}, 1234567.0},
      {"38.000,00", true, 2, 38000.0},      {"2,50", true, 2, 2.5},
      {"1.2,3.4", true, {}, std::nullopt},  {"1.23.4", true, {}, std::nullopt},
      {"0", true, {}, 0.0},                 {"0", false, {}, std::nullopt},
      {"-5", true, {}, std::nullopt},       {"-5", false, {}, std::nullopt},
      {"999999999", true, {}, 999999999.0}, {"999999999,01", true, {}, std::nullopt},
      {"1e3", true, {}, std::nullopt},      {"2E5", true, {}, std::nullopt},
      {"0,0000001", true, {}, std::nullopt}, {"0,0000000", true, {}, std::nullopt},
      {"0,000001", true, {}, 0.000001},     {"0,125", true, 2, std::nullopt},
      {"0,12", true, 2, 0.12},              {"12,7", true, 0, std::nullopt},
      {"12", true, 0, 12.0},                {"abc", true, {}, std::nullopt},
  };

  // The text goes through fromUtf8 because the table holds plain char literals.
  for (const Case& c : cases) {
    const auto got = ZivazezEdovaRaz::parse_entry_amount(QString::fromUtf8(c.text), c.allow_zero, c.precision);
    // This must be the fatal form: both optionals are dereferenced below, and a mismatch would
    // read an empty one. The price is that the first wrong row ends the test and later rows are
    // not tried.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
    }
  }
}

// Very long or very large input must come back as no value, never as infinity or a clipped number.
// Both zero settings are tried, without and with a fixed number of decimals.
TEST(EntryAmount, PastTheRangeOfADoubleIsRefused) {
  // A one followed by 400 zeros, while a double ends near 1.8e308.
  const QString vast = QStringLiteral("1") + QString(400, QLatin1Char('0'));
  // The 39 nines and the 40-digit number would still fit in a double; they are refused because
  // they lie far above the accepted maximum of 999999999.
  for (const QString& text : {QString(10000, QLatin1Char('9')), vast, QStringLiteral("-") + vast,
                              QStringLiteral("1e400"), QStringLiteral("-1e400"), QString(39, QLatin1Char('9')),
                              QStringLiteral("1234567890123456789012345678901234567890")}) {
    // The trace is cut to 45 characters so that a failure does not print ten thousand digits.
    SCOPED_TRACE(text.left(45).toStdString());
    EXPECT_EQ(ZivazezEdovaRaz::parse_entry_amount(text, true, std::nullopt), std::nullopt);
    EXPECT_EQ(ZivazezEdovaRaz::parse_entry_amount(text, false, 2), std::nullopt);
  }
}

// Day and month may have one digit, but the year needs four, so 01.02.24 fails. The date must
// exist: 29.02 passes in 2024 and fails in 2023. Nothing is trimmed here, so one trailing space is
// enough to refuse a date, and digits from other scripts are refused too.
TEST(EntryDate, CalendarDatesOnly) {
  const std::vector<std::pair<const char*, bool>> cases{
      {"29.02.2024", true}, {"29.02.2023", false}, {"1.2.2024", true},   {"01.02.24", false},
      {"31.04.2024", false}, {"31.12.9999", true}, {"01.01.0000", false}, {"1.2.2024 ", false},
      {"1/2/2024", false},  {"", false},           {"١.٢.٢٠٢٤", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(ZivazezEdovaRaz::is_valid_entry_date(QString::fromUtf8(text)), valid) << text;
}

// The validators decide what may be typed, while the entry readers decide what it means. The two
// can disagree about the same text, and the expectations below fix where.
TEST(EntryValidators, Patterns) {
  // The factories return raw pointers without a parent, so the test takes ownership to free them.
  std::unique_ptr<QValidator> amount(ZivazezEdovaRaz::_create_float_validator());
  std::unique_ptr<QValidator> whole(ZivazezEdovaRaz::_create_float_validator(0));
  std::unique_ptr<QRegularExpressionValidator> date(ZivazezEdovaRaz::_create_date_validator());
  // The text is taken by value because validate needs a QString it may modify. An Intermediate
  // result counts as not ok.
  auto ok = [](QValidator& v, QString text) {
    int pos = 0;
    return v.validate(text, pos) == QValidator::Acceptable;
  };
  // Number fields keep every key; the reader judges the text, with a message naming the field.
  for (const char* typed : {"", "12,", "12.345", "1.234,56", "-1", "١٢", "1e3", ",5"}) {
    EXPECT_TRUE(ok(*amount, QString::fromUtf8(typed))) << typed;
    EXPECT_TRUE(ok(*whole, QString::fromUtf8(typed))) << typed;
  }
  // The cast reaches the settings of the number validator, which validate alone would not reveal
  // since every text is acceptable.
  const auto* amount_kind = dynamic_cast<const ui::TypedNumberValidator*>(amount.get());
  const auto* whole_kind = dynamic_cast<const ui::TypedNumberValidator*>(whole.get());
  ASSERT_TRUE(amount_kind && whole_kind);
  // Two decimals are the default when the factory gets no argument; passing 0 asks for whole
  // pieces.
  EXPECT_EQ(amount_kind->places(), 2);
  EXPECT_TRUE(whole_kind->whole_pieces());
  // The pattern checks only the shape, so a day that does not exist still passes. The calendar
  // check is left to is_valid_entry_date.
  EXPECT_TRUE(ok(*date, "31.02.2024"));
  // The reverse case: the field's pattern wants two-digit day and month, although
  // is_valid_entry_date accepts 1.2.2024.
  EXPECT_FALSE(ok(*date, "1.2.2024"));
}

// The total guards against keys being added to or dropped from the map unnoticed; the single
// lookups then check keys whose button differs from what a reader might expect.
TEST(CalculatorKeys, MapOfTwentyTwoKeys) {
  int mapped = 0;
  // The scan covers 0 to 0x7f, then jumps to 0x01000000, where Qt's non-character keys such as
  // Escape begin, and stops just before 0x01ffffff. Codes between the two blocks are not tried.
  for (int key = 0; key < 0x01ffffff; key = key < 0x7f ? key + 1 : (key < 0x01000000 ? 0x01000000 : key + 1))
    if (ZivazezEdovaRaz::calculator_button_for_key(key)) ++mapped;
  EXPECT_EQ(mapped, 22);
  // The comma key gives the point button, so either decimal mark can be typed.
  EXPECT_EQ(ZivazezEdovaRaz::calculator_button_for_key(Qt::Key_Comma), ".");
  EXPECT_EQ(ZivazezEdovaRaz::calculator_button_for_key(Qt::Key_Enter), "=");
  EXPECT_EQ(ZivazezEdovaRaz::calculator_button_for_key(Qt::Key_Backspace), "<-");
  EXPECT_EQ(ZivazezEdovaRaz::calculator_button_for_key(Qt::Key_Delete), "C");
  EXPECT_EQ(ZivazezEdovaRaz::calculator_button_for_key(Qt::Key_7), "7");
  EXPECT_FALSE(ZivazezEdovaRaz::calculator_button_for_key(Qt::Key_A));
}

// Stored values may be Turkish or English, in any letter case, with spaces around them or without
// the space before the number. A side without a number means its first variant, so "alt" becomes
// "Alt 1". Empty, null and boolean values fall back to "Üst 1".
TEST(TabPosition, AcceptedForms) {
  const std::vector<std::pair<QVariant, QString>> cases{
      {"  SOL ", "Sol"},   {"right", "Sağ"},  {"bottom 2", "Alt 2"}, {"alt", "Alt 1"},  {"üst", "Üst 1"},
      {"ust", "Üst 1"},    {"Üst1", "Üst 1"}, {"ÜST 2", "Üst 2"},    {"SAĞ", "Sağ"},    {"", "Üst 1"},
      {QVariant(), "Üst 1"}, {false, "Üst 1"}, {"top 2", "Üst 2"},   {"bottom 1", "Alt 1"},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(ZivazezEdovaRaz::normalize_tab_position(value), expected) << value.toString().toStdString();
}

// Gives each test its own fully started window, so tabs and widgets added by one test do not reach
// the next.
class WindowHelpers : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win = open_window();
    // Tab changes are ignored until the start-up load has run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !win->_startup_phase; }, 60000));
  }
  // The window is destroyed before the base fixture tears down, so no live window remains while
  // the shared set-up is taken apart.
  void TearDown() override {
    win.reset();
    WindowTest::TearDown();
  }
  testsupport::OwnedWindow win;
};

// Text is trimmed before it is judged, so two spaces count as missing. The two failures have
// different messages: one for no text, one for text that cannot be read.
TEST_F(WindowHelpers, AmountReaderMessages) {
  QLineEdit edit(win.get());
  edit.setText("  ");
  // Empty field name: silent.
  EXPECT_FALSE(win->get_float_from_entry(&edit, "").has_value());
  // The answer has to be armed before the call, because a modal box blocks until it is closed. The
  // returned handle receives the box text and is read afterwards.
  auto missing = testsupport::answer_next_message_box();
  EXPECT_FALSE(win->get_float_from_entry(&edit, "Tutar").has_value());
  EXPECT_EQ(*missing, "'Tutar' eksik bilgi.");

  // The message quotes the trimmed text, without the spaces around 1,2,3.
  edit.setText(" 1,2,3 ");
  auto invalid = testsupport::answer_next_message_box();
  EXPECT_FALSE(win->get_float_from_entry(&edit, "Tutar").has_value());
  EXPECT_EQ(*invalid, "'Tutar' alanına yazılan \"1,2,3\" bir sayı olarak okunamadı. Örneğin 2500 ya da 2500,5 biçiminde "
                      "yazınız.");

  edit.setText(" 12,50 ");
  EXPECT_EQ(win->get_float_from_entry(&edit, "Tutar"), 12.5);
}

// Covers both kinds of date widget. For a line edit the result is the text as typed, not a
// normalised date, so callers can receive 1.2.2024 as well as 01.02.2024.
TEST_F(WindowHelpers, DateReaderMessagesAndWidgets) {
  QLineEdit edit(win.get());
  // With the last argument true an empty field is allowed: the result holds an empty string, which
  // differs from the empty optional that signals an error.
  EXPECT_EQ(win->get_date_from_entry(&edit, "Tarih", true), QString());
  auto missing = testsupport::answer_next_message_box();
  // Unlike the amount reader, an empty field name does not silence this one; the message appears
  // with empty quotes.
  EXPECT_FALSE(win->get_date_from_entry(&edit, "").has_value());
  EXPECT_EQ(*missing, "'' eksik bilgi.");
  edit.setText("29.02.2023");
  auto invalid = testsupport::answer_next_message_box();
  EXPECT_FALSE(win->get_date_from_entry(&edit, "Tarih").has_value());
  EXPECT_EQ(*invalid, "'Tarih' geçersiz biçim. Expected DD.MM.YYYY.");
  edit.setText("1.2.2024");
  EXPECT_EQ(win->get_date_from_entry(&edit, "Tarih"), QString("1.2.2024"));
  QDateEdit date_edit(QDate(2024, 2, 1), win.get());
  // A date edit has no typed text to hand back in this sense, so its date arrives padded as
  // two-digit day and month.
  EXPECT_EQ(win->get_date_from_entry(&date_edit, "Tarih"), QString("01.02.2024"));
}

TEST_F(WindowHelpers, ConfirmDialogIsTrueOnlyForYes) {
  testsupport::answer_next_message_box("Evet");
  EXPECT_TRUE(win->_show_confirm_dialog("Sil", "Emin misiniz?"));
  testsupport::answer_next_message_box("Hayır");
  EXPECT_FALSE(win->_show_confirm_dialog("Sil", "Emin misiniz?"));
  // Closing the box without choosing a button must count as no, otherwise dismissing a delete
  // question would delete.
  testsupport::on_next_modal([](QWidget* modal) { modal->close(); });
  EXPECT_FALSE(win->_show_confirm_dialog("Sil", "Emin misiniz?"));
}

// The id is stored in the user data of the first column, apart from the visible text. A null
// table, no selection and a key cell without user data all give an empty string, so callers must
// check for that.
TEST_F(WindowHelpers, SelectedRowIdComesFromTheKeyCellsUserData) {
  QTableWidget table(3, 2);
  for (int row = 0; row < 3; ++row) {
    auto* key = new QTableWidgetItem(QString("görünen %1").arg(row));
    // Row 2 is left without an id on purpose, and the spaces around the others show that the id is
    // trimmed.
    if (row != 2) key->setData(Qt::UserRole, QString(" id-%1 ").arg(row));
    table.setItem(row, 0, key);
    table.setItem(row, 1, new QTableWidgetItem("x"));
  }
  EXPECT_EQ(ZivazezEdovaRaz::_get_selected_row_id(nullptr), "");
  EXPECT_EQ(ZivazezEdovaRaz::_get_selected_row_id(&table), "");
  // The selected cell is in column 1, yet the id comes from column 0 of the same row: " id-1 " is
  // returned as "id-1".
  table.item(1, 1)->setSelected(true);
  EXPECT_EQ(ZivazezEdovaRaz::_get_selected_row_id(&table), "id-1");
  table.clearSelection();
  // The visible text "görünen 2" must not stand in for the missing id.
  table.item(2, 1)->setSelected(true);
  EXPECT_EQ(ZivazezEdovaRaz::_get_selected_row_id(&table), "");
}

TEST_F(WindowHelpers, StatusMessageIsShownAndLogged) {
  testsupport::LogLines log;
  win->_show_status_message("Kaydedildi");
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "Kaydedildi");
  EXPECT_EQ(log.count_containing("core.config - INFO - Status message: Kaydedildi"), 1);
  // Copying empty text does nothing, so the earlier status message stays in place.
  win->_copy_text_to_clipboard("");
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "Kaydedildi");
  win->_copy_text_to_clipboard("TR12");
  EXPECT_EQ(QApplication::clipboard()->text(), "TR12");
  EXPECT_EQ(testsupport::shown_texts(*win).last(), "Metin kopyalandı!");
}

// Names starting with SP_ refer to the standard pixmaps of Qt's style, other names to the
// application's own icons. An unknown name of either kind gives a null icon instead of an error.
TEST_F(WindowHelpers, IconLookup) {
  EXPECT_FALSE(win->_get_icon("calculator").isNull());
  EXPECT_FALSE(win->_get_icon("SP_ArrowRight").isNull());
  EXPECT_TRUE(win->_get_icon("no_such_icon").isNull());
  EXPECT_TRUE(win->_get_icon("SP_NoSuchPixmap").isNull());
}

// The meaning of a key depends on the page shown: digits navigate on the dashboard, feed the
// calculator when it is open and do nothing to the main tabs elsewhere. Escape leads back to the
// dashboard from the other pages.
TEST_F(WindowHelpers, KeyHandler) {
  // Dashboard: digits 1-6 open that category; 7 is not handled; Escape stays.
  QTest::keyClick(win.get(), Qt::Key_3);
  EXPECT_EQ(win->tabs->currentIndex(), 3);
  // Category 3 is now open, so the digit no longer navigates.
  QTest::keyClick(win.get(), Qt::Key_2);
  EXPECT_EQ(win->tabs->currentIndex(), 3);
  QTest::keyClick(win.get(), Qt::Key_Escape);
  EXPECT_EQ(win->tabs->currentIndex(), 0);
  QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  seven.ignore();
  QApplication::sendEvent(win.get(), &seven);
  EXPECT_EQ(win->tabs->currentIndex(), 0);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // A new key event starts out accepted. Clearing the flag first makes isAccepted below show
  // whether the window really took the key.
  esc.ignore();
  QApplication::sendEvent(win.get(), &esc);
  EXPECT_TRUE(esc.isAccepted());

  // Calculator shown: its keys are taken, Escape still leads home.
  auto* tools = qobject_cast<QTabWidget*>(win->tools_tab_widget.data());
  ASSERT_NE(tools, nullptr);
  auto* calc_page = new QWidget;
  auto* display = new QLineEdit(calc_page);
  // The window finds its calculator through this pointer, so the test supplies a display on a page
  // of its own. The tab widget takes ownership of the page, and the page owns the display.
  win->calc_display = display;
  tools->addTab(calc_page, "Hesap Makinesi");
  auto* search_page = new QWidget;
  tools->addTab(search_page, "Arama");
  win->tabs->setCurrentWidget(tools);
  tools->setCurrentWidget(calc_page);
  QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
  digit.ignore();
  QApplication::sendEvent(win.get(), &digit);
  EXPECT_TRUE(digit.isAccepted());
  // The display still exists but its page is hidden. The digit must then neither leave the tools
  // tab nor open category 5.
  tools->setCurrentWidget(search_page);
  QKeyEvent other(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
  other.ignore();
  QApplication::sendEvent(win.get(), &other);
  EXPECT_EQ(win->tabs->currentWidget(), tools);
  QTest::keyClick(win.get(), Qt::Key_Escape);
  EXPECT_EQ(win->tabs->currentIndex(), 0);
}

// Shortcut numbers count from one while tab indexes count from zero, and an index past the end
// must leave the current page alone.
TEST_F(WindowHelpers, WindowWideShortcutActions) {
  QStringList texts;
  for (QAction* a : win->actions()) texts << a->text() + "=" + a->shortcut().toString();
  EXPECT_TRUE(texts.contains("Go to Tab 1=F1"));
  EXPECT_TRUE(texts.contains("Go to Tab 12=F12"));
  EXPECT_TRUE(texts.contains("Go to Sub-Tab 9=Ctrl+9"));
  // Twelve function keys plus nine Ctrl digits make 21, so any extra or lost window action shows
  // up here.
  EXPECT_EQ(texts.size(), 21);
  auto* stocks = qobject_cast<QTabWidget*>(win->stocks_tab_widget.data());
  // Three added pages guarantee that a sub-tab 1 and a distinct last one exist, whatever the
  // widget already holds.
  for (const char* name : {"a", "b", "c"}) stocks->addTab(new QWidget, name);
  const int last = stocks->count() - 1;
  win->tabs->setCurrentIndex(3);
  win->_switch_sub_tab(last);
  EXPECT_EQ(stocks->currentIndex(), last);
  win->_switch_sub_tab(last + 1);
  EXPECT_EQ(stocks->currentIndex(), last);
  // The main tab is opened even though the sub-tab index is out of range; the sub-tab simply stays
  // as it was.
  win->_navigate_direct(3, last + 5, "Stok");
  EXPECT_EQ(stocks->currentIndex(), last);
  win->_navigate_direct(3, 1, "Stok");
  EXPECT_EQ(stocks->currentIndex(), 1);
}

// Two failures share one message for the user, but the log tells them apart: the window has no
// such widget, or the widget exists but is not among the tabs.
TEST_F(WindowHelpers, NavigationWarnings) {
  testsupport::LogLines log;
  auto seen = testsupport::answer_next_message_box();
  win->_safe_navigate_to_tab("no_such_widget");
  EXPECT_EQ(*seen, "Bu sekmeye erişiminiz yoktur veya modül yüklenemedi.");
  EXPECT_EQ(log.count_containing("WARNING - Widget attribute no_such_widget does not exist"), 1);

  // A widget that was never added to the tabs, so looking up its index gives -1.
  QWidget stray;
  win->tools_tab_widget = &stray;
  seen = testsupport::answer_next_message_box();
  win->_safe_navigate_to_tab("tools_tab_widget");
  EXPECT_EQ(*seen, "Bu sekmeye erişiminiz yoktur veya modül yüklenemedi.");
  EXPECT_EQ(log.count_containing("Tab found but index is -1 for tools_tab_widget"), 1);

  win->_safe_navigate_to_tab("contacts_tab_widget");
  EXPECT_EQ(win->tabs->currentIndex(), 4);

  // Stock sub-tabs by object name; an empty name does nothing.
  auto* stocks = qobject_cast<QTabWidget*>(win->stocks_tab_widget.data());
  auto* defs = new QWidget;
  // The object name ends in the stock type, which is how _open_stock_definitions finds the page
  // for SCRAP.
  defs->setObjectName("product_definitions_Scrap");
  stocks->addTab(new QWidget, "x");
  stocks->addTab(defs, "Hurda Tanımları");
  // Starting from the dashboard makes it visible that the empty name moves nothing.
  win->go_home();
  win->_open_stocks_subtab_by_object_name("");
  EXPECT_EQ(win->tabs->currentIndex(), 0);
  win->_open_stock_definitions(core::StockType::SCRAP);
  EXPECT_EQ(win->tabs->currentIndex(), 3);
  EXPECT_EQ(stocks->currentWidget()->objectName(), "product_definitions_Scrap");

  seen = testsupport::answer_next_message_box();
  win->_navigate_to_tab_by_name("no_such_widget");
  EXPECT_EQ(*seen, "Bu modül aktif değil (Yetkiniz yok veya kapalı).");
  win->_navigate_to_tab_by_name("cards_tab_widget");
  EXPECT_EQ(win->tabs->currentIndex(), 2);
}

// Text is matched with its exact letter case, and scrap is the fallback: "ziynet" in lower case
// and an empty string both give the scrap manager. Both "Altın" and "Product" lead to the product
// stock manager.
TEST_F(WindowHelpers, StockManagerChoice) {
  EXPECT_EQ(win->_get_stock_manager("Altın"), win->stock_manager);
  EXPECT_EQ(win->_get_stock_manager("Product"), win->stock_manager);
  EXPECT_EQ(win->_get_stock_manager(core::StockType::ZIYNET), win->ziynet_stock_manager);
  EXPECT_EQ(win->_get_stock_manager("ziynet"), win->scrap_stock_manager);
  EXPECT_EQ(win->_get_stock_manager(""), win->scrap_stock_manager);
  EXPECT_EQ(win->_get_definition_manager("Ziynet"), win->ziynet_manager);
  EXPECT_EQ(win->_get_definition_manager("Scrap"), win->scrap_manager);
}

// The callback runs only when the user picks "Open Page", and then once; "OK" just closes the box.
TEST_F(WindowHelpers, EmptyComboPrompt) {
  int opened = 0;
  auto seen = testsupport::answer_next_message_box("OK");
  win->_show_empty_combo_prompt("Manage Depots", [&opened] { ++opened; });
  EXPECT_EQ(*seen, "This list is empty.\nIf you want to predefine items, please open \"Manage Depots\".");
  EXPECT_EQ(opened, 0);
  testsupport::answer_next_message_box("Open Page");
  win->_show_empty_combo_prompt("Manage Depots", [&opened] { ++opened; });
  EXPECT_EQ(opened, 1);

  testsupport::LogLines log;
  testsupport::answer_next_message_box("Open Page");
  // An exception from the callback must end in the log and not escape into the event loop.
  win->_show_empty_combo_prompt("X", [] { throw std::runtime_error("yok"); });
  EXPECT_EQ(log.count_containing("ERROR - Empty combo navigation failed: yok"), 1);

  // Without a callback only the OK button exists.
  int buttons = -1;
  testsupport::on_next_modal([&buttons](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    buttons = box->buttons().size();
    // The handler has to click a button, or the modal box would never return control to the test.
    box->buttons().first()->click();
  });
  win->_show_empty_combo_prompt("X");
  EXPECT_EQ(buttons, 1);
}

// The template may come from a translation, so a faulty one must still give a readable prompt.
// Doubled braces stand for literal ones, which turns {{page}} into {page}.
TEST_F(WindowHelpers, EmptyComboPromptTemplates) {
  struct Case {
    QString template_text;
    QString expected;
  };
  // In the last two rows an unknown name or an unclosed brace makes the whole template appear
  // unchanged, so even the valid {page} in it is not filled in.
  const std::vector<Case> cases{
      {"Liste boş, \"{page}\" açın.", "Liste boş, \"Depolar\" açın."},
      {"Liste boş.", "Liste boş."},
      {"{page} / {{page}}", "Depolar / {page}"},
      {"{page} {name}", "{page} {name}"},
      {"{page} {", "{page} {"},
  };
  for (const Case& c : cases) {
    win->lang.insert("empty_combo_prompt", c.template_text);
    auto seen = testsupport::answer_next_message_box();
    win->_show_empty_combo_prompt("Depolar");
    EXPECT_EQ(*seen, c.expected) << c.template_text.toStdString();
  }
}

// Window shortcuts must win over a focused line edit, while plain digits must stay with the edit
// and not be treated as navigation.
TEST_F(WindowHelpers, FunctionKeysWorkWhileALineEditHasTheFocus) {
  auto* tools = qobject_cast<QTabWidget*>(win->tools_tab_widget.data());
  auto* page = new QWidget;
  auto* edit = new QLineEdit(page);
  tools->addTab(page, "Arama");
  tools->addTab(new QWidget, "Ajanda");
  win->show();
  QApplication::setActiveWindow(win.get());
  // Focus and window shortcuts work only in an active window, so the key presses below would be
  // lost without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
  win->tabs->setCurrentWidget(tools);
  tools->setCurrentWidget(page);
  edit->setFocus();
  // Ctrl+2 selects the second sub-tab, which is index 1.
  QTest::keyClick(edit, Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(tools->currentIndex(), 1);
  tools->setCurrentWidget(page);
  // Switching sub-tabs hid the edit, so it needs the focus again before the digit is typed.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_5);
  EXPECT_EQ(edit->text(), "5");
  EXPECT_EQ(win->tabs->currentWidget(), tools);
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(win->tabs->currentIndex(), 0);
  QTest::keyClick(win.get(), Qt::Key_F4);
  EXPECT_EQ(win->tabs->currentIndex(), 3);
  // F12 asks for index 11, and the current tab stays where it is.
  QTest::keyClick(win.get(), Qt::Key_F12);
  EXPECT_EQ(win->tabs->currentIndex(), 3);
}

TEST_F(WindowHelpers, SidebarButtonFollowsTheCurrentTab) {
  // A sidebar as the builder makes it: checkable buttons carrying their tab index.
  while (QLayoutItem* item = win->sidebar_layout->takeAt(0)) {
    // takeAt hands over the layout item, and deleting that item does not delete its widget, so
    // both are freed.
    delete item->widget();
    delete item;
  }
  auto* area = new QScrollArea;
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  QList<QPushButton*> buttons;
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(QString::number(i));
    b->setCheckable(true);
    // The buttons stand for tabs 0, 2 and 4, so position and tab index differ. The fourth gets no
    // index and can never match a tab.
    if (i < 3) b->setProperty("tab_index", i * 2);
    layout->addWidget(b);
    buttons << b;
  }
  area->setWidget(content);
  win->sidebar_layout->addWidget(area);
  // Checked beforehand to show that a tab change also clears buttons without an index.
  buttons[3]->setChecked(true);
  win->tabs->setCurrentIndex(2);
  EXPECT_FALSE(buttons[0]->isChecked());
  EXPECT_TRUE(buttons[1]->isChecked());
  EXPECT_FALSE(buttons[2]->isChecked());
  EXPECT_FALSE(buttons[3]->isChecked());
  // Hidden sidebar: nothing changes.
  win->sidebar_container->hide();
  // Tab 4 belongs to buttons[2], but with the sidebar hidden the check mark remains on buttons[1].
  win->tabs->setCurrentIndex(4);
  EXPECT_TRUE(buttons[1]->isChecked());
}

// A click toggles a checkable button off, and since the tab does not change, no tab signal would
// check it again. The click itself must restore the mark.
TEST_F(WindowHelpers, ClickingTheCurrentPagesSidebarButtonKeepsItChecked) {
  ASSERT_FALSE(win->sidebar_container->isHidden());
  auto* area = qobject_cast<QScrollArea*>(win->sidebar_layout->itemAt(0)->widget());
  ASSERT_NE(area, nullptr);
  QPushButton* current = nullptr;
  for (QPushButton* b : area->widget()->findChildren<QPushButton*>()) {
    // The validity test matters because a missing property converts to 0, which is also the
    // dashboard's index.
    if (b->property("tab_index").isValid() && b->property("tab_index").toInt() == win->tabs->currentIndex())
      current = b;
  }
  ASSERT_NE(current, nullptr);
  ASSERT_TRUE(current->isCheckable());
  current->click();
  EXPECT_TRUE(current->isChecked());
  current->click();
  EXPECT_TRUE(current->isChecked());
}

// The label shows the main tab and, if it has sub-tabs, the current one after ">". Buttons are
// matched to the main tab by their main_idx property.
TEST_F(WindowHelpers, MenuBarLabelAndButtonsFollowTheScreen) {
  QLabel label;
  win->mac_current_screen_label = &label;
  QList<QPushButton*> owned;
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton;
    b->setProperty("main_idx", i);
    owned << b;
    win->mac_menu_buttons << b;
  }
  auto* money = qobject_cast<QTabWidget*>(win->finance_tab_widget.data());
  ASSERT_NE(money, nullptr);
  const QString money_name = win->tabs->tabText(2);
  win->tabs->setCurrentIndex(2);
  // How many finance pages exist at this point is not fixed, so both label forms are accepted.
  if (money->count() == 0) {
    EXPECT_EQ(label.text(), "📍 " + money_name);
  } else {
    EXPECT_EQ(label.text(), "📍 " + money_name + " > " + money->tabText(std::max(money->currentIndex(), 0)));
  }
  EXPECT_EQ(label.styleSheet(), "color: rgba(255,255,255,0.7); font-size: 11px; background: transparent; padding: 5px;");
  EXPECT_FALSE(owned[0]->property("active").toBool());
  EXPECT_TRUE(owned[2]->property("active").toBool());

  money->addTab(new QWidget, "Kasa");
  money->addTab(new QWidget, "Kart");
  money->setCurrentIndex(money->count() - 1);
  win->_update_current_screen_label();
  EXPECT_EQ(label.text(), "📍 " + money_name + " > Kart");
  // The sub-tab switch refreshes the label by itself, with no separate update call. Index count -
  // 2 is "Kasa", the first of the two pages just added.
  win->_switch_sub_tab(money->count() - 2);
  EXPECT_EQ(label.text(), "📍 " + money_name + " > Kasa");
  // An index without a tab leaves the old text standing.
  win->_update_current_screen_label(99);
  EXPECT_EQ(label.text(), "📍 " + money_name + " > Kasa");

  // Rebuilding the layout forgets the bar's label and buttons.
  win->_apply_tab_position();
  EXPECT_FALSE(win->mac_current_screen_label);
  EXPECT_TRUE(win->mac_menu_buttons.isEmpty());
  // The window only drops its pointers to these buttons, and they have no parent, so the test must
  // delete them.
  qDeleteAll(owned);
}

// The lookup has a fixed order: the _inner_tab_widget property, then the tabs property, then the
// first tab widget among the children. The properties are set in reverse order so that each step
// has to override the one before.
TEST_F(WindowHelpers, SubTabWidgetOfAWrapperPage) {
  QWidget wrapper;
  auto* first = new QTabWidget(&wrapper);
  auto* named = new QTabWidget(&wrapper);
  EXPECT_EQ(win->_resolve_sub_tab_widget(&wrapper), first);
  wrapper.setProperty("tabs", QVariant::fromValue<QObject*>(named));
  EXPECT_EQ(win->_resolve_sub_tab_widget(&wrapper), named);
  wrapper.setProperty("_inner_tab_widget", QVariant::fromValue<QObject*>(first));
  EXPECT_EQ(win->_resolve_sub_tab_widget(&wrapper), first);
  QWidget plain;
  EXPECT_EQ(win->_resolve_sub_tab_widget(&plain), nullptr);
  EXPECT_EQ(win->_resolve_sub_tab_widget(), nullptr);  // the dashboard has none
}

// Changing the setting alone moves nothing; _apply_tab_position rebuilds the layout from it. The
// test walks through left, right, bottom with a menu bar, top and bottom with tab bars.
TEST_F(WindowHelpers, TabPositionLayouts) {
  // A new profile opens with the sidebar on the left.
  EXPECT_EQ(win->_normalized_tab_position(), "Sol");
  EXPECT_TRUE(qobject_cast<QHBoxLayout*>(win->main_layout));
  EXPECT_FALSE(win->sidebar_container->isHidden());
  EXPECT_TRUE(win->tabs->tabBar()->isHidden());

  QBoxLayout* horizontal = win->main_layout;
  win->settings_manager->set_setting("tab_position", "Sağ");
  EXPECT_EQ(win->_normalized_tab_position(), "Sağ");
  win->_apply_tab_position();
  // Left and right share the horizontal layout, so the same object is kept and only the order of
  // its two items is swapped.
  EXPECT_EQ(win->main_layout, horizontal);
  ASSERT_EQ(win->main_layout->count(), 2);
  EXPECT_EQ(win->main_layout->itemAt(0)->widget(), win->tabs);
  EXPECT_EQ(win->main_layout->itemAt(1)->widget(), win->sidebar_container);

  auto* services = qobject_cast<QTabWidget*>(win->services_tab_widget.data());
  // A second level of tabs, to check that hiding and restoring the tab bars reaches nested widgets
  // too.
  auto* nested = new QTabWidget;
  services->addTab(nested, "Servis");
  win->settings_manager->set_setting("tab_position", "Alt 2");
  win->_apply_tab_position();
  EXPECT_TRUE(qobject_cast<QVBoxLayout*>(win->main_layout));
  EXPECT_TRUE(win->sidebar_container->isHidden());
  // The menu bar takes over navigation in this position, so the tab bars of both levels are
  // hidden.
  EXPECT_TRUE(nested->tabBar()->isHidden());
  EXPECT_TRUE(services->tabBar()->isHidden());
  ASSERT_TRUE(win->mac_menu_bar_widget);

  win->settings_manager->set_setting("tab_position", "Üst 1");
  win->_apply_tab_position();
  // Leaving that position must remove the menu bar and bring the hidden tab bars back, or the
  // pages could no longer be reached by tab.
  EXPECT_FALSE(win->mac_menu_bar_widget);
  EXPECT_FALSE(nested->tabBar()->isHidden());
  EXPECT_FALSE(win->tabs->tabBar()->isHidden());
  EXPECT_EQ(win->tabs->tabPosition(), QTabWidget::North);
  win->settings_manager->set_setting("tab_position", "Alt 1");
  win->_apply_tab_position();
  EXPECT_EQ(win->tabs->tabPosition(), QTabWidget::South);
}

}  // namespace
