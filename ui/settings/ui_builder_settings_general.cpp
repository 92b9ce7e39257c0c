// The General page of the settings tab: the logo and the document prefix above, the appearance
// and language choices and the profile switch list below.

#include "core/config.h"
#include "core/records/settings_manager.h"
#include "ui/admin/admin_manager.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/admin_widgets.h"
#include "ui/customers/accounts_page_parts.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_widgets.h"
#include "ui/themes/themes_widgets.h"
#include "ui/context/app_services.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings_tab {

// Builds the page in two steps that share one layout. build_general_top creates the page with the
// logo and document groups and returns both page and layout; build_general_bottom then appends the
// appearance and profile groups to that layout and closes it with a stretch. Both keep pointers to
// their controls in the screens' widget structs. The theme combo and the profile list are left
// empty here, and a signal on the screen announces each once it is ready. The language, currency,
// tab position and account view combos only get their starting choice and are not connected to
// anything here.
GeneralPage build_general_top(SettingsScreen& screen) {
  AppServices& w = screen.app;
  auto* general_tab = new QWidget;
  auto* general_layout = new QVBoxLayout(general_tab);

  auto* logo_group = new QGroupBox(page_text(w, "company_logo", "Company Logo"));
  auto* logo_layout = new QHBoxLayout(logo_group);
  auto* preview = new QLabel;
  screen.admin_screen.admin_widgets.logo_preview_label = preview;
  preview->setFixedSize(100, 100);
  // Scaling fills the fixed square and ignores the proportions, so a 200 by 100 picture is
  // squeezed to 100 by 100.
  preview->setScaledContents(true);
  preview->setStyleSheet(QStringLiteral("border: 1px solid gray; background-color: #eee;"));
  const QString current_logo_path = QDir(core::RESOURCES_DIR()).filePath(QStringLiteral("ridoda.png"));
  // A pixmap made from a missing file is null and would leave the frame blank, so the text is
  // shown instead.
  if (QFileInfo::exists(current_logo_path)) {
    preview->setPixmap(QPixmap(current_logo_path));
  } else {
    preview->setText(QStringLiteral("Logo Yok"));
    preview->setAlignment(Qt::AlignCenter);
  }

  auto* btn_layout_logo = new QVBoxLayout;
  auto* select_logo_btn =
      new QPushButton(w._get_icon(QStringLiteral("SP_FileDialogListView")), page_text(w, "select_logo", "Select Logo"));
  QObject::connect(select_logo_btn, &QPushButton::clicked, &screen.admin_manager,
                   &AdminManager::_select_and_update_logo);
  auto* restore_logo_btn = new QPushButton(w._get_icon(QStringLiteral("SP_BrowserReload")),
                                           page_text(w, "restore_default_logo", "Restore Default / Backup"));
  QObject::connect(restore_logo_btn, &QPushButton::clicked, &screen.admin_manager, &AdminManager::_restore_backup_logo);
  btn_layout_logo->addWidget(select_logo_btn);
  btn_layout_logo->addWidget(restore_logo_btn);
  // Pushes both buttons to the top of their column, next to the upper edge of the preview.
  btn_layout_logo->addStretch();
  logo_layout->addWidget(preview);
  logo_layout->addLayout(btn_layout_logo);
  logo_layout->addStretch();
  general_layout->addWidget(logo_group);

  auto* document_group = new QGroupBox(page_text(w, "document_settings", "Document Settings"));
  auto* document_layout = new QFormLayout(document_group);
  // DOC is the fallback prefix. The field is filled with it as real text, so the placeholder
  // appears only once the user empties the field.
  const QVariant curr_document_prefix =
      w.settings_manager->get_setting(QStringLiteral("document_prefix"), QStringLiteral("DOC"));
  auto* prefix = new QLineEdit(value_text(curr_document_prefix));
  screen.settings_widgets.document_prefix_edit = prefix;
  prefix->setPlaceholderText(QStringLiteral("Örn: INV"));
  document_layout->addRow(page_text(w, "document_prefix", "Document Prefix:"), prefix);
  general_layout->addWidget(document_group);
  return {general_tab, general_layout};
}

