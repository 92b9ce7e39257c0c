/*
 * Checks how CurrencyManager reads price texts, fetches rates from two sources, keeps a copy on
 * disk, answers rate lookups through TRY and formats amounts. The fixture points the manager at a
 * loopback server through two environment variables and gives it a clock the test moves by hand,
 * so age and failure are scripted rather than waited for. A typical test scripts replies, makes a
 * manager, fetches or looks up a rate, then compares the result, the hit counts and the cache
 * file. The disk copy outlives each manager, so tests clear it before a case that must start with
 * no rates.
 */
#include "modules/cash/currency_manager.h"

#include "core/config.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "cloud_standin/loopback_server.h"
#include "support/config_log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using cash::CurrencyManager;
using json = nlohmann::ordered_json;

namespace {

// A loopback rates server: each path answers with a scripted status and body, and counts hits.
class RatesServer {
 public:
  // The defaults describe a good JSON answer. A path with no scripted reply is answered with
  // status 404 and an empty body instead.
  struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
  };

  // The handlers run on the server's side while the test calls the other methods, so both take the
  // mutex. Capturing path by value is enough because it points to a string literal, which outlives
  // the loop.
  RatesServer() {
    for (const char* path : {"/kurlar/kurlar.json", "/today.json"}) {
      loopback_.server().Get(path, [this, path](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        ++hits_[path];
        // Cleared on each request, so a header that only an earlier request carried cannot pass a
        // later check. The map is shared by both paths and describes the latest request, whichever
        // path it asked for.
        last_headers_.clear();
        for (const auto& [name, value] : req.headers) last_headers_[name] = value;
        const Reply reply = replies_.count(path) ? replies_[path] : Reply{404, ""};
        res.status = reply.status;
        res.set_content(reply.body, reply.content_type);
      });
    }
    // The routes are registered before the server starts, so the first request already finds its
    // handler.
    loopback_.start();
  }

  // Replaces the reply for later requests only. Hit counts carry on, so a test that changes
  // replies halfway must count from the first request.
  void reply(const std::string& path, int status, const std::string& body,
             const std::string& content_type = "application/json") {
    std::lock_guard lock(mutex_);
    replies_[path] = Reply{status, body, content_type};
  }
  // A path that was not requested gets a zero entry here, so the answer is 0 rather than an error.
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  // The marker tells a header that was not sent from one sent with an empty value. The name must
  // match the letter case the client used, since the map compares exactly.
  std::string header(const std::string& name) {
    std::lock_guard lock(mutex_);
    return last_headers_.count(name) ? last_headers_[name] : std::string("<absent>");
  }
  std::string url(const std::string& path) const {
    return loopback_.base_url() + path;
  }

 private:
  // Guards the three maps below, which the handlers and the test thread both read and write.
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::string> last_headers_;
  // Last member: stopped first, before the maps its handlers use go away.
  cloud_standin::LoopbackServer loopback_;
};

// These must equal the paths registered in the RatesServer constructor; any other path has no
// handler, counts no hits and cannot be scripted.
const char* kPrimary = "/kurlar/kurlar.json";
const char* kFallback = "/today.json";

// The prices differ from those in the fallback document, so comparing the held rates with either
// one shows which source was taken: USD buys at 32.10 here and at 30.0 there.
const std::string kPrimaryDoc =
    R"({"USD": {"Alış": "32,10", "Satış": "32,40"}, "EUR": {"Alış": "34,80", "Satış": "35,20"},
        "gram-altin": {"Alış": "2.450,10", "Satış": "2.460,55", "Değişim": "%0,45"}})";
// Uses English keys and plain JSON numbers, so the fallback also covers the second way a feed may
// write its prices.
const std::string kFallbackDoc = R"({"USD": {"Buying": 30.0, "Selling": 31.0}})";

// Each test gets its own server, clock and empty cache. Code that replaces the server must set
// both environment variables again before making a manager, because they hold the old server's
// address.
class CurrencyManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<RatesServer>();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server_->url(kPrimary)));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server_->url(kFallback)));
    // A fixed start time: the age of the rates changes only when a test assigns clock_.
    clock_ = QDateTime(QDate(2026, 1, 31), QTime(10, 0, 0));
    // write_file does not create folders, so the data folder has to exist before a test plants a
    // cache file.
    QDir().mkpath(core::get_app_data_directory());
    remove_cache();
  }
  // Leaves neither a cache file nor the address of a stopped server behind for tests that run
  // later in the same process.
  void TearDown() override {
    remove_cache();
    qunsetenv("RIDODA_RATES_URL");
    qunsetenv("RIDODA_RATES_FALLBACK_URL");
  }

  // The callback captures the fixture and reads clock_ at each call, so assigning clock_ moves
  // time for a manager that already exists. The manager must therefore not outlive the fixture.
  std::unique_ptr<CurrencyManager> make_manager() {
    return std::make_unique<CurrencyManager>([this] { return clock_; });
  }
  // Asks a throwaway manager for the path, so the tests need not repeat where the file lives or
  // what it is called.
  QString cache_path() {
    return make_manager()->cache_file();
  }
  void remove_cache() {
    const QString path = CurrencyManager([] { return QDateTime::currentDateTime(); }).cache_file();
    QFileInfo info(path);
    // FailedWriteStillCountsAsFetched puts a folder at this path, which QFile::remove would not
    // delete. A link to a device or FIFO takes the other branch, which removes the link and leaves
    // its target. A missing file is no error, as the result is ignored.
    if (info.isDir())
      QDir(path).removeRecursively();
    else
      QFile::remove(path);
  }
  // Returns void because ASSERT_TRUE needs that. A failed open is reported but leaves only this
  // function, so the calling test runs on.
  static void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // A file that cannot be opened reads as empty bytes. Passing those to json::parse throws, so a
  // missing cache file still fails the test that expected one.
  static QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Held by pointer so that a loop can swap in a new server whose hit counts start from zero.
  std::unique_ptr<RatesServer> server_;
  QDateTime clock_;
};

}  // namespace

