// The About page of the settings tab: the application's title and its rights notice.

#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_screen.h"
#include "ui/context/app_services.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace settings_tab {

// Builds a page of two labels inside a titled group and returns it without a parent, so the caller
// takes it over; the layouts make the page the owner of everything inside it.
QWidget* build_about_page(SettingsScreen& screen) {
  const AppServices& w = screen.app;
  auto* about_tab = new QWidget;
  auto* about_layout = new QVBoxLayout(about_tab);
  auto* about_group = new QGroupBox(w.lang.get(QStringLiteral("about"), QStringLiteral("About")));
  auto* about_group_layout = new QVBoxLayout(about_group);
  auto* ver_lbl = new QLabel(w.lang[QStringLiteral("app_title")]);
  ver_lbl->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12px;"));
  about_group_layout->addWidget(ver_lbl);
  about_group_layout->addWidget(new QLabel(
      w.lang.get(QStringLiteral("copyright_text"), QStringLiteral("© Ridoda Kuyumcu Muhasebe. Tüm hakları saklıdır."))));
  about_layout->addWidget(about_group);
  // The stretch takes up the spare height, so the group stays at the top instead of growing with
  // the page.
  about_layout->addStretch();
  return about_tab;
}

}  // namespace settings_tab
