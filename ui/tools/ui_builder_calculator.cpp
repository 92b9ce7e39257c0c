// The calculator page: a one-line display over a grid of twenty keys, centred on the page. Every
// key, clicked or typed, goes through the utility manager's key handler.

#include "ui/tools/tools_screen.h"

#include "ui/tools/tools_widgets.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/tools/utility_manager.h"

#include <QFont>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct CalcKey {
  const char* text;
  int row;
  int column;
  int row_span;
  int column_span;
  const char* object_name;
};

constexpr CalcKey kCalcKeys[] = {
    {"C", 0, 0, 1, 1, "dangerButton"}, {"<-", 0, 1, 1, 1, nullptr}, {"(", 0, 2, 1, 1, nullptr},
    {")", 0, 3, 1, 1, nullptr},        {"7", 1, 0, 1, 1, nullptr},  {"8", 1, 1, 1, 1, nullptr},
    {"9", 1, 2, 1, 1, nullptr},        {"/", 1, 3, 1, 1, nullptr},  {"4", 2, 0, 1, 1, nullptr},
    {"5", 2, 1, 1, 1, nullptr},        {"6", 2, 2, 1, 1, nullptr},  {"*", 2, 3, 1, 1, nullptr},
    {"1", 3, 0, 1, 1, nullptr},        {"2", 3, 1, 1, 1, nullptr},  {"3", 3, 2, 1, 1, nullptr},
    {"-", 3, 3, 1, 1, nullptr},        {"0", 4, 0, 1, 2, nullptr},  {".", 4, 2, 1, 1, nullptr},
    {"+", 4, 3, 1, 1, nullptr},        {"=", 5, 0, 1, 4, "primaryButton"},
};

}  // namespace

QWidget* ToolsScreen::build_calculator_page() {
  auto* page = new QWidget;
  auto* page_layout = new QVBoxLayout(page);
  page_layout->addStretch();

  // Read-only: every change goes through the key handler, which also keeps the key limit, so a
  // longer result is shown whole instead of cut by the line edit.
  auto* display = new QLineEdit;
  display->setReadOnly(true);
  display->setAlignment(Qt::AlignRight);
  QFont font = display->font();
  font.setPointSize(22);
  font.setBold(true);
  display->setFont(font);
  display->setMinimumHeight(60);
  display->setObjectName(QStringLiteral("calc_display"));
  tools_widgets.calc_display = display;

  auto* grid = new QGridLayout;
  for (const CalcKey& key : kCalcKeys) {
    const QString text = QString::fromLatin1(key.text);
    auto* button = new QPushButton(text);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumHeight(50);
    if (key.object_name) button->setObjectName(QString::fromLatin1(key.object_name));
    QObject::connect(button, &QPushButton::clicked, this,
                     [this, text] { requests.utility_controller()->_on_calc_button_click(text); });
    grid->addWidget(button, key.row, key.column, key.row_span, key.column_span);
  }

  auto* container = new QWidget;
  auto* container_layout = new QVBoxLayout(container);
  container_layout->addWidget(display);
  container_layout->addLayout(grid);
  container->setMaximumSize(450, 500);

  page_layout->addWidget(container, 0, Qt::AlignCenter);
  page_layout->addStretch();
  return page;
}
