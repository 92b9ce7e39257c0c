#pragma once

// Tells the user what the watch over the program's own database server saw: a restart on the
// status bar of the open main window, a restart that failed in an error box.

#include <QObject>

#include <memory>

namespace core {
class BaseDBAdapter;
class ServerSupervisor;
}  // namespace core

namespace ui {

inline constexpr const char* DATABASE_RESTARTED_TEXT =
    "Veritabanı sunucusu beklenmedik şekilde durdu ve yeniden başlatıldı. Son işleminizi kontrol edin.";
inline constexpr const char* DATABASE_LOST_TITLE = "Veritabanı Hatası";
inline constexpr const char* DATABASE_LOST_TEXT =
    "Veritabanı sunucusu beklenmedik şekilde durdu ve yeniden başlatılamadı.\n\n"
    "Bu durumda hiçbir kayıt yapılamaz. Lütfen programı kapatıp yeniden açın.";

class DatabaseWatch : public QObject {
  Q_OBJECT

 public:
  // Watches only an adapter that runs its own server; for any other it does nothing.
  explicit DatabaseWatch(const std::shared_ptr<core::BaseDBAdapter>& adapter, int interval_ms = 500);
  ~DatabaseWatch() override;
  bool watching() const { return supervisor_ != nullptr; }

 private:
  void show_restarted();
  void show_lost();

  std::unique_ptr<core::ServerSupervisor> supervisor_;
};

}  // namespace ui