// Reads a value with no neighbours to help. A result of 0.0 means no price, so broken and
// ambiguous texts share it. With two different marks the last one is the decimal mark: "1.234,56"
// and "1,234.56" both give 1234.56, while "1.234" could be 1.234 or 1234 and gives 0.0.
TEST(CurrencyManagerParsing, ParseRateTable) {
  struct Case {
    json input;
    double expected;
  };
  const Case cases[] = {
      {nullptr, 0.0},          {12, 12.0},           {"34,5120", 34.512},     {"1.234,56", 1234.56},
      // A text alone that reads two ways gives no rate; its item's other texts may settle it.
      {"1,234.56", 1234.56},   {"1.234", 0.0},       {"1,234", 0.0},          {"%1,25", 1.25},
      {"\u22120,45", -0.45},   {"- 0,45", -0.45},    {"%-0,12", -0.12},       {"USD 32,50", 32.5},
      {".5", 0.5},             {"", 0.0},            {"abc", 0.0},            {"-", 0.0},
      {"1.2.3", 0.0},          {"12-34", 0.0},       {"2e3", 2000.0},         {32.75, 32.75},
      {"5.", 5.0},             {"-.5", -0.5},        {"-.", 0.0},
      // Only a number or a number's text is a price.
      {true, 0.0},             {false, 0.0},         {json::array({32.5}), 0.0}, {{{"v", 32.5}}, 0.0},
      // An exponent is read as one; a number past a double's range is refused.
      {"3.2e1", 32.0},         {"1e3", 1000.0},      {"1E-2", 0.01},          {"2,5e+2", 250.0},
      // A broken exponent states no number.
      {"1e400", 0.0},          {"-1e400", 0.0},      {"USD 1e3", 1000.0},     {"5e", 0.0},
      {"e5", 0.0},             {"1e3e2", 0.0},       {"32,50 EUR", 32.5},     {"1.5e-400", 0.0},
      {"1e", 0.0},             {"5e+", 0.0},         {"-e5", 0.0},            {"5 euro", 5.0},
      // A number is written whole: letters, blanks or signs between its digits give none.
      {"12abc34", 0.0},        {"3 4,10", 0.0},      {"0x22", 0.0},           {"34,1O0", 0.0},
      {"32,50TL", 32.5},       {"1+2", 0.0},         {"12-", 0.0},            {"--5", 0.0},
      {"1\u00a0234,50", 0.0},  {"3.4 5", 0.0},       {"TL 2.460,75 ", 2460.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.dump());
    EXPECT_DOUBLE_EQ(CurrencyManager::_parse_rate(c.input), c.expected);
  }
}

