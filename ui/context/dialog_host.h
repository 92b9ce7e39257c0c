#pragma once

// How a dialog finds the window's services through its parent: the main window offers its own
// members; any other widget that opens such dialogs (the payment dialog, a service tab) derives
// from DialogHost and offers what it holds, `main_app` leading on to the window.

#include "core/config.h"

class QDialogButtonBox;
class QWidget;

namespace core::db {
class SettingsManager;
}

namespace stock {

class BarcodeHistoryManager;

struct HostAttributes {
  const core::SafeLangDict* lang = nullptr;
  core::db::SettingsManager* settings_manager = nullptr;
  BarcodeHistoryManager* barcode_history_manager = nullptr;
  QWidget* main_app = nullptr;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual HostAttributes host_attributes() const = 0;
};

// What `widget` itself offers; nothing for no widget or a widget that is neither.
HostAttributes host_attributes(QWidget* widget);

// The parent's language table, else its `main_app`'s, else the active language file's.
core::SafeLangDict _get_ui_lang(QWidget* parent);

// OK and Cancel worded from the language table (`ok`, `cancel`), where the box has them.
void _set_dialog_button_texts(QDialogButtonBox* buttons, const core::SafeLangDict& lang);

// A setting's truth as the settings file means it: false, 0, "" and empty lists or maps are off.
bool setting_is_on(const QVariant& value);

}  // namespace stock
