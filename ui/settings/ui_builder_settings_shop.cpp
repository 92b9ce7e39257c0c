// The Shop Information page of the settings tab: the shop's name and phone for receipts and tags,
// and the company details the invoices print.

#include "core/records/settings_manager.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_widgets.h"
#include "ui/context/app_services.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace settings_tab {

namespace {


// Reads one stored setting through the services' settings manager, whose pointer must be set
// because it is used without a check. A key without a default falls back to an empty string rather
// than an invalid QVariant.
QVariant setting(const AppServices& w, const char* key, const QVariant& default_value = QString()) {
  return w.settings_manager->get_setting(QString::fromLatin1(key), default_value);
}

// The edit has no parent yet; the addRow call that places it hands it to the group box, which then
// owns it. The placeholder shows only while the text is empty.
QLineEdit* field(const QString& value, const QString& placeholder) {
  auto* edit = new QLineEdit(value);
  edit->setPlaceholderText(placeholder);
  return edit;
}

}  // namespace

// Builds the page from the settings as they stand at this moment; a later change shows only when
// the page is built again. The returned widget has no parent, so the caller must place or delete
// it. The pointers left in settings_widgets point into this page and must not be used after it is
// destroyed. Nothing is saved here.
QWidget* build_shop_info_page(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  SettingsWidgets& fields = screen.settings_widgets;
  auto* shop_info_tab = new QWidget;
  auto* shop_info_layout = new QVBoxLayout(shop_info_tab);

  auto* shop_group = new QGroupBox(page_text(w, "shop_info_title", "Shop Information (For Receipt and Tag)"));
  auto* shop_layout = new QFormLayout(shop_group);
  // Both values stay in locals because they also fill in for a missing company title and company
  // phone further down.
  const QString shop_name = value_text(setting(w, "shop_name", QStringLiteral("RIDODA KUYUMCU MUHASEBE PROGRAMI")));
  const QString shop_phone = value_text(setting(w, "shop_phone"));
  fields.shop_name_edit = field(shop_name, page_text(w, "ph_shop_name", "e.g., RIDODA JEWELER"));
  fields.shop_phone_edit = field(shop_phone, page_text(w, "ph_phone", "e.g., +1 234..."));
  shop_layout->addRow(page_text(w, "shop_name_label", "Shop Name:"), fields.shop_name_edit);
  shop_layout->addRow(page_text(w, "phone_no_label", "Phone No:"), fields.shop_phone_edit);
  shop_info_layout->addWidget(shop_group);

  auto* company_group = new QGroupBox(page_text(w, "company_invoice_info", "Company / Invoice Information"));
  auto* company_layout = new QFormLayout(company_group);
  // The company values are kept as variants so that has_value can judge them before value_text
  // turns them into text.
  const QVariant company_name = setting(w, "company_name");
  const QVariant company_address = setting(w, "company_address");
  const QVariant tax_office = setting(w, "tax_office");
  const QVariant tax_number = setting(w, "tax_number");
  const QVariant company_phone = setting(w, "company_phone");
  const QVariant company_email = setting(w, "company_email");

  // With a shop name of "Moon" and no company name stored, the title starts as "Moon". It is real
  // text in the edit, not a placeholder, so code reading the field gets it too.
  fields.company_name_edit = field(has_value(company_name) ? value_text(company_name) : shop_name,
                              page_text(w, "ph_company_title", "e.g., RIDODA JEWELRY"));
  auto* address = new QTextEdit;
  address->setPlaceholderText(page_text(w, "ph_address", "Address"));
  address->setFixedHeight(60);
  // Set as plain text, so characters such as "<" in a stored address appear as typed instead of
  // being taken for rich text.
  address->setPlainText(has_value(company_address) ? value_text(company_address) : QString());
  fields.company_address_edit = address;
  fields.tax_office_edit = field(value_text(tax_office), page_text(w, "ph_tax_office", "e.g., Central"));
  fields.tax_number_edit = field(value_text(tax_number), page_text(w, "ph_tax_number", "Tax Number"));
  // The phone falls back in the same way, to the shop's phone; when that is empty too, the
  // placeholder shows.
  fields.company_phone_edit =
      field(has_value(company_phone) ? value_text(company_phone) : shop_phone, page_text(w, "ph_phone_simple", "Phone"));
  fields.company_email_edit = field(value_text(company_email), page_text(w, "ph_email", "E-mail"));

  company_layout->addRow(page_text(w, "company_title_label", "Company Title*:"), fields.company_name_edit);
  company_layout->addRow(page_text(w, "company_address_label", "Company Address:"), address);
  company_layout->addRow(page_text(w, "tax_office_label", "Tax Office*:"), fields.tax_office_edit);
  company_layout->addRow(page_text(w, "tax_number_label", "Tax No*:"), fields.tax_number_edit);
  company_layout->addRow(page_text(w, "company_phone_label", "Company Phone:"), fields.company_phone_edit);
  company_layout->addRow(page_text(w, "company_email_label", "Company E-mail:"), fields.company_email_edit);
  shop_info_layout->addWidget(company_group);
  // The stretch takes the spare height, which keeps both groups at the top of a tall page.
  shop_info_layout->addStretch();
  return shop_info_tab;
}

}  // namespace settings_tab
