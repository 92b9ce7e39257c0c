// The day's first open of a ten-year shop with the window's runtime services on, as the program
// opens it: the start-up load, then, 2 s after the pages are built, the day's automatic backup of
// the whole profile, written into the backups folder of the temporary home. While the backup runs,
// three-piece counter sales are completed through the counter's Product sale page one after
// another (the payment dialog answered as soon as it shows). The window is then opened again the
// same day, when the day's backup is already there, and the same number of sales is made without
// it. Prints, for both opens, the first open's longest GUI stall, the longest stall while the
// sales ran and the sales' mean and p99 (the program's time: the counter's steps before the
// payment dialog and from its OK until the posting has committed, and until the counter is ready
// again with its screens refreshed), and the backup's time with what the process wrote
// meanwhile. Sizes as bench_ten_years (ten_year_shop.h). With RIDODA_BENCH_SAMPLE_STALLS=<ms>
// it also prints what the GUI thread was doing whenever it stayed away from its event loop that
// long.

#include "core/backup/auto_backup_jobs.h"
#include "core/backup/backup_service.h"
#include "core/database/commit_notifier.h"
#include "modules/sales/pos_cart.h"
#include "stall_sampler.h"
#include "support/window_parts.h"
#include "ten_year_shop.h"
#include "ui/context/app_services.h"
#include "ui/counter/counter_modals.h"
#include "ui/counter/counter_screen.h"
#include "ui/counter/counter_widgets.h"
#include "ui/payment/payment_dialog.h"
#include "ui/counter/transaction_worker.h"
#include "ui/window/runtime_services.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using namespace benchshop;

constexpr int kPiecesPerSale = 3;
// Sales without a backup when the backup ended before this many were made.
constexpr int kLeastSales = 20;
constexpr qint64 kSaleLimitMs = 60000;

struct Sales {
  int count = 0;
  double mean = 0, p99 = 0, slowest = 0;
};

Sales summary_of(std::vector<double> times) {
  Sales out;
  if (times.empty()) return out;
  std::sort(times.begin(), times.end());
  out.count = static_cast<int>(times.size());
  for (double t : times) out.mean += t / static_cast<double>(times.size());
  out.p99 = times[times.size() * 99 / 100];
  out.slowest = times.back();
  return out;
}

// Answers the payment dialog as soon as it shows: the whole total in cash into the shop's cash
// account. Notes when it showed and when it was accepted, so the wait for the person is left out.
class PaymentAnswer : public QObject {
 public:
  PaymentAnswer() { qApp->installEventFilter(this); }
  ~PaymentAnswer() override { qApp->removeEventFilter(this); }
  PaymentAnswer(const PaymentAnswer&) = delete;
  PaymentAnswer& operator=(const PaymentAnswer&) = delete;

  double shown = 0, accepted = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && shown == 0)
      if (auto* dialog = dynamic_cast<counter::PaymentDialog*>(watched)) {
        shown = now_ms();
        const QPointer<counter::PaymentDialog> open = dialog;
        QTimer::singleShot(0, this, [this, open] {
          if (!open) return;
          for (int i = 0; i < open->account_combo->count(); ++i)
            if (open->account_combo->itemData(i).toStringList().value(1) == kCash) open->account_combo->setCurrentIndex(i);
          countertest::fill_cash_part(*open, open->account_combo->currentText(),
                                      QString::number(qRound64(open->total_amount)));
          open->_add_payment_part();
          open->accept();
          accepted = now_ms();
        });
      }
    return QObject::eventFilter(watched, event);
  }
};

// Three-piece sales at the counter's Product sale page, each taking the next pieces still in
// stock: piece "T-<i>" for every tenth stock row.
class Counter {
 public:
  Counter(ZivazezEdovaRaz& window, QString depot, int first_piece)
      : window_(window), depot_(std::move(depot)), next_piece_(first_piece) {}

  QComboBox* person_combo() const {
    return AppServices::registry_widget<QComboBox>(
        testsupport::stock_widgets(window_).value(QStringLiteral("Product")).value(QStringLiteral("Sale")).toMap(),
        QStringLiteral("person_combo"));
  }

  struct Sale {
    double posted_ms;  // the steps before the payment dialog and from its OK until the commit
    double ready_ms;   // the same until the counter is ready again: its screens refreshed
  };