// Keys are compared in a folded form: lower case, Turkish and accented letters as plain ones, and
// blanks, underscores and signs dropped. "Buying Price" becomes "buyingprice", and "%" leaves
// nothing. A numeric key is written as text, except that 0 gives an empty key.
TEST(CurrencyManagerParsing, NormalizeRateKeyTable) {
  struct Case {
    json key;
    const char* expected;
  };
  const Case cases[] = {
      {"Alış", "alis"},          {"SATIŞ", "satis"},   {"İşlem", "islem"},  {"Buying Price", "buyingprice"},
      {"ask_price", "askprice"}, {"Değişim", "degisim"}, {"ÇEYREK", "ceyrek"}, {"%", ""},
      {nullptr, ""},             {12, "12"},           {0, ""},             {" Café ", "cafe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.dump());
    EXPECT_EQ(CurrencyManager::_normalize_rate_key(c.key).toStdString(), c.expected);
  }
}

// A side without a readable price comes back as 0.0 and does not spoil the other side. An exact
// key beats a looser match, as "Alış" 8 does over "Alınan" 9 even though it comes later. When the
// exact key holds null, the looser "Alış Fiyatı" supplies the 8.
TEST(CurrencyManagerParsing, ExtractBuySell) {
  struct Case {
    const char* item;
    double buy, sell;
  };
  const Case cases[] = {
      {R"({"Alış": "34,10", "Satış": "34,20"})", 34.1, 34.2},
      {R"({"Bid": 10.5, "Ask": "10,75"})", 10.5, 10.75},
      {R"({"Alış Fiyatı": "1,5", "Satış Fiyatı": "1,6"})", 1.5, 1.6},  // loose passes only
      {R"({"Satış": "40"})", 0.0, 40.0},
      {R"({"ALIŞ": "1", "alis": "2", "Satis": "3"})", 1.0, 3.0},      // first of equal keys wins
      {R"({"buy": "5", "alis": "6", "sell": "7"})", 5.0, 7.0},        // first exact key wins
      {R"({"Alınan": "9", "Alış": "8", "Satış": "10"})", 8.0, 10.0},  // exact beats loose
      {R"({"Alış": null, "Alış Fiyatı": "8"})", 8.0, 0.0},
      {R"("34,10")", 0.0, 0.0},
      {R"([1, 2])", 0.0, 0.0},
      {R"(12)", 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The json alias is ordered_json, which keeps members as written. The rows where the first key
    // wins rest on that: sorted keys would put "alis" before "buy" and give 6 instead of 5.
    const auto [buy, sell] = CurrencyManager::_extract_buy_sell(json::parse(c.item));
    EXPECT_DOUBLE_EQ(buy, c.buy);
    EXPECT_DOUBLE_EQ(sell, c.sell);
  }
}

// A gram of gold as the feed writes it, read through the fetch and the rate lookup: the figure it
// states, or no rate with the feed's line. A lone mark before three digits is told by the item's
// own other texts ("%0,45" writes decimals with a comma, so "2.450" is 2450).
TEST_F(CurrencyManagerTest, FeedRateTextsGiveTheNumberTheyStateOrNone) {
  // A row is one of three kinds: a rate, no rate with a line that must be logged, or no rate with
  // no line to look for, as for a null price.
  struct Case {
    const char* item;
    std::optional<double> rate;
    const char* line;  // the feed's line, when no rate; none for an item that has no price at all
  };
  // The neighbours decide what a lone mark means: "2.450" is 2450 beside "%0,45" but 2.45 beside
  // "%0.45". With both "%0,45" and "2,440.50" in the item the neighbours contradict each other, so
  // the price stays ambiguous and is refused.
  const Case cases[] = {
      {R"({"Alış": "2.450", "Değişim": "%0,45"})", 2450.0, nullptr},
      {R"({"Alış": "2.450", "Satış": "2.460,55"})", 2450.0, nullptr},
      {R"({"Alış": "2.450,10", "Değişim": "%0,45"})", 2450.1, nullptr},
      {R"({"Alış": "2.450", "Değişim": "%0.45"})", 2.45, nullptr},
      {R"({"Alış": "1,234", "Değişim": "%0.45"})", 1234.0, nullptr},
      {R"({"Alış": "2.450"})", std::nullopt, "Kur değeri iki türlü okunabilir: 2.450"},
      {R"({"Alış": "2.450", "Değişim": "%0,45", "Önceki": "2,440.50"})", std::nullopt,
       "Kur değeri iki türlü okunabilir: 2.450"},
      {R"({"Alış": "1e", "Değişim": "%0,45"})", std::nullopt, "Kur değeri okunamadı: 1e"},
      {R"({"Alış": "e5", "Değişim": "%0,45"})", std::nullopt, "Kur değeri okunamadı: e5"},
      {R"({"Alış": "5e+", "Değişim": "%0,45"})", std::nullopt, "Kur değeri okunamadı: 5e+"},
      {R"({"Alış": "1e400"})", std::nullopt, "Kur değeri okunamadı: 1e400"},
      {R"({"Alış": "2,5e+2", "Değişim": "%0,45"})", 250.0, nullptr},
      {R"({"Alış": "TRY 2.450,10"})", 2450.1, nullptr},
      {R"({"Alış": 2450.5})", 2450.5, nullptr},
      {R"({"Alış": "2450,5"})", 2450.5, nullptr},
      // Nothing that is not a number or a number's text is a price.
      {R"({"Alış": true})", std::nullopt, "Kur değeri sayı değil: true"},
      {R"({"Alış": false})", std::nullopt, "Kur değeri sayı değil: false"},
      {R"({"Alış": null})", std::nullopt, nullptr},
      {R"({"Alış": "abc"})", std::nullopt, "Kur değeri okunamadı: abc"},
      {R"({"Alış": "12abc34"})", std::nullopt, "Kur değeri okunamadı: 12abc34"},
      {R"({"Alış": "3 4,10"})", std::nullopt, "Kur değeri okunamadı: 3 4,10"},
      {R"({"Alış": "0x22"})", std::nullopt, "Kur değeri okunamadı: 0x22"},
      {R"({"Alış": [2450.5]})", std::nullopt, "Kur değeri sayı değil: [2450.5]"},
      {R"({"Alış": {"değer": 2450.5}})", std::nullopt, "Kur değeri sayı değil: {\"değer\":2450.5}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The previous pass saved its document, which the next manager would otherwise load as rates
    // already held.
    remove_cache();
    // The USD entry keeps a usable price in every reply. Without it, a row whose gold price is
    // unreadable would have the whole reply refused, and the lookup would test that refusal
    // instead of the single item.
    server_->reply(kPrimary, 200, R"({"USD": {"Alış": "32,10", "Satış": "32,40"}, "gram-altin": )" + std::string(c.item) + "}");
    // Created before the manager, so lines logged during its fetch and lookup can be found in it.
    testsupport::ConfigLog log;
    auto manager = make_manager();
    // The manager has fetched nothing yet, so this lookup makes the fetch itself. A rate into TRY
    // is the item's buy price, which is the figure the rows state.
    const std::optional<double> rate = manager->get_exchange_rate(QStringLiteral("gram-altin"), QStringLiteral("TRY"));
    if (c.rate) {
      ASSERT_TRUE(rate.has_value());
      EXPECT_DOUBLE_EQ(*rate, *c.rate);
    } else {
      EXPECT_FALSE(rate.has_value()) << *rate;
      if (c.line) {
        EXPECT_TRUE(log.messages().contains(QString::fromUtf8(c.line))) << log.messages().join(" | ").toStdString();
      }
    }
    // When a rate was found, no line about an unreadable price may appear. For rows without a rate
    // the condition is false for each line, so this loop checks nothing there.
    for (const QString& line : log.messages()) EXPECT_FALSE(line.startsWith("Kur değeri") && c.rate) << line.toStdString();
  }
}

// A disk copy gives rates at once but no fetch time, so its age is unknown. The first fetch
// therefore asks the source even though rates are already held.
TEST_F(CurrencyManagerTest, DiskCopyIsLoadedButNeverFresh) {
  write_file(cache_path(), QByteArray::fromStdString(kFallbackDoc));
  server_->reply(kPrimary, 200, kPrimaryDoc);
  auto manager = make_manager();
  EXPECT_EQ(*manager->rates_cache(), json::parse(kFallbackDoc));
  EXPECT_FALSE(manager->last_fetch_time().has_value());
  EXPECT_TRUE(manager->_fetch_all_rates());
  EXPECT_EQ(server_->hits(kPrimary), 1);
  EXPECT_EQ(*manager->rates_cache(), json::parse(kPrimaryDoc));
}

// Covers a cut-off object, valid JSON that is not an object, an empty file and, after the loop, no
// file at all. All of them give an empty document rather than a null pointer or an exception.
TEST_F(CurrencyManagerTest, UnusableDiskCopyStartsEmpty) {
  for (const char* content : {"{\"USD\": ", "[1, 2, 3]", "42", ""}) {
    SCOPED_TRACE(content);
    write_file(cache_path(), content);
    auto manager = make_manager();
    EXPECT_TRUE(manager->rates_cache()->empty());
  }
  remove_cache();
  EXPECT_TRUE(make_manager()->rates_cache()->empty());
}

TEST_F(CurrencyManagerTest, FirstSourceWinsAndIsMirroredToDisk) {
  server_->reply(kPrimary, 200, kPrimaryDoc);
  server_->reply(kFallback, 200, kFallbackDoc);
  auto manager = make_manager();
  ASSERT_TRUE(manager->_fetch_all_rates());
  EXPECT_EQ(server_->hits(kPrimary), 1);
  // The second source is asked only when the first gives nothing usable, so a good first answer
  // costs one request.
  EXPECT_EQ(server_->hits(kFallback), 0);
  EXPECT_EQ(*manager->rates_cache(), json::parse(kPrimaryDoc));
  EXPECT_EQ(manager->last_fetch_time(), clock_);
  EXPECT_EQ(server_->header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/120.0.0.0 Safari/537.36");
  EXPECT_EQ(server_->header("Accept"), "application/json");
  EXPECT_EQ(server_->header("Connection"), "keep-alive");

  // The file holds the document as received: four-space indent, Turkish letters as themselves.
  const QByteArray bytes = read_file(manager->cache_file());
  EXPECT_EQ(json::parse(bytes.toStdString()), json::parse(kPrimaryDoc));
  // Comparing raw bytes checks what parsing hides: the indent, the order of the members and
  // letters written as UTF-8 rather than as escapes.
  EXPECT_TRUE(bytes.startsWith("{\n    \"USD\": {\n        \"Alış\": \"32,10\","));
  EXPECT_FALSE(bytes.contains("\\u"));
  // A finished save leaves no temporary file beside the cache.
  EXPECT_FALSE(QFileInfo::exists(manager->cache_file() + QStringLiteral(".tmp")));

  // A later manager loads what this one fetched.
  EXPECT_EQ(*make_manager()->rates_cache(), json::parse(kPrimaryDoc));
}

TEST_F(CurrencyManagerTest, FallbackWhenFirstSourceGivesNothingUsable) {
  struct Case {
    int status;
    const char* body;
  };
  // Status and body must both be good: kPrimaryDoc is refused when it comes with status 500, and
  // status 200 does not rescue an empty object, an array, cut-off JSON or null. The 302 row names
  // no place to go, so it gives no document either.
  const Case cases[] = {{200, "{}"}, {500, kPrimaryDoc.c_str()}, {200, "[{\"USD\": 1}]"},
                        {200, "{\"USD\": "}, {200, "null"}, {302, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    remove_cache();
    // Each pass expects exactly one hit per path; keeping the old server would make the second
    // pass count two.
    server_ = std::make_unique<RatesServer>();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server_->url(kPrimary)));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server_->url(kFallback)));
    server_->reply(kPrimary, c.status, c.body);
    server_->reply(kFallback, 200, kFallbackDoc);
    auto manager = make_manager();
    ASSERT_TRUE(manager->_fetch_all_rates());
    EXPECT_EQ(server_->hits(kPrimary), 1);
    EXPECT_EQ(server_->hits(kFallback), 1);
    EXPECT_EQ(*manager->rates_cache(), json::parse(kFallbackDoc));
  }
}

// Replies that crashed or stalled the program: each is refused under its caps and the feed falls
// back as for any bad reply; nothing is written that the next start could not read.
TEST_F(CurrencyManagerTest, DeepOrHugeRepliesFallBack) {
  // The three bodies fail in different ways. The first is nothing but 100,000 nested arrays, the
  // second hides 10,000 levels inside one member of a normal object, and the third is shallow,
  // well-formed JSON that carries 3,145,728 digits in one price.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string nested_items = "{\"USD\": " + std::string(10000, '[') + std::string(10000, ']') + "}";
  const std::string huge = "{\"USD\": {\"Alış\": \"" + std::string(3 << 20, '1') + "\"}}";
  for (const std::string* body : {&deep, &nested_items, &huge}) {
    SCOPED_TRACE(body->size());
    remove_cache();
    server_ = std::make_unique<RatesServer>();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server_->url(kPrimary)));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server_->url(kFallback)));
    server_->reply(kPrimary, 200, *body);
    server_->reply(kFallback, 200, kFallbackDoc);
    auto manager = make_manager();
    // 30.0 is the fallback's USD buy price, so the value shows that the refused reply left nothing
    // behind in the lookup.
    EXPECT_DOUBLE_EQ(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).value(), 30.0);
    EXPECT_EQ(server_->hits(kPrimary), 1);
    EXPECT_EQ(json::parse(read_file(cache_path()).toStdString()), json::parse(kFallbackDoc));
  }
}

