// The agenda page: the month calendar with the save and delete buttons and the reminder box on the
// left, the note editor with its formatting tools on the right. The handlers are the screen's; the
// day's note is loaded by the utility manager.

#include "ui/tools/tools_screen.h"

#include "ui/tools/tools_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/tools/utility_manager.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QWidget* ToolsScreen::build_agenda_page() {
  ToolsWidgets& widgets = tools_widgets;
  utils::UtilityManager* utility = requests.utility_controller();

  auto* widget = new QWidget;
  auto* main_layout = new QHBoxLayout(widget);
  auto* left_panel = new QWidget;
  auto* left_layout = new QVBoxLayout(left_panel);

  widgets.calendar = new QCalendarWidget;
  widgets.calendar->setLocale(app.current_lang_code == QLatin1String("TR")
                                  ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                  : QLocale(QLocale::English, QLocale::UnitedStates));
  // The month button's menu arrow gets room of its own instead of lying over the month's name.
  if (auto* month = widgets.calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
    month->setStyleSheet(QStringLiteral("QToolButton { padding-left: 6px; padding-right: 20px; }"
                                        " QToolButton::menu-indicator { subcontrol-position: right center; right: 4px; }"));
  QObject::connect(widgets.calendar, &QCalendarWidget::selectionChanged, this,
                   [utility] { utility->_load_calendar_note(); });
  QObject::connect(widgets.calendar, &QCalendarWidget::currentPageChanged, this,
                   [this](int year, int month) { _update_calendar_markers(year, month); });

  auto* button_layout = new QHBoxLayout;
  auto* save_note_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogSaveButton")), app.lang[QStringLiteral("save")]);
  save_note_btn->setObjectName(QStringLiteral("primaryButton"));
  save_note_btn->setAutoDefault(true);
  QObject::connect(save_note_btn, &QPushButton::clicked, this, [this] { _save_calendar_note(); });
  auto* delete_note_btn = new QPushButton(app._get_icon(QStringLiteral("SP_TrashIcon")), app.lang[QStringLiteral("delete")]);
  delete_note_btn->setObjectName(QStringLiteral("dangerButton"));
  QObject::connect(delete_note_btn, &QPushButton::clicked, this, [this] { _delete_calendar_note(); });
  button_layout->addWidget(save_note_btn);
  button_layout->addWidget(delete_note_btn);

  widgets.agenda_reminder_checkbox = new QCheckBox(app.lang[QStringLiteral("set_as_reminder")]);
  left_layout->addWidget(widgets.calendar);
  left_layout->addLayout(button_layout);
  left_layout->addWidget(widgets.agenda_reminder_checkbox);

  auto* right_panel = new QWidget;
  auto* right_layout = new QVBoxLayout(right_panel);
  auto* notes_group = new QGroupBox(app.lang[QStringLiteral("notes")]);
  auto* notes_layout = new QVBoxLayout(notes_group);
  auto* toolbar_layout = new QHBoxLayout;

  widgets.font_combo = new QFontComboBox;
  // Sized by a few letters, not by the longest family name installed (some run past 40 letters),
  // so the fonts of a machine never widen the window.
  widgets.font_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  widgets.font_combo->setMinimumContentsLength(12);
  QObject::connect(widgets.font_combo, &QFontComboBox::currentFontChanged, this, [this] { _apply_font_family(); });

  widgets.font_size_combo = new QComboBox;
  for (int size : QFontDatabase::standardSizes()) widgets.font_size_combo->addItem(QString::number(size));
  widgets.font_size_combo->setCurrentText(QStringLiteral("12"));
  // Connected after the start value, so building applies no size.
  QObject::connect(widgets.font_size_combo, &QComboBox::currentIndexChanged, this, [this] { _apply_font_size(); });

  auto* color_btn = new QPushButton(app.lang[QStringLiteral("color")]);
  QObject::connect(color_btn, &QPushButton::clicked, this, [this] { _apply_font_color(); });
  widgets.bold_btn = new QPushButton(app.lang[QStringLiteral("bold")]);
  widgets.bold_btn->setCheckable(true);
  QObject::connect(widgets.bold_btn, &QPushButton::clicked, this, [this] { _apply_bold_style(); });

  toolbar_layout->addWidget(widgets.font_combo, 2);
  toolbar_layout->addWidget(widgets.font_size_combo, 1);
  toolbar_layout->addWidget(color_btn);
  toolbar_layout->addWidget(widgets.bold_btn);
  notes_layout->addLayout(toolbar_layout);

  widgets.notes_text = new QTextEdit;
  widgets.notes_text->setFontPointSize(12);
  notes_layout->addWidget(widgets.notes_text);
  right_layout->addWidget(notes_group);

  main_layout->addWidget(left_panel, 1);
  main_layout->addWidget(right_panel, 2);

  // Today's note shows once the window has finished building.
  QTimer::singleShot(100, this, [utility] { utility->_load_calendar_note(); });
  return widget;
}
