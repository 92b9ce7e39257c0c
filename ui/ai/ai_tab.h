#pragma once

// The assistant's chat tab: one question at a time goes to a worker thread; its progress, the
// answer (bold text and tables rendered) or the error appear in the chat view.

#include <QPointer>
#include <QWidget>

class AppServices;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace core {
class BaseDBAdapter;
class TenantManager;
}  // namespace core

namespace ai {
class AIAgentWorker;
}

class AITab : public QWidget {
  Q_OBJECT

 public:
  explicit AITab(AppServices* main_window);
  // A question still in flight is abandoned: its worker is asked to stop and nothing it reports
  // reaches this tab any more.
  ~AITab() override;

  AppServices* main_window;
  core::TenantManager* tenant_manager;
  core::BaseDBAdapter* db;
  // The worker of the latest question; it deletes itself once its thread has ended.
  QPointer<ai::AIAgentWorker> _ai_worker;

  QListWidget* history_list = nullptr;
  QTextEdit* chat_display = nullptr;
  QLabel* quota_label = nullptr;
  QLineEdit* question_input = nullptr;
  QPushButton* send_btn = nullptr;

 public slots:
  void ask_question();
  void _on_status(const QString& status_text);
  void _on_response(const QString& text, int quota);
  void _on_error(const QString& err_text);
  void _on_finished();

 private:
  void _init_ui();
};