// Many members are read in one pass and used; a document whose file form would pass the cache cap
// serves from memory and leaves the last readable file in place.
TEST_F(CurrencyManagerTest, WideReplyIsUsedAndOnlyAReadableCacheIsWritten) {
  // Planted so the end of the test can tell an untouched file from one that was overwritten or
  // removed.
  write_file(cache_path(), QByteArray::fromStdString(kFallbackDoc));
  std::string wide = "{\"USD\": {\"Alış\": \"32,10\", \"Satış\": \"32,40\"}";
  // A member takes at most 19 bytes here, as in ', "X99999": [99999]', so the reply stays under 2
  // MiB. Indented by four spaces, with the array spread over three lines, the same member takes
  // about 37 bytes, so the file form grows to well over 3 MiB.
  for (int i = 0; i < 100000; ++i) wide += ", \"X" + std::to_string(i) + "\": [" + std::to_string(i) + "]";
  wide += "}";
  ASSERT_LT(wide.size(), 2u << 20);
  // Sent as a type the server does not compress: its brotli at top quality can take longer than
  // the client's stall limit on a busy machine.
  server_->reply(kPrimary, 200, wide, "application/octet-stream");
  auto manager = make_manager();
  EXPECT_DOUBLE_EQ(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).value(), 32.10);
  // The 100,000 generated members plus USD.
  EXPECT_EQ(manager->rates_cache()->size(), 100001u);
  EXPECT_EQ(json::parse(read_file(cache_path()).toStdString()), json::parse(kFallbackDoc));
}

