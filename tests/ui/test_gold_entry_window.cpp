// The gold entry dialogs opened from the main window find its settings, history and texts.

#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"

#include "core/records/settings_manager.h"
#include "support/window_fixture.h"
#include "ui/window/main_window.h"
#include "ui/stock/dialog_host.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class GoldEntryWindow : public testsupport::WindowTest {};

TEST_F(GoldEntryWindow, WindowIsTheHost) {
  std::unique_ptr<ZivazezEdovaRaz> win = open_window();
  win->settings_manager->set_setting(QStringLiteral("use_barcode_system"), false);
  stock::AdvancedGoldEntryDialog dialog(QStringLiteral("In"), QStringLiteral("Bilezik"), 1, win->stock_manager,
                                        win->product_manager, win.get());
  EXPECT_FALSE(dialog.use_barcode);
  EXPECT_EQ(dialog.barcode_history_manager, win->barcode_history_manager);
  EXPECT_EQ(dialog.lang.keys(), win->lang.keys());
  EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(),
            win->lang.get(QStringLiteral("ok"), QStringLiteral("OK")));

  stock::BarcodeSaleSelectionDialog selection(QStringLiteral("Bilezik"), 1, win->stock_manager, QStringLiteral("Merkez"),
                                              win->lang, win->product_manager, win.get());
  EXPECT_FALSE(selection.use_barcode);

  // No parent: the texts of the active language file.
  EXPECT_EQ(stock::_get_ui_lang(nullptr).keys(), core::load_language(core::get_active_language_code()).keys());
}

}  // namespace
