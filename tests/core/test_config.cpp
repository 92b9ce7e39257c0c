/*
 * Checks the paths that the configuration derives from the home directory, the folders it creates
 * at start, and the order in which a logo or font is looked up. Each test first makes a
 * ScopedHome, and the expected paths lie under it, apart from the system font. The path functions
 * only compute a name, while initialize_config creates the folders, so a test that puts files into
 * them calls it first.
 */
#include "core/config.h"
#include "core/errors.h"
#include "scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(ConfigPathsTest, FollowHome) {
  ScopedHome home;
  const QString data = home.path() + QStringLiteral("/Documents/Ridoda");
  EXPECT_EQ(core::APP_DATA_DIR(), data);
  EXPECT_EQ(core::get_app_data_directory(), data);
  EXPECT_EQ(core::get_app_data_directory(), core::get_app_data_directory());
  EXPECT_TRUE(core::get_app_data_directory().endsWith(QStringLiteral("/Ridoda")));
  EXPECT_EQ(core::LANG_DIR(), data + QStringLiteral("/lang"));
  EXPECT_EQ(core::RESOURCES_DIR(), data + QStringLiteral("/Resources"));
  EXPECT_EQ(core::FONT_PATH(), data + QStringLiteral("/DejaVuSans.ttf"));
  EXPECT_EQ(core::LOGO_PATH(), data + QStringLiteral("/ridoda.png"));
  EXPECT_EQ(QString(core::PROFILES_CONFIG_FILE), QStringLiteral("profiles.json"));
  EXPECT_EQ(QString(core::CUSTOM_THEMES_FILE), QStringLiteral("custom_themes.json"));
  // Asking for the path creates nothing.
  EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Documents")));
}

TEST(ConfigPathsTest, InitializeCreatesFoldersButNotTheLogFolder) {
  ScopedHome home;
  core::initialize_config();
  EXPECT_TRUE(QFileInfo(core::APP_DATA_DIR()).isDir());
  EXPECT_TRUE(QFileInfo(core::LANG_DIR()).isDir());
  EXPECT_TRUE(QFileInfo(core::RESOURCES_DIR()).isDir());
  EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Documents/ReridarOduLogs")));
  EXPECT_TRUE(QDir(core::LANG_DIR()).isEmpty());  // no language file is made
  EXPECT_FALSE(QFileInfo::exists(core::FONT_PATH()));
  EXPECT_FALSE(QFileInfo::exists(core::LOGO_PATH()));

  // A second start leaves what is there alone.
  QFile keep(core::LANG_DIR() + QStringLiteral("/TR.json"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("{}");
  keep.close();
  // The repeated call must accept folders that exist and keep the file in them.
  core::initialize_config();
  EXPECT_TRUE(QFileInfo::exists(core::LANG_DIR() + QStringLiteral("/TR.json")));
}

TEST(ConfigPathsTest, FolderBlockedByAFileRaises) {
  ScopedHome home;
  // Only the parent folder is made, so a plain file can take the name of the data folder. No
  // directory can then be created there, and the start must fail with an error instead of going on
  // without a data folder.
  ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Documents")));
  QFile blocker(home.path() + QStringLiteral("/Documents/Ridoda"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(core::initialize_config(), core::RidodaError);
}

TEST(ConfigPathsTest, LogoAndFontLookups) {
  ScopedHome home;
  core::initialize_config();
  // With neither candidate on disk the lookup gives an empty optional, not a path that does not
  // exist.
  EXPECT_FALSE(core::resolve_logo_path().has_value());
  QFile stored(core::RESOURCES_DIR() + QStringLiteral("/ridoda.png"));
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
  // An empty file is enough, since the lookup does not look at the content.
  stored.close();
  EXPECT_EQ(core::resolve_logo_path(), core::RESOURCES_DIR() + QStringLiteral("/ridoda.png"));
  QFile own(core::LOGO_PATH());
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.close();
  // Both logos exist by now, so this shows that the one directly in the data folder wins over the
  // one in Resources.
  EXPECT_EQ(core::resolve_logo_path(), core::LOGO_PATH());

  // Without a font in the data folder the system's DejaVu Sans serves (fonts-dejavu-core).
  const auto system_font = core::resolve_font_path();
  ASSERT_TRUE(system_font.has_value());
  EXPECT_TRUE(system_font->endsWith(QStringLiteral("DejaVuSans.ttf")));
  QFile font(core::FONT_PATH());
  ASSERT_TRUE(font.open(QIODevice::WriteOnly));
  font.close();
  // The system font is still installed, so the data folder's font takes precedence over it.
  EXPECT_EQ(core::resolve_font_path(), core::FONT_PATH());
}

}  // namespace
