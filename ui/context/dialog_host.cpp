#include "ui/context/dialog_host.h"

#include "core/value_truth.h"
#include "ui/context/app_services.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace stock {

HostAttributes host_attributes(QWidget* widget) {
  if (!widget) return {};
  if (auto* window = dynamic_cast<AppServices*>(widget))
    return {&window->lang, window->settings_manager, window->barcode_history_manager, nullptr};
  if (auto* host = dynamic_cast<DialogHost*>(widget)) return host->host_attributes();
  return {};
}

core::SafeLangDict _get_ui_lang(QWidget* parent) {
  const HostAttributes own = host_attributes(parent);
  if (own.lang) return *own.lang;
  const HostAttributes app = host_attributes(own.main_app);
  if (app.lang) return *app.lang;
  return core::load_language(core::get_active_language_code());
}

void _set_dialog_button_texts(QDialogButtonBox* buttons, const core::SafeLangDict& lang) {
  if (!buttons) return;
  if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
    ok->setText(lang.get(QStringLiteral("ok"), QStringLiteral("OK")));
  if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
    cancel->setText(lang.get(QStringLiteral("cancel"), QStringLiteral("Cancel")));
}

bool setting_is_on(const QVariant& value) { return !core::is_empty_value(value); }

}  // namespace stock