TEST_F(CurrencyManagerTest, UnreadableCacheFilesStartEmptyWithoutBlocking) {
  // mkfifo and symlink take a path as bytes in the file system's encoding, not a QString.
  const QByteArray native = QFile::encodeName(cache_path());
  const auto deep = QByteArray(100000, '[') + QByteArray(100000, ']');
  // The makers run later, inside the loop, and capture native and deep by reference, so both must
  // stay alive until the loop ends. Opening a FIFO to read normally waits for a writer and
  // /dev/zero has no end, so a plain open and read would hang on the last two.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"deep", [&] { write_file(cache_path(), "{\"USD\": " + deep + "}"); }},
      {"over the cap", [&] { write_file(cache_path(), "{\"USD\": \"" + QByteArray(3 << 20, '1') + "\"}"); }},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); }},
      {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // mkfifo and symlink fail when the name is already taken, so the previous pass's entry has to
    // go first.
    remove_cache();
    make();
    EXPECT_TRUE(make_manager()->rates_cache()->empty());
  }
}

// A failed fetch changes nothing that is held: memory, file and the missing fetch time all stay as
// they were. Each of the two calls asks both sources once, hence two hits per path.
TEST_F(CurrencyManagerTest, BothFailingKeepsTheDiskCopy) {
  write_file(cache_path(), QByteArray::fromStdString(kPrimaryDoc));
  server_->reply(kPrimary, 500, "oops");
  server_->reply(kFallback, 200, "{}");
  auto manager = make_manager();
  EXPECT_FALSE(manager->_fetch_all_rates());
  EXPECT_EQ(*manager->rates_cache(), json::parse(kPrimaryDoc));
  EXPECT_FALSE(manager->last_fetch_time().has_value());
  EXPECT_EQ(json::parse(read_file(cache_path()).toStdString()), json::parse(kPrimaryDoc));
  // An explicit refresh always tries again.
  EXPECT_FALSE(manager->_fetch_all_rates());
  EXPECT_EQ(server_->hits(kPrimary), 2);
  EXPECT_EQ(server_->hits(kFallback), 2);
}

