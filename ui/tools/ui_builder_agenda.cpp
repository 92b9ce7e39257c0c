// The agenda page: the month calendar with the save and delete buttons and the reminder box on the
// left, the note editor with its formatting tools on the right. The handlers are the window's; the
// day's note is loaded by the utility manager.

#include "ui/window/ui_builder.h"

#include "ui/window/main_window.h"
#include "ui/window/utility_manager.h"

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

QWidget* InterfaceBuilder::create_agenda_tab() {
  ZivazezEdovaRaz& app = main_app;
  utils::UtilityManager* utility = app.utility_manager.get();

  auto* widget = new QWidget;
  auto* main_layout = new QHBoxLayout(widget);
  auto* left_panel = new QWidget;
  auto* left_layout = new QVBoxLayout(left_panel);

  app.calendar = new QCalendarWidget;
  app.calendar->setLocale(app.current_lang_code == QLatin1String("TR") ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                                                       : QLocale(QLocale::English, QLocale::UnitedStates));
  // The month button's menu arrow gets room of its own instead of lying over the month's name.
  if (auto* month = app.calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
    month->setStyleSheet(QStringLiteral("QToolButton { padding-left: 6px; padding-right: 20px; }"
                                        " QToolButton::menu-indicator { subcontrol-position: right center; right: 4px; }"));
  QObject::connect(app.calendar, &QCalendarWidget::selectionChanged, &app, [utility] { utility->_load_calendar_note(); });
  QObject::connect(app.calendar, &QCalendarWidget::currentPageChanged, &app,
                   [&app](int year, int month) { app._update_calendar_markers(year, month); });

  auto* button_layout = new QHBoxLayout;
  auto* save_note_btn = new QPushButton(app._get_icon(QStringLiteral("SP_DialogSaveButton")), app.lang[QStringLiteral("save")]);
  save_note_btn->setObjectName(QStringLiteral("primaryButton"));
  save_note_btn->setAutoDefault(true);
  QObject::connect(save_note_btn, &QPushButton::clicked, &app, [&app] { app._save_calendar_note(); });
  auto* delete_note_btn = new QPushButton(app._get_icon(QStringLiteral("SP_TrashIcon")), app.lang[QStringLiteral("delete")]);
  delete_note_btn->setObjectName(QStringLiteral("dangerButton"));
  QObject::connect(delete_note_btn, &QPushButton::clicked, &app, [&app] { app._delete_calendar_note(); });
  button_layout->addWidget(save_note_btn);
  button_layout->addWidget(delete_note_btn);

  app.agenda_reminder_checkbox = new QCheckBox(app.lang[QStringLiteral("set_as_reminder")]);
  left_layout->addWidget(app.calendar);
  left_layout->addLayout(button_layout);
  left_layout->addWidget(app.agenda_reminder_checkbox);

  auto* right_panel = new QWidget;
  auto* right_layout = new QVBoxLayout(right_panel);
  auto* notes_group = new QGroupBox(app.lang[QStringLiteral("notes")]);
  auto* notes_layout = new QVBoxLayout(notes_group);
  auto* toolbar_layout = new QHBoxLayout;

  app.font_combo = new QFontComboBox;
  // Sized by a few letters, not by the longest family name installed (some run past 40 letters),
  // so the fonts of a machine never widen the window.
  app.font_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  app.font_combo->setMinimumContentsLength(12);
  QObject::connect(app.font_combo, &QFontComboBox::currentFontChanged, &app, [&app] { app._apply_font_family(); });

  app.font_size_combo = new QComboBox;
  for (int size : QFontDatabase::standardSizes()) app.font_size_combo->addItem(QString::number(size));
  app.font_size_combo->setCurrentText(QStringLiteral("12"));
  // Connected after the start value, so building applies no size.
  QObject::connect(app.font_size_combo, &QComboBox::currentIndexChanged, &app, [&app] { app._apply_font_size(); });

  auto* color_btn = new QPushButton(app.lang[QStringLiteral("color")]);
  QObject::connect(color_btn, &QPushButton::clicked, &app, [&app] { app._apply_font_color(); });
  app.bold_btn = new QPushButton(app.lang[QStringLiteral("bold")]);
  app.bold_btn->setCheckable(true);
  QObject::connect(app.bold_btn, &QPushButton::clicked, &app, [&app] { app._apply_bold_style(); });

  toolbar_layout->addWidget(app.font_combo, 2);
  toolbar_layout->addWidget(app.font_size_combo, 1);
  toolbar_layout->addWidget(color_btn);
  toolbar_layout->addWidget(app.bold_btn);
  notes_layout->addLayout(toolbar_layout);

  app.notes_text = new QTextEdit;
  app.notes_text->setFontPointSize(12);
  notes_layout->addWidget(app.notes_text);
  right_layout->addWidget(notes_group);

  main_layout->addWidget(left_panel, 1);
  main_layout->addWidget(right_panel, 2);

  // Today's note shows once the window has finished building.
  QTimer::singleShot(100, &app, [utility] { utility->_load_calendar_note(); });
  return widget;
}
