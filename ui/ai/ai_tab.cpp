/*
 * Runs a chat in which one question at a time goes to a worker thread. ask_question locks the
 * input, starts the worker and connects its signals; progress, answer and error then come back as
 * appended blocks in the chat view, and the end of the thread unlocks the input. The question list
 * on the left grows with each question asked.
 */
#include "ui/ai/ai_tab.h"

#include "core/records/data_manager.h"
#include "modules/ai/ai_agent_worker.h"
#include "modules/ai/ai_formatter.h"
#include "ui/context/app_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// Both pointers are taken from the services at once, so the data manager must exist before this
// tab is built, and a data manager put in its place later would not be followed by `db`.
AITab::AITab(AppServices* main_window)
    : main_window(main_window),
      tenant_manager(main_window->tenant_manager),
      db(&main_window->data_manager->db) {
  _init_ui();
}

AITab::~AITab() {
  // The pointer is guarded, so a worker that has already deleted itself reads as null here. The
  // request only raises a flag and does not wait for the thread; Qt cuts the worker's connections
  // to this tab as it is destroyed.
  if (_ai_worker) _ai_worker->requestInterruption();
}

void AITab::_init_ui() {
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("<b>Onceki Sorular</b>")));
  history_list = new QListWidget;
  history_list->setFixedWidth(250);
  left->addWidget(history_list);

  auto* right = new QVBoxLayout;
  chat_display = new QTextEdit;
  chat_display->setReadOnly(true);
  chat_display->setHtml(QStringLiteral(
      "<h3>💎 Ridoda AI Asistanina Hosgeldiniz!</h3><p>Magazanizin verileriyle ilgili dilediginiz soruyu "
      "sorabilirsiniz.<br><i>Orn: Kasalarimda toplam ne kadar param var? Veya son 1 haftada kime satis "
      "yaptik?</i></p><hr>"));
  right->addWidget(chat_display, 1);

  quota_label = new QLabel(QStringLiteral("Kalan Soru Hakki: -/100"));
  quota_label->setStyleSheet(QStringLiteral("color: gray; font-size: 11px;"));
  right->addWidget(quota_label, 0, Qt::AlignRight);

  auto* input_row = new QHBoxLayout;
  question_input = new QLineEdit;
  question_input->setPlaceholderText(QStringLiteral("Sorunuzu buraya yazin..."));
  question_input->setFixedHeight(40);
  send_btn = new QPushButton(QStringLiteral("Gonder"));
  send_btn->setObjectName(QStringLiteral("primaryButton"));
  send_btn->setFixedHeight(40);
  send_btn->setFixedWidth(100);
  input_row->addWidget(question_input);
  input_row->addWidget(send_btn);
  right->addLayout(input_row);

  layout->addLayout(left);
  layout->addLayout(right);

  connect(question_input, &QLineEdit::returnPressed, this, &AITab::ask_question);
  connect(send_btn, &QPushButton::clicked, this, &AITab::ask_question);
}

void AITab::ask_question() {
  const QString question = question_input->text().trimmed();
  if (question.isEmpty()) return;
  question_input->clear();
  // This lock is what keeps a second question from starting: Enter and the button both lead here,
  // and neither fires while disabled. _on_finished lifts it.
  send_btn->setEnabled(false);
  question_input->setEnabled(false);
  chat_display->append(QStringLiteral("<br><b>👤 Siz:</b> ") + question);
  history_list->addItem(question);

  const core::db::DataManager& data = *main_window->data_manager;
  _ai_worker = new ai::AIAgentWorker(tenant_manager, db, data.profile_id, question);
  // Must be set before start(), because the thread may read the list as soon as it runs.
  if (data.is_aggregate) _ai_worker->profile_ids = data.profile_ids;
  connect(_ai_worker, &ai::AIAgentWorker::status_update, this, &AITab::_on_status);
  connect(_ai_worker, &ai::AIAgentWorker::response_ready, this, &AITab::_on_response);
  connect(_ai_worker, &ai::AIAgentWorker::error_occurred, this, &AITab::_on_error);
  // Unlocking hangs on the thread's end rather than on the answer or the error, so the input comes
  // back whichever of the two was reported.
  connect(_ai_worker, &QThread::finished, this, &AITab::_on_finished);
  _ai_worker->start();
}

void AITab::_on_status(const QString& status_text) {
  chat_display->append(QStringLiteral("<i style='color:gray; font-size:11px;'>⚙️ ") + status_text +
                       QStringLiteral("</i>"));
}

void AITab::_on_response(const QString& text, int quota) {
  const QString html = ai::format_ai_response_html(text);
  chat_display->append(QStringLiteral("<br><b style='color:#D4AF37;'>🤖 Ridoda AI:</b><br>") + html +
                       QStringLiteral("<br><hr>"));
  // A quota of 42 reads "Kalan Soru Hakki: 42/100"; the dash from _init_ui stands until the first
  // answer.
  quota_label->setText(QStringLiteral("Kalan Soru Hakki: ") + QString::number(quota) + QStringLiteral("/100"));
}

void AITab::_on_error(const QString& err_text) {
  // Error texts may carry the service's own words: shown as text, never as markup.
  chat_display->append(QStringLiteral("<br><b style='color:#D32F2F;'>❌ Hata:</b> ") + ai::_escape_html(err_text) +
                       QStringLiteral("<br><hr>"));
}

void AITab::_on_finished() {
  send_btn->setEnabled(true);
  question_input->setEnabled(true);
  // Comes after enabling, since a disabled field cannot take the focus.
  question_input->setFocus();
}