// Prices sent as texts with an exponent are read as the numbers they state, from the feed and
// again from the disk copy at the next start; one past a double's range is no price at all.
TEST_F(CurrencyManagerTest, ExponentPricesReadTheSameFromTheFeedAndTheDiskCopy) {
  // GBP has no usable price, but USD and EUR do, so the reply as a whole is accepted and saved
  // with the GBP texts in it.
  server_->reply(kPrimary, 200,
                 R"({"USD": {"Alış": "3.2e1", "Satış": "3.2e1"}, "EUR": {"Alış": "1e3", "Satış": "1E3"},
                     "GBP": {"Alış": "1e400", "Satış": "1e400"}})");
  struct Case {
    const char* from;
    const char* to;
    std::optional<double> rate;
  };
  // EUR to USD divides the EUR buy price by the USD sell price: 1000 / 32 = 31.25. GBP has no rate
  // in either direction.
  const Case cases[] = {{"USD", "TRY", 32.0}, {"EUR", "TRY", 1000.0}, {"EUR", "USD", 1000.0 / 32.0},
                        {"GBP", "TRY", {}},   {"TRY", "GBP", {}}};
  // Runs the same table on both managers. A failed ASSERT_EQ leaves only this lambda, and it also
  // keeps an empty rate from being dereferenced.
  const auto check = [&](CurrencyManager& manager) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
      const auto rate = manager.get_exchange_rate(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
      ASSERT_EQ(rate.has_value(), c.rate.has_value());
      if (rate) {
        EXPECT_DOUBLE_EQ(*rate, *c.rate);
      }
    }
  };
  {
    auto fetched = make_manager();
    ASSERT_TRUE(fetched->_fetch_all_rates());
    check(*fetched);
  }
  // With both sources failing, the second manager can answer only from the file the first one
  // saved.
  server_->reply(kPrimary, 500, "");
  server_->reply(kFallback, 500, "");
  auto restarted = make_manager();
  EXPECT_FALSE(restarted->last_fetch_time().has_value());
  EXPECT_FALSE(restarted->_fetch_all_rates());
  check(*restarted);
}

// A reply without one usable price is not taken over the rates held: the next source is asked,
// and when none has a price, lookups keep answering from the last good rates.
TEST_F(CurrencyManagerTest, ReplyWithoutAUsablePriceKeepsTheRatesHeld) {
  // In turn: unreadable, zero and out-of-range prices; a negative and a null price beside a member
  // that is no item; bare values instead of items; and booleans, arrays and objects where a price
  // belongs. All four are valid JSON objects, so only the check for a usable price can refuse
  // them.
  const char* unusable[] = {
      R"({"USD": {"Alış": "abc", "Satış": "-"}, "EUR": {"Alış": 0, "Satış": "1e400"}})",
      R"({"USD": {"Alış": "-32", "Satış": null}, "Update_Date": "2026-01-31"})",
      R"({"USD": 32, "EUR": "35"})",
      R"({"USD": {"Alış": true, "Satış": true}, "EUR": {"Alış": [35.1], "Satış": {"v": 35.2}}})",
  };
  for (const char* body : unusable) {
    SCOPED_TRACE(body);
    remove_cache();
    server_ = std::make_unique<RatesServer>();
    qputenv("RIDODA_RATES_URL", QByteArray::fromStdString(server_->url(kPrimary)));
    qputenv("RIDODA_RATES_FALLBACK_URL", QByteArray::fromStdString(server_->url(kFallback)));
    clock_ = QDateTime(QDate(2026, 1, 31), QTime(10, 0, 0));
    server_->reply(kPrimary, 200, kPrimaryDoc);
    auto manager = make_manager();
    ASSERT_TRUE(manager->_fetch_all_rates());

    // Sixteen minutes is past the fifteen for which rates count as fresh. Without this step the
    // next fetch would return true from the cache and never see the unusable body.
    clock_ = clock_.addSecs(16 * 60);
    server_->reply(kPrimary, 200, body);
    server_->reply(kFallback, 200, body);
    EXPECT_FALSE(manager->_fetch_all_rates());
    EXPECT_EQ(server_->hits(kFallback), 1);
    EXPECT_EQ(*manager->rates_cache(), json::parse(kPrimaryDoc));
    EXPECT_EQ(json::parse(read_file(cache_path()).toStdString()), json::parse(kPrimaryDoc));
    // The rates held are now older than the fresh period, yet the lookup still answers from them
    // because nothing better arrived.
    EXPECT_DOUBLE_EQ(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).value(), 32.10);

    // The fallback's good prices are taken when the first source has none.
    server_->reply(kFallback, 200, kFallbackDoc);
    // The clock has not moved since the refused fetch. The sources are asked again because that
    // failure did not mark the old rates as fresh.
    EXPECT_TRUE(manager->_fetch_all_rates());
    EXPECT_EQ(*manager->rates_cache(), json::parse(kFallbackDoc));
  }
}

// Covers an address that refuses the connection and a text that is no address. Both must end in a
// plain false, not an exception.
TEST_F(CurrencyManagerTest, UnreachableSourcesFailQuietly) {
  qputenv("RIDODA_RATES_URL", "http://127.0.0.1:1/kurlar/kurlar.json");
  qputenv("RIDODA_RATES_FALLBACK_URL", "not a url");
  auto manager = make_manager();
  EXPECT_FALSE(manager->_fetch_all_rates());
  EXPECT_TRUE(manager->rates_cache()->empty());
}

TEST_F(CurrencyManagerTest, CacheIsFreshForFifteenMinutes) {
  server_->reply(kPrimary, 200, kPrimaryDoc);
  auto manager = make_manager();
  ASSERT_TRUE(manager->_fetch_all_rates());
  ASSERT_EQ(server_->hits(kPrimary), 1);

  // 899 seconds after the fetch at 10:00:00, the last whole second at which the rates are still
  // fresh.
  clock_ = QDateTime(QDate(2026, 1, 31), QTime(10, 14, 59));
  EXPECT_TRUE(manager->_fetch_all_rates());
  EXPECT_EQ(server_->hits(kPrimary), 1);

  // A clock set back reads as a negative age: still fresh.
  clock_ = QDateTime(QDate(2026, 1, 31), QTime(9, 0, 0));
  EXPECT_TRUE(manager->_fetch_all_rates());
  EXPECT_EQ(server_->hits(kPrimary), 1);

  // Exactly 900 seconds is already too old, so the limit itself lies outside the fresh period. The
  // new fetch also moves the fetch time forward.
  clock_ = QDateTime(QDate(2026, 1, 31), QTime(10, 15, 0));
  EXPECT_TRUE(manager->_fetch_all_rates());
  EXPECT_EQ(server_->hits(kPrimary), 2);
  EXPECT_EQ(manager->last_fetch_time(), clock_);
}

