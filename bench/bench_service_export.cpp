// Exporting a service type's list of 20,000 jobs from its page, to PDF and to a workbook, each as
// a ratio to the report writer's generate_report on the same headers and rows in the same run:
// what the page adds (reading the table, the summary) over the file itself.

#include "bench_database.h"
#include "bench_size.h"
#include "core/ids.h"
#include "export_comparison.h"
#include "modules/services/service_manager.h"
#include "support/window_parts.h"
#include "ui/context/app_services.h"
#include "ui/context/window_requests.h"
#include "ui/services/service_tab_widget.h"
#include "window_bench_env.h"
#include "ui/startup/app_startup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

const int kJobs = bench_size(20000, 400);

// A window over 20,000 jobs of one type and that type's page; all of it goes with the shop.
class Shop {
 public:
  Shop() {
    core::BaseDBAdapter& db = database.open(profile_id);
    window = benchshop::open_bench_window();
    store = std::make_unique<services::ServiceManager>(*testsupport::part<AppServices>(*window).data_manager);
    const core::db::ServiceDefinition type{.name = QStringLiteral("Tamir"), .custom_columns = {"Renk", "Model"}};
    store->add_definition(type);
    static const char* const stages[] = {"Alindi", "Islemde", "Hazir", "Teslim Edildi"};
    benchshop::insert_rows(
        db,
        QStringLiteral("INSERT INTO service_jobs (id, profile_id, service_def_id, customer_name, description, "
                       "status, fee, currency, start_date, dynamic_data_json) VALUES "),
        QStringLiteral("(%s, %s, %s, %s, %s, %s, %s, %s, DATE('2020-01-01') + INTERVAL %s DAY, %s)"), kJobs,
        [&](int i) {
          return core::Params{core::new_uuid(), profile_id, type.id, QStringLiteral("Müşteri %1").arg(i % 700),
                              QStringLiteral("Yüzük lehim %1").arg(i), QString::fromLatin1(stages[i % 4]),
                              100.0 + (i % 997), QStringLiteral("TRY"), i % 2000,
                              QStringLiteral(R"({"Renk": "Sarı", "Model": "M-%1"})").arg(i % 50)};
        });
    page = std::make_unique<ServiceTabWidget>(testsupport::part<AppServices>(*window),
                                              testsupport::part<WindowRequests>(*window), type, *store);
    if (page->table->rowCount() != kJobs) throw std::runtime_error("seed incomplete");
  }
  ~Shop() {
    page.reset();
    store.reset();
    window.reset();
    database.close();
  }

  const QString profile_id = QStringLiteral("b0b0b0b0-0000-4000-8000-000000000053");
  benchshop::BenchDatabase database;
  testsupport::OwnedWindow window;
  std::unique_ptr<services::ServiceManager> store;
  std::unique_ptr<ServiceTabWidget> page;
  QTemporaryDir folder;
};

std::unique_ptr<Shop> shop;

// The page's export and the writer alone on the rows the page shows.
void compare(benchmark::State& state, bool pdf) {
  ServiceTabWidget& page = *shop->page;
  benchshop::ExportInput input{.title = QStringLiteral("Tamir Raporu"),
                               .headers = page._export_headers(),
                               .rows = page._export_rows(),
                               .summary = {}};
  input.summary.insert(QStringLiteral("Rapor Turu"), QStringLiteral("Tamir Hizmet Listesi"));
  input.summary.insert(QStringLiteral("Tarih"), QStringLiteral("10.03.2024"));
  input.summary.insert(QStringLiteral("Toplam Kayit"), QString::number(input.rows.size()));
  benchshop::compare_export(state, *shop->window, shop->folder, pdf, input,
                            [&page, pdf] { pdf ? page._export_pdf() : page._export_excel(); });
}

void BM_ServiceExportPdf(benchmark::State& state) { compare(state, true); }
void BM_ServiceExportExcel(benchmark::State& state) { compare(state, false); }

BENCHMARK(BM_ServiceExportPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ServiceExportExcel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  set_window_bench_environment();
  QApplication app(argc, argv);
  ui::startup::settle_process_locale();  // as the program does after its application object
  return benchshop::run_benchmarks(
      argc, argv, [] { shop = std::make_unique<Shop>(); }, [] { shop.reset(); });
}