// Needs the layout returned by build_general_top and uses it without a null check. As it ends with
// a stretch, anything added to the layout afterwards sits at the bottom of the page.
void build_general_bottom(SettingsScreen& screen, QVBoxLayout* general_layout) {
  AppServices& w = screen.app;
  SettingsWidgets& fields = screen.settings_widgets;
  ThemesWidgets& theme_row = screen.themes_widgets;
  const core::SafeLangDict& lang = w.lang;

  auto* appearance_group = new QGroupBox(page_text(w, "appearance_and_language", "Appearance and Language"));
  auto* appearance_layout = new QFormLayout(appearance_group);

  auto* theme_layout = new QHBoxLayout;
  auto* theme_combo = new QComboBox;
  theme_row.theme_combo = theme_combo;
  // This signal fires whenever the text changes, whether by code or by the user, while activated
  // on the next connection fires only when the user picks an item. Filling the combo therefore
  // reaches theme_text_changed but not theme_chosen.
  QObject::connect(theme_combo, &QComboBox::currentTextChanged, &screen, &SettingsScreen::theme_text_changed);
  QObject::connect(theme_combo, &QComboBox::activated, &screen, &SettingsScreen::theme_chosen);
  auto* edit_theme_btn =
      new QPushButton(w._get_icon(QStringLiteral("SP_DialogResetButton")), lang[QStringLiteral("edit_theme")]);
  // Both button pointers have to be stored before theme_row_made is emitted, because slots
  // connected directly run inside that emit.
  theme_row.edit_theme_btn = edit_theme_btn;
  QObject::connect(edit_theme_btn, &QPushButton::clicked, &screen, &SettingsScreen::theme_edit_clicked);
  auto* delete_theme_btn = new QPushButton(w._get_icon(QStringLiteral("SP_TrashIcon")), lang[QStringLiteral("delete_theme")]);
  theme_row.delete_theme_btn = delete_theme_btn;
  delete_theme_btn->setObjectName(QStringLiteral("dangerButton"));
  QObject::connect(delete_theme_btn, &QPushButton::clicked, &screen, &SettingsScreen::theme_delete_clicked);
  theme_layout->addWidget(theme_combo, 1);
  theme_layout->addWidget(edit_theme_btn);
  theme_layout->addWidget(delete_theme_btn);
  appearance_layout->addRow(new QLabel(lang[QStringLiteral("theme")] + QLatin1Char(':')), theme_layout);
  // After both buttons and connections: each text change of the fill sets the buttons' state.
  emit screen.theme_row_made();

  auto* language_combo = new QComboBox;
  fields.language_combo = language_combo;
  const QStringList languages = core::get_available_languages();
  language_combo->addItems(languages);
  // Adding items to an empty combo selects the first one, so a language code that is not in the
  // list leaves the first language showing.
  if (languages.contains(w.current_lang_code)) language_combo->setCurrentText(w.current_lang_code);
  appearance_layout->addRow(new QLabel(page_text(w, "language", "Dil") + QLatin1Char(':')), language_combo);

  auto* currency_combo = new QComboBox;
  fields.display_currency_combo = currency_combo;
  currency_combo->addItems(core::SUPPORTED_CURRENCIES());
  // The combo is not editable, so a currency outside the list changes nothing and the first entry
  // stays selected.
  currency_combo->setCurrentText(w.display_currency);
  appearance_layout->addRow(new QLabel(lang[QStringLiteral("display_currency")] + QLatin1Char(':')), currency_combo);

  auto* tab_position_combo = new QComboBox;
  fields.tab_position_combo = tab_position_combo;
  // Each item carries a fixed key as its data next to the visible text. The key is what the stored
  // setting is compared with, so the labels for left and right can be translated without losing
  // the stored choice.
  tab_position_combo->addItem(QStringLiteral("Üst 1 (Sekmeler)"), QStringLiteral("Üst 1"));
  tab_position_combo->addItem(QStringLiteral("Üst 2 (Menü Bar)"), QStringLiteral("Üst 2"));
  tab_position_combo->addItem(page_text(w, "tab_left", "Sol"), QStringLiteral("Sol"));
  tab_position_combo->addItem(page_text(w, "tab_right", "Sağ"), QStringLiteral("Sağ"));
  tab_position_combo->addItem(QStringLiteral("Alt 1 (Sekmeler)"), QStringLiteral("Alt 1"));
  tab_position_combo->addItem(QStringLiteral("Alt 2 (Menü Bar)"), QStringLiteral("Alt 2"));
  // The fallback equals the data of the first item. A stored "Alt 1" is found at index 4, and an
  // unknown text gives -1 and leaves the first item selected.
  const QVariant tab_position = w.settings_manager->get_setting(QStringLiteral("tab_position"), QStringLiteral("Üst 1"));
  // Only a text can equal an item's data; any other stored value leaves the first item.
  if (tab_position.typeId() == QMetaType::QString)
    if (const int index = tab_position_combo->findData(tab_position.toString()); index >= 0)
      tab_position_combo->setCurrentIndex(index);
  appearance_layout->addRow(new QLabel(page_text(w, "tab_position", "Tab Position:")), tab_position_combo);

  auto* view_combo = new QComboBox;
  fields.customer_account_view_combo = view_combo;
  // Unlike the tab positions, these items have no separate data: the visible text itself is
  // compared with the stored view, so changing a label breaks the match with values stored
  // earlier.
  view_combo->addItems({accounts_page::kClassicView, QStringLiteral("Tip 2 (Kompakt)"), accounts_page::kSidePanelView});
  const QString view = accounts_page::view_type(
      w.settings_manager->get_setting(QStringLiteral("customer_account_view"), accounts_page::kClassicView));
  // An empty result from view_type skips the search and counts as not found, as does a text that
  // matches no item. Both leave the classic view, the first item, selected.
  if (const int index = view.isEmpty() ? -1 : view_combo->findText(view); index >= 0) view_combo->setCurrentIndex(index);
  appearance_layout->addRow(new QLabel(QStringLiteral("Cari Hesaplar Görünümü:")), view_combo);
  general_layout->addWidget(appearance_group);

  auto* profile_switch_group = new QGroupBox(QStringLiteral("Profili Değiştir"));
  auto* profile_switch_layout = new QVBoxLayout(profile_switch_group);
  profile_switch_layout->addWidget(new QLabel(QStringLiteral("Açmak istediğiniz profile tıklayın.")));
  auto* profile_switch_list = new QListWidget;
  fields.profile_switch_list = profile_switch_list;
  profile_switch_list->setMinimumHeight(170);
  profile_switch_list->setAlternatingRowColors(true);
  // itemClicked comes from a mouse click only, so filling the list or setting its current row in
  // code does not trigger a profile switch.
  QObject::connect(profile_switch_list, &QListWidget::itemClicked, &screen, &SettingsScreen::profile_switch_clicked);
  profile_switch_layout->addWidget(profile_switch_list);
  // Emitted after the pointer is stored and the click is connected, so a slot that fills the list
  // can reach it through profile_switch_list.
  emit screen.profile_switch_list_made();
  general_layout->addWidget(profile_switch_group);
  general_layout->addStretch();
}

}  // namespace settings_tab