// The result of a fetch tells whether usable rates arrived, not whether they could be saved.
// Lookups work from memory, so a disk fault costs only the copy for the next start.
TEST_F(CurrencyManagerTest, FailedWriteStillCountsAsFetched) {
  QDir().mkpath(cache_path());  // a folder where the file should go: the write must fail
  server_->reply(kPrimary, 200, kPrimaryDoc);
  auto manager = make_manager();
  EXPECT_TRUE(manager->_fetch_all_rates());
  EXPECT_EQ(*manager->rates_cache(), json::parse(kPrimaryDoc));
  EXPECT_DOUBLE_EQ(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("TRY")).value(), 32.10);
}

// Saving renames a new file over the target: through a link to a FIFO it would replace the FIFO.
TEST_F(CurrencyManagerTest, CacheIsNeverSavedThroughALinkToASpecialFile) {
  // Lies beside the cache file, where remove_cache does not look, so the test deletes it at the
  // start, in case an earlier run stopped halfway, and again at the end.
  const QString fifo = cache_path() + QStringLiteral(".fifo");
  QFile::remove(fifo);
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(fifo).constData(), QFile::encodeName(cache_path()).constData()), 0);
  server_->reply(kPrimary, 200, kPrimaryDoc);
  auto manager = make_manager();
  EXPECT_TRUE(manager->_fetch_all_rates());
  struct stat info {};
  // stat reads the type without opening the FIFO, so the check cannot block. A save through the
  // link would have left a regular file here.
  ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  QFile::remove(cache_path());
  QFile::remove(fifo);
}

// After a failed fetch a lookup returns no rate without asking again for a while, so repeated
// lookups do not each wait on dead sources. The pause holds at 59 seconds.
TEST_F(CurrencyManagerTest, LookupsPauseAfterAFailedFetch) {
  server_->reply(kPrimary, 500, "");
  server_->reply(kFallback, 500, "");
  auto manager = make_manager();
  EXPECT_FALSE(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("EUR")).has_value());
  EXPECT_EQ(server_->hits(kPrimary), 1);

  clock_ = clock_.addSecs(59);
  EXPECT_FALSE(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("EUR")).has_value());
  EXPECT_EQ(server_->hits(kPrimary), 1);

  // The timer and an explicit refresh are not held back.
  EXPECT_FALSE(manager->_fetch_all_rates());
  EXPECT_EQ(server_->hits(kPrimary), 2);

  server_->reply(kPrimary, 200, kPrimaryDoc);
  // The explicit refresh above also failed, at 59 seconds. Adding 61 gives more than a minute
  // since that attempt too, so the pause is over whichever failure it counts from.
  clock_ = clock_.addSecs(61);
  const auto rate = manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("EUR"));
  EXPECT_EQ(server_->hits(kPrimary), 3);
  ASSERT_TRUE(rate.has_value());
  EXPECT_DOUBLE_EQ(*rate, 32.10 / 35.20);
}

// A rate goes through TRY: the buy price of the first currency divided by the sell price of the
// second, with TRY itself counting as 1. USD to EUR is 32.10 / 35.20, about 0.912, and EUR to USD
// is 34.80 / 32.40, about 1.074, so the two are not inverses. A zero price on one side is replaced
// by the other side's price.
TEST_F(CurrencyManagerTest, ExchangeRatesThroughLira) {
  server_->reply(kPrimary, 200,
                 R"({"USD": {"Alış": "32,10", "Satış": "32,40"}, "EUR": {"Alış": "34,80", "Satış": "35,20"},
                     "GBP": {"Alış": 0, "Satış": 40}, "CHF": {"Alış": 40, "Satış": 0},
                     "XAU": {"Alış": 0, "Satış": "abc"}, "BARE": 12, "EMPTY": {}})");
  auto manager = make_manager();
  struct Case {
    const char* from;
    const char* to;
    std::optional<double> rate;
  };
  const Case cases[] = {
      {"USD", "EUR", 32.10 / 35.20},
      {"EUR", "USD", 34.80 / 32.40},
      {"USD", "TRY", 32.10},
      {"TRY", "USD", 1.0 / 32.40},
      {"GBP", "TRY", 40.0},  // no buy price: the sell price stands in
      {"TRY", "CHF", 1.0 / 40.0},
      {"USD", "USD", 1.0},
      {"TRY", "TRY", 1.0},
      {"JPY", "USD", {}},  // missing from the feed
      {"USD", "JPY", {}},
      {"usd", "EUR", {}},  // codes compare exactly
      {"USD", "XAU", {}},  // both prices unreadable
      {"XAU", "USD", {}},
      {"USD", "BARE", {}},
      {"EMPTY", "USD", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const auto rate = manager->get_exchange_rate(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
    ASSERT_EQ(rate.has_value(), c.rate.has_value());
    if (rate) {
      EXPECT_DOUBLE_EQ(*rate, *c.rate);
    }
  }
  EXPECT_EQ(server_->hits(kPrimary), 1);  // one fetch, then the fresh cache
}

// An unknown rate must not pass for 1, which would silently treat amounts in two currencies as
// equal. get_exchange_rate gives an empty result and require_exchange_rate throws; 1 is returned
// only for equal codes.
TEST_F(CurrencyManagerTest, MissingRateIsNeverOne) {
  server_->reply(kPrimary, 500, "");
  server_->reply(kFallback, 500, "");
  auto manager = make_manager();
  // Equal codes need no rates and no network.
  EXPECT_EQ(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("USD")), 1.0);
  EXPECT_EQ(server_->hits(kPrimary), 0);
  EXPECT_FALSE(manager->get_exchange_rate(QStringLiteral("USD"), QStringLiteral("EUR")).has_value());
  try {
    manager->require_exchange_rate(QStringLiteral("GBP"), QStringLiteral("USD"));
    // Reached only when nothing was thrown. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "no error";
  } catch (const core::ValidationError& e) {
    EXPECT_STREQ(e.what(), "Kur bulunamadı: GBP -> USD");
  }
  EXPECT_DOUBLE_EQ(manager->require_exchange_rate(QStringLiteral("EUR"), QStringLiteral("EUR")), 1.0);
}

