#include "ui/widgets/busy_dialog.h"

#include "core/config.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// Writes a logo of the given size (or a file that is no image) and removes it afterwards.
class LogoFile {
 public:
  LogoFile(const QString& path, QSize size) : path_(path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (size.isEmpty()) {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("not an image");
    } else {
      QImage image(size, QImage::Format_RGB32);
      image.fill(Qt::red);
      EXPECT_TRUE(image.save(path, "PNG"));
    }
  }
  ~LogoFile() { QFile::remove(path_); }

 private:
  QString path_;
};

QString resources_logo() { return core::RESOURCES_DIR() + QStringLiteral("/ridoda.png"); }

}  // namespace

TEST(BusyWindows, DefaultsAndTheWordInPlaceOfAMissingLogo) {
  QFile::remove(core::LOGO_PATH());
  QFile::remove(resources_logo());
  LoadingDialog busy;
  EXPECT_EQ(busy.message_label->text(), QStringLiteral("İşlem yapılıyor..."));
  EXPECT_TRUE(busy.isModal());
  EXPECT_EQ(busy.size(), QSize(350, 120));
  EXPECT_EQ(busy.progress->maximum(), 0);
  busy.set_message(QStringLiteral("Kaydediliyor..."));
  EXPECT_EQ(busy.message_label->text(), QStringLiteral("Kaydediliyor..."));

  StartupSplash splash;
  EXPECT_EQ(splash.message_label->text(), QStringLiteral("Ridoda baslatiliyor..."));
  EXPECT_EQ(splash.title_label->text(), QStringLiteral("Program hazirlaniyor"));
  EXPECT_EQ(splash.logo_label->text(), QStringLiteral("RIDODA"));
  EXPECT_EQ(splash.logo_label->styleSheet(), QStringLiteral("font-size: 32px; font-weight: 800; letter-spacing: 2px;"));
  EXPECT_FALSE(splash.isModal());
  EXPECT_FALSE(splash.isVisible());
  EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(BusyWindows, LogoLookupPrefersTheDataFolderAndScalesTo250) {
  struct Case {
    QSize data_folder;  // empty: a file that is no image; invalid: no file
    QSize resources;
    QSize shown;
  } cases[] = {
      {QSize(1000, 500), QSize(100, 100), QSize(250, 125)},
      {QSize(100, 40), QSize(), QSize(250, 100)},
      {QSize(0, 0), QSize(500, 500), QSize(250, 250)},
      {QSize(-1, -1), QSize(500, 1000), QSize(250, 500)},
  };
  for (const auto& c : cases) {
    std::unique_ptr<LogoFile> data, resources;
    QFile::remove(core::LOGO_PATH());
    QFile::remove(resources_logo());
    if (c.data_folder.isValid()) data = std::make_unique<LogoFile>(core::LOGO_PATH(), c.data_folder);
    if (c.resources.isValid()) resources = std::make_unique<LogoFile>(resources_logo(), c.resources);
    StartupSplash splash(QStringLiteral("x"));
    ASSERT_FALSE(splash.logo_label->pixmap().isNull());
    EXPECT_EQ(splash.logo_label->pixmap().size(), c.shown) << c.data_folder.width() << "x" << c.data_folder.height();
  }
}

TEST(BusyWindows, SplashIsCentredOnEveryShow) {
  StartupSplash splash(QStringLiteral("Program baslatiliyor..."));
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  const QPoint expected(area.center().x() - splash.width() / 2, area.center().y() - splash.height() / 2);
  splash.show_now();
  EXPECT_TRUE(splash.isVisible());
  EXPECT_EQ(splash.pos(), expected);
  splash.hide();
  splash.move(3, 4);
  splash.show();
  EXPECT_EQ(splash.pos(), expected);
  splash.set_message(QStringLiteral("Veritabani baglantisi kuruluyor..."));
  EXPECT_EQ(splash.message_label->text(), QStringLiteral("Veritabani baglantisi kuruluyor..."));
}

TEST(BusyWindows, WorkEndsWhateverTheStartStepDoes) {
  // The start step runs while the work runs and may pump events: a work that ended meanwhile,
  // its end taken by that pump, must still end the wait; what either throws reaches the caller.
  struct Case {
    const char* name;
    bool work_throws;
    bool start_throws;
  };
  const Case cases[] = {{"both succeed", false, false}, {"work throws", true, false}, {"start throws", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> work_done{false};
    bool started_after_work = false;
    const auto run = [&] {
      run_while_painting(
          [&] {
            work_done = true;
            if (c.work_throws) throw std::runtime_error("work");
          },
          [&] {
            while (!work_done) QThread::yieldCurrentThread();
            // The work's end is posted; this pump delivers it before the wait begins.
            QElapsedTimer pump;
            pump.start();
            while (pump.elapsed() < 50) QApplication::processEvents(QEventLoop::AllEvents, 10);
            started_after_work = true;
            if (c.start_throws) throw std::runtime_error("start");
          });
    };
    if (c.work_throws || c.start_throws) {
      EXPECT_THROW(run(), std::runtime_error);
    } else {
      EXPECT_NO_THROW(run());
    }
    EXPECT_TRUE(started_after_work);
  }
}
