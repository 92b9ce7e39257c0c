// Amount and date readers, the small dialogs, the status bar and the access filters.

#include "ui/window/main_window.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/logging.h"
#include "modules/calculations.h"
#include "modules/prompts.h"
#include "modules/cash/account_managers.h"
#include "modules/crm/person_manager.h"
#include "modules/stock/depot_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>