  // One sale completed through the counter screen; the program's milliseconds.
  Sale sell() {
    sales::Cart& cart = (*testsupport::part<CounterWidgets>(window_).pos_carts)[sales::pos_key("Product", "Sale")];
    cart.clear();
    for (int n = 0; n < kPiecesPerSale; ++n, ++next_piece_) {
      const int i = next_piece_ * 10;
      if (i >= kStock) throw std::runtime_error("no pieces left in stock for the sales");
      sales::Json line = sales::Json::object();
      line["type"] = QStringLiteral("Ürün %1").arg(i % 500).toStdString();
      line["quantity"] = 1.0;
      line["quantity_gr"] = 2.5;
      line["unique_barcode"] = sales::Json::array({QStringLiteral("T-%1").arg(i).toStdString()});
      line["unit_price"] = 3000.0;
      line["currency"] = "TRY";
      line["subtotal"] = 7500.0;
      line["depot_name"] = depot_.toStdString();
      line["is_product_mode"] = true;
      line["karat"] = "22";
      cart.emplace_back(std::move(line));
    }
    person_combo()->setEditText(kCustomer);
    PaymentAnswer answer;
    std::atomic<double> committed{0};
    const QMetaObject::Connection commits = QObject::connect(
        &core::CommitNotifier::instance(), &core::CommitNotifier::committed,
        [&committed](quint64, const QStringList& tables) {
          if (tables.contains(QStringLiteral("sales"))) committed = now_ms();
        });
    double started = 0;
    bool returned = false;
    QTimer::singleShot(0, &answer, [&] {
      started = now_ms();
      testsupport::part<CounterScreen>(window_)._complete_transaction(QStringLiteral("Product"), QStringLiteral("Sale"));
      returned = true;
    });
    QElapsedTimer limit;
    limit.start();
    while (!returned || testsupport::part<CounterWidgets>(window_)._tx_worker) {
      if (limit.elapsed() > kSaleLimitMs) throw std::runtime_error("a counter sale did not end");
      QApplication::processEvents();
    }
    const double finished = now_ms();
    QObject::disconnect(commits);
    if (answer.accepted == 0 || committed == 0 || !cart.empty()) throw std::runtime_error("a counter sale was not posted");
    const double before_payment = answer.shown - started;
    return {before_payment + (committed - answer.accepted), before_payment + (finished - answer.accepted)};
  }

 private:
  ZivazezEdovaRaz& window_;
  const QString depot_;
  int next_piece_;
};

struct SaleTimes {
  std::vector<double> posted, ready;
  void add(const Counter::Sale& sale) {
    posted.push_back(sale.posted_ms);
    ready.push_back(sale.ready_ms);
  }
};

// The day's automatic bundle being written, watched every 10 ms from the event loop: from the
// moment the backup holds a file open in the backups folder (its manifest spool, a temporary file
// without a name, seen only among the process's open files) until the bundle is there.
class BackupWatch {
 public:
  BackupWatch() : folder_(core::backup_service::backup_storage_dir()) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
    poll_.start();
  }

  bool started() const { return started_ms_ > 0; }
  // Bytes the process wrote meanwhile: the bundle, its spool and the sales' few.
  double written_mb() const { return (written_at_end_ - written_at_start_) / 1e6; }
  bool ended() const { return ended_ms_ > 0; }
  double duration_ms() const { return ended_ms_ - started_ms_; }
  // The longest GUI stall from the start until the end.
  qint64 stall() const { return stall_; }
  qint64 bundle_bytes() const {
    const QStringList bundles = folder_.entryList({QStringLiteral("*_auto.ridoda")}, QDir::Files);
    return bundles.isEmpty() ? 0 : QFileInfo(folder_.filePath(bundles.front())).size();
  }

 private:
  void look() {
    const bool bundle = !folder_.entryList({QStringLiteral("*_auto.ridoda")}, QDir::Files).isEmpty();
    if (!started() && (bundle || writing())) {
      started_ms_ = now_ms();
      written_at_start_ = bytes_written();
      watch_ = std::make_unique<StallWatch>();
    }
    if (started() && !ended() && bundle) {
      ended_ms_ = now_ms();
      written_at_end_ = bytes_written();
      stall_ = watch_->widest();
      watch_.reset();
      poll_.stop();
    }
  }

  static qint64 bytes_written() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
      if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return 0;
  }

  bool writing() const {
    const QByteArray inside = folder_.absolutePath().toLocal8Bit() + '/';
    const QDir open_files(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : open_files.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      char target[4096];
      const ssize_t size = ::readlink(open_files.filePath(fd).toLocal8Bit().constData(), target, sizeof target);
      if (size > 0 && QByteArray(target, static_cast<qsizetype>(size)).startsWith(inside)) return true;
    }
    return false;
  }

  QDir folder_;
  QTimer poll_;
  std::unique_ptr<StallWatch> watch_;
  double started_ms_ = 0, ended_ms_ = 0;
  qint64 written_at_start_ = 0, written_at_end_ = 0;
  qint64 stall_ = 0;
};

struct Line {
  QString what;
  double value;
  QString target;
};
std::vector<Line> table;

void add(const QString& what, double value, const QString& target = QString()) { table.push_back({what, value, target}); }

void add_sales(const QString& when, const SaleTimes& times) {
  const Sales posted = summary_of(times.posted), ready = summary_of(times.ready);
  add(QStringLiteral("%1: counter sale to its commit, mean (%2 sales)").arg(when).arg(posted.count), posted.mean);
  add(QStringLiteral("%1: counter sale to its commit, p99").arg(when), posted.p99, QStringLiteral("<= 50"));
  add(QStringLiteral("%1: counter sale to its commit, slowest").arg(when), posted.slowest);
  add(QStringLiteral("%1: counter sale until the counter is ready, mean").arg(when), ready.mean);
  add(QStringLiteral("%1: counter sale until the counter is ready, p99").arg(when), ready.p99);
}