// A fetch must put a new document in place rather than edit the one readers hold. The reader
// counts wrong documents in an atomic, and the test thread checks the count once at the end.
TEST_F(CurrencyManagerTest, ReadersKeepAWholeDocumentWhileFetchesSwapIt) {
  server_->reply(kPrimary, 200, kPrimaryDoc);
  auto manager = make_manager();
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      // Keeping the returned pointer in doc holds on to one document for the whole copy, even if a
      // fetch swaps in another meanwhile.
      const auto doc = manager->rates_cache();
      const json copy = *doc;
      // An empty document is allowed because the reader may start before the first fetch finishes.
      // Anything else must equal one of the two scripted documents in full.
      if (!(copy.empty() || copy == json::parse(kPrimaryDoc) || copy == json::parse(kFallbackDoc))) ++torn;
    }
  });
  // Even passes serve the fallback document and odd ones the primary, so the content changes each
  // time. Moving the clock sixteen minutes makes the rates stale, without which the later passes
  // would return from the cache and swap nothing.
  for (int i = 0; i < 20; ++i) {
    server_->reply(kPrimary, 200, i % 2 ? kPrimaryDoc : kFallbackDoc);
    clock_ = clock_.addSecs(16 * 60);
    manager->_fetch_all_rates();
  }
  // Set before join, since the reader loops until it sees the flag and join would otherwise wait
  // forever.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST(CurrencyManagerFormat, Table) {
  CurrencyManager manager([] { return QDateTime::currentDateTime(); });
  struct Case {
    // A QVariant, so the table can hold an integer, a double, a Decimal, a text or nothing.
    QVariant amount;
    std::optional<QString> currency;
    bool symbol;
    const char* expected;
  };
  // A whole amount is written without decimals and any other with two, so 1234.0 gives "1,234" but
  // 1234.004 gives "1,234.00". The double 2.675 is stored slightly below that value and rounds to
  // 2.67, while the exact Decimal rounds to 2.68. A text or missing amount counts as 0, and a
  // missing or empty currency becomes EUR.
  const Case cases[] = {
      {1234.5, QStringLiteral("USD"), true, "1,234.50 USD"},
      {1234, QStringLiteral("TRY"), true, "1,234 TRY"},
      {1234.0, std::nullopt, true, "1,234 EUR"},
      {1234.004, QStringLiteral("USD"), true, "1,234.00 USD"},
      {-1500.25, QStringLiteral("EUR"), true, "-1,500.25 EUR"},
      {0.5, QStringLiteral("GBP"), false, "0.50"},
      {2.675, QStringLiteral("TRY"), true, "2.67 TRY"},
      {QVariant::fromValue(core::Decimal::from_string(QStringLiteral("2.675"))), QStringLiteral("TRY"), true,
       "2.68 TRY"},
      {QVariant::fromValue(core::Decimal::from_string(QStringLiteral("1234.0000"))), QStringLiteral("TRY"), true,
       "1,234 TRY"},
      {QStringLiteral("12"), QStringLiteral("TRY"), true, "0 TRY"},
      {QVariant(), QStringLiteral("TRY"), true, "0 TRY"},
      {5, QString(), true, "5 EUR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(manager.format_currency(c.amount, c.currency, c.symbol).toStdString(), c.expected);
  }
  // With the other arguments left out, the currency is EUR and its code is shown.
  EXPECT_EQ(manager.format_currency(1234.5).toStdString(), "1,234.50 EUR");
}

// Both conversions return the amount unchanged, with no rate applied: 12.5 stays 12.5 for USD and
// even for the made-up code XYZ.
TEST(CurrencyManagerConvert, IdentityConversions) {
  CurrencyManager manager([] { return QDateTime::currentDateTime(); });
  EXPECT_DOUBLE_EQ(manager._convert_to_base_currency(12.5, QStringLiteral("USD")), 12.5);
  EXPECT_DOUBLE_EQ(manager._convert_to_display_currency(12.5, QStringLiteral("XYZ")), 12.5);
}
