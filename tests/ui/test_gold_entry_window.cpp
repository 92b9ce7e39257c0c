// The gold entry dialogs opened from the main window find its settings, history and texts.

#include "ui/gold_entry/advanced_gold_entry_dialog.h"
#include "ui/gold_entry/barcode_sale_selection_dialog.h"

#include "core/records/settings_manager.h"
#include "support/window_fixture.h"
#include "support/window_parts.h"
#include "ui/context/dialog_host.h"
#include "ui/context/app_services.h"

#include <QDialogButtonBox>
#include <QMainWindow>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class GoldEntryWindow : public testsupport::WindowTest {};

TEST_F(GoldEntryWindow, WindowIsTheHost) {
  testsupport::OwnedWindow win = open_window();
  // Stored before either dialog is built, since both use_barcode checks below expect the value the
  // dialogs pick up on construction. It goes through the window's own settings manager, so a
  // dialog reading other settings could miss it.
  testsupport::part<AppServices>(*win).settings_manager->set_setting(QStringLiteral("use_barcode_system"), false);
  stock::AdvancedGoldEntryDialog dialog(
      QStringLiteral("In"), QStringLiteral("Bilezik"), 1, testsupport::part<AppServices>(*win).stock_manager,
      testsupport::part<AppServices>(*win).product_manager, &testsupport::part<QMainWindow>(*win));
  EXPECT_FALSE(dialog.use_barcode);
  EXPECT_EQ(dialog.barcode_history_manager, testsupport::part<AppServices>(*win).barcode_history_manager);
  // Compares the keys alone, so two dictionaries with different wording would pass here; the Ok
  // button check below covers one actual text.
  EXPECT_EQ(dialog.lang.keys(), testsupport::part<AppServices>(*win).lang.keys());
  EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(),
            testsupport::part<AppServices>(*win).lang.get(QStringLiteral("ok"), QStringLiteral("OK")));

  // This dialog is handed its language dictionary as an argument, while the first one had to find
  // it through its parent window. The depot name is passed in as well, and the barcode setting
  // still has to be found without an argument.
  stock::BarcodeSaleSelectionDialog selection(
      QStringLiteral("Bilezik"), 1, testsupport::part<AppServices>(*win).stock_manager, QStringLiteral("Merkez"),
      testsupport::part<AppServices>(*win).lang, testsupport::part<AppServices>(*win).product_manager,
      &testsupport::part<QMainWindow>(*win));
  EXPECT_FALSE(selection.use_barcode);

  // No parent: the texts of the active language file.
  EXPECT_EQ(stock::_get_ui_lang(nullptr).keys(), core::load_language(core::get_active_language_code()).keys());
}

}  // namespace