void turn_for(int ms) {
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < ms) QApplication::processEvents();
}

// The window of the ten-year shop opened as a fresh process opens it, with its first open noted
// under `when`.
testsupport::OwnedWindow first_open(const QString& when) {
  malloc_trim(0);
  const double started = now_ms();
  StallWatch watch;
  testsupport::OwnedWindow window = open_window(QStringLiteral("Bench"), watch);
  add(QStringLiteral("first open %1: to the start-up load's end").arg(when), now_ms() - started);
  add(QStringLiteral("first open %1: longest GUI stall").arg(when), static_cast<double>(watch.widest()),
      QStringLiteral("<= 100"));
  StallSampler::instance().report(("first open " + when).toUtf8().constData());
  return window;
}

QString depot_name() {
  const std::optional<core::Row> depot = shop().adapter->fetch_one(
      QStringLiteral("SELECT d.name FROM depots d JOIN stock_items s ON s.depot_id = d.id WHERE s.unique_barcode = 'T-0'"));
  if (!depot) throw std::runtime_error("the profile has no depot");
  return depot->value(QStringLiteral("name")).toString();
}

// The day's first open with its automatic backup, sales made while the backup runs; the number of
// sales made.
int with_the_backup(const QString& depot) {
  BackupWatch backup;
  testsupport::OwnedWindow window = first_open(QStringLiteral("(backup to come)"));
  Counter counter(*window, depot, 0);
  {
    StallWatch waiting;
    show_page(counter.person_combo());
    QElapsedTimer limit;
    limit.start();
    while (!backup.started()) {
      if (limit.elapsed() > 30000) throw std::runtime_error("the automatic backup did not start");
      QApplication::processEvents();
    }
    add(QStringLiteral("from the start-up load's end to the backup's start: longest GUI stall"),
        static_cast<double>(waiting.widest()));
  }
  StallSampler::instance().report("until the backup starts");
  SaleTimes times;
  do {
    times.add(counter.sell());
  } while (!backup.ended());
  core::backup_service::join_auto_backup_threads();
  add(QStringLiteral("automatic backup: time (%1 MB bundle, %2 MB written)")
          .arg(backup.bundle_bytes() / 1e6, 0, 'f', 1)
          .arg(backup.written_mb(), 0, 'f', 0),
      backup.duration_ms());
  add(QStringLiteral("while the backup ran: longest GUI stall"), static_cast<double>(backup.stall()),
      QStringLiteral("<= 100"));
  add_sales(QStringLiteral("while the backup ran"), times);
  StallSampler::instance().report("sales while the backup runs");
  return static_cast<int>(times.posted.size());
}

// The same day's open again, the backup already done, and `count` sales.
void without_the_backup(const QString& depot, int count) {
  testsupport::OwnedWindow window = first_open(QStringLiteral("(backup done today)"));
  Counter counter(*window, depot, count * kPiecesPerSale);
  show_page(counter.person_combo());
  // The moment the backup would start passes: the day's bundle is found and nothing is written.
  turn_for(2500);
  core::backup_service::join_auto_backup_threads();
  StallSampler::instance().report("until the backup would start");
  SaleTimes times;
  StallWatch watch;
  for (int i = 0; i < std::max(count, kLeastSales); ++i) times.add(counter.sell());
  add(QStringLiteral("without a backup: longest GUI stall"), static_cast<double>(watch.widest()));
  add_sales(QStringLiteral("without a backup"), times);
  StallSampler::instance().report("sales without a backup");
}

void print_table() {
  std::printf("\n%-66s %12s %10s\n", "what", "ms", "target");
  for (const Line& line : table)
    std::printf("%-66s %12.1f %10s\n", line.what.toUtf8().constData(), line.value, line.target.toUtf8().constData());
}

}  // namespace

// The offscreen screen's notes on every dialog shown would be written to the log in the middle of
// the measured sales.
QtMessageHandler program_handler = nullptr;
void without_screen_notes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  program_handler(type, context, text);
}

int main(int argc, char** argv) {
  set_window_bench_environment();
  program_handler = qInstallMessageHandler(without_screen_notes);
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
  set_window_runtime_services_enabled(true);
  int rc = 0;
  try {
    paint_program_splash();
    set_up_shop(0, 1);
    seed_ten_years_at_rest();
    QDir(core::backup_service::backup_storage_dir()).removeRecursively();
    const QString depot = depot_name();
    const int sold = with_the_backup(depot);
    without_the_backup(depot, sold);
    print_table();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_first_open_backup: %s\n", e.what());
    rc = 1;
  }
  core::backup_service::join_auto_backup_threads();
  QDir(core::backup_service::backup_storage_dir()).removeRecursively();
  tear_down_shop();
  testsupport::finish();
  return rc;
}
