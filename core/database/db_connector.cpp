#include "core/database/db_connector.h"

#include "core/database/cell_page.h"
#include "core/database/db_cells.h"

#include "core/decimal.h"
#include "core/errors.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <QDate>
#include <QThread>
#include <QDateTime>
#include <QScopeGuard>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <cmath>
#include <cstring>
#include <limits>

namespace core::detail {
namespace {

void library_init() {
  static std::once_flag once;
  // mysql_init would do this lazily, but not safely from several threads at once.
  std::call_once(once, [] {
    mysql_library_init(0, nullptr, nullptr);
    // While TZ is unset the C library re-reads /etc/localtime for every local-time conversion,
    // which made each DATETIME cell cost microseconds. Naming the same file keeps its rule in
    // memory; the zone, and Qt's name for it, stay the same.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
  });
}

QByteArray escape(MYSQL* mysql, const QByteArray& raw) {
  QByteArray out;
  out.resize(raw.size() * 2 + 1);
  const unsigned long length =
      mysql_real_escape_string(mysql, out.data(), raw.constData(), static_cast<unsigned long>(raw.size()));
  out.resize(static_cast<qsizetype>(length));
  return out;
}

QByteArray quoted(MYSQL* mysql, const QByteArray& raw) {
  return QByteArrayLiteral("'") + escape(mysql, raw) + QByteArrayLiteral("'");
}

QByteArray literal(MYSQL* mysql, const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QByteArrayLiteral("NULL");
  const int type = value.typeId();
  if (type == qMetaTypeId<Decimal>()) return value.value<Decimal>().to_std_string().c_str();
  switch (type) {
    case QMetaType::Bool:
      return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
      return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return QByteArray::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      if (!std::isfinite(d)) throw DatabaseError(QStringLiteral("Sonlu olmayan sayi baglanamaz"));
      // The shortest text that reads back as the same double, so the server rounds it as typed.
      return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      if (bytes.isEmpty()) return QByteArrayLiteral("''");
      return QByteArrayLiteral("X'") + bytes.toHex() + QByteArrayLiteral("'");
    }
    case QMetaType::QDate:
      return quoted(mysql, value.toDate().toString(Qt::ISODate).toUtf8());
    case QMetaType::QTime:
      return quoted(mysql, value.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8());
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      const QString format = dt.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                   : QStringLiteral("yyyy-MM-dd HH:mm:ss");
      return quoted(mysql, dt.toString(format).toUtf8());
    }
    case QMetaType::QString:
      return quoted(mysql, value.toString().toUtf8());
    default:
      break;
  }
  if (value.canConvert<QString>()) return quoted(mysql, value.toString().toUtf8());
  throw DatabaseError(QStringLiteral("Baglanamayan deger turu: ") + QString::fromLatin1(value.typeName()));
}

std::atomic<quint64> g_write_generation{0};

void note_possible_write() { g_write_generation.fetch_add(1, std::memory_order_acq_rel); }

bool is_ascii_word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// SELECT and SHOW read, SET changes session variables and ROLLBACK drops what was never
// committed; anything else is counted as writing.
bool is_read_only(const QByteArray& statement) {
  qsizetype i = 0;
  while (i < statement.size() && (statement[i] == ' ' || statement[i] == '\n' || statement[i] == '\t' || statement[i] == '\r'))
    ++i;
  const auto starts = [&](const char* word, qsizetype length) {
    return statement.size() - i > length && qstrnicmp(statement.constData() + i, word, static_cast<uint>(length)) == 0 &&
           !is_ascii_word_char(statement[i + length]);
  };
  return starts("SELECT", 6) || starts("SHOW", 4) || starts("SET", 3) || starts("ROLLBACK", 8);
}

// Turns the connector's rows of one result into maps.
class RowBuilder {
 public:
  RowBuilder(const MYSQL_FIELD* fields, std::vector<unsigned int> filled, Row prototype)
      : fields_(fields), filled_(std::move(filled)), prototype_(std::move(prototype)) {
    unsigned int count = 0;
    for (const unsigned int i : filled_) count = std::max(count, i + 1);
    above_.resize(count);
    stamp_.resize(count);
    for (const unsigned int i : filled_) {
      stamp_[i] = fields_[i].type == MYSQL_TYPE_DATETIME || fields_[i].type == MYSQL_TYPE_TIMESTAMP;
      if (stamp_[i]) ++stamp_columns_;
    }
  }

  // A copy for a helper thread, with keys of its own: copying a row's tree counts a reference on
  // each key, and threads sharing one set of keys would pass those counts' cache lines between
  // them for every row.
  RowBuilder for_helper() const {
    RowBuilder copy(*this);
    Row keys;
    for (auto it = prototype_.cbegin(); it != prototype_.cend(); ++it)
      keys.insert(keys.cend(), QString(it.key().constData(), it.key().size()), QVariant());
    copy.prototype_ = std::move(keys);
    copy.above_.assign(above_.size(), Above());
    return copy;
  }

  std::size_t stamp_columns() const { return stamp_columns_; }

  // The values of the row's date-time cells, in the order build takes them.
  void convert_stamps(const char* const* cells, const unsigned long* lengths, std::vector<QVariant>& out) {
    for (const unsigned int i : filled_)
      if (stamp_[i]) out.push_back(value_of(i, cells[i], lengths[i]));
  }

  // With `stamps`, the row's date-time cells are those values (convert_stamps) instead.
  Row build(const char* const* cells, const unsigned long* lengths, const QVariant* stamps = nullptr) {
    Row map = prototype_;
    map.detach();
    auto cell = map.begin();
    for (const unsigned int i : filled_) {
      if (stamps != nullptr && stamp_[i]) {
        cell.value() = *stamps++;
      } else if (cells[i] != nullptr) {
        // A NULL cell keeps the prototype's null value.
        cell.value() = value_of(i, cells[i], lengths[i]);
      }
      ++cell;
    }
    return map;
  }

 private:
  // A cell with the same bytes as the one above it shares that cell's value (profile, account,
  // currency, a day's date): values are implicitly shared, so the row reads the same, without a
  // fresh conversion and allocation. The connector reuses its row buffer from one row to the
  // next, so the bytes above are kept here; long cells are not compared.
  static constexpr unsigned long kComparedLength = 256;
  struct Above {
    std::string bytes;
    bool kept = false;
    QVariant value;
  };

  const QVariant& value_of(unsigned int i, const char* data, unsigned long length) {
    static const QVariant null;
    if (data == nullptr) return null;
    Above& last = above_[i];
    if (last.kept && last.bytes.size() == length && std::memcmp(last.bytes.data(), data, length) == 0)
      return last.value;
    last.value = read_value(fields_[i], data, length, stamps_);
    last.kept = length <= kComparedLength;
    if (last.kept) last.bytes.assign(data, length);
    return last.value;
  }

  const MYSQL_FIELD* fields_;
  std::vector<unsigned int> filled_;
  Row prototype_;
  std::vector<Above> above_;
  std::vector<char> stamp_;  // per column: DATETIME or TIMESTAMP
  std::size_t stamp_columns_ = 0;
  LocalStamps stamps_;
};

// A long result is turned into maps on helper threads while this one keeps receiving it: for a
// large read, converting costs more than receiving. Received rows are copied into numbered
// batches; each helper converts whole batches with its own copy of the builder, and `finish`
// hands back the rows in the order they came. A local time is made under the C library's zone
// lock and Qt's, and helpers taking them at once spent more time waiting on those locks than
// converting: a batch's date-time cells are converted by one helper at a time.
class RowPipeline {
 public:
  // Rows converted in place before helpers are worth starting.
  static constexpr qsizetype kRowsBeforeHelpers = 2048;

  RowPipeline(RowBuilder& builder, unsigned int columns) : columns_(columns), stamper_(builder) {
    const unsigned int helpers = std::clamp(std::thread::hardware_concurrency() / 2, 1U, 2U);
    for (unsigned int i = 0; i < helpers; ++i)
      helpers_.emplace_back([this, own = builder.for_helper()] { convert(own); });
  }
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;
  ~RowPipeline() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    join();
  }

  void push(const char* const* cells, const unsigned long* lengths) {
    for (unsigned int i = 0; i < columns_; ++i) {
      filling_.lengths.push_back(lengths[i]);
      if (cells[i] == nullptr) {
        filling_.starts.push_back(-1);
      } else {
        filling_.starts.push_back(static_cast<qsizetype>(filling_.bytes.size()));
        filling_.bytes.append(cells[i], lengths[i]);
      }
    }
    if (++filling_.rows == kBatchRows) hand_over();
  }

  // The converted rows, in the order they came; rethrows what the conversion raised.
  Rows finish() {
    hand_over();
    {
      const std::lock_guard lock(mutex_);
      received_all_ = true;
    }
    join();
    if (failure_) std::rethrow_exception(failure_);
    Rows rows;
    for (Rows& part : converted_) rows.append(std::move(part));
    return rows;
  }

 private:
  static constexpr int kBatchRows = 1024;
  static constexpr std::size_t kSpareBatches = 4;
  struct Batch {
    std::size_t number = 0;
    std::string bytes;
    std::vector<qsizetype> starts;  // -1 for NULL
    std::vector<unsigned long> lengths;
    int rows = 0;
  };

  void join() {
    wake_.notify_all();
    for (std::thread& helper : helpers_)
      if (helper.joinable()) helper.join();
  }

  void hand_over() {
    if (filling_.rows == 0) return;
    {
      const std::lock_guard lock(mutex_);
      filling_.number = handed_++;
      waiting_.push_back(std::move(filling_));
      converted_.resize(handed_);
      filling_ = Batch();
      // A converted batch's buffers are filled again rather than allocated and grown anew.
      if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    wake_.notify_one();
  }

  void convert(RowBuilder builder) {
    std::vector<const char*> cells(columns_);
    std::vector<QVariant> stamps;
    for (;;) {
      Batch batch;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopped_ || received_all_ || !waiting_.empty(); });
        if (stopped_ || failure_ || (waiting_.empty() && received_all_)) return;
        batch = std::move(waiting_.front());
        waiting_.pop_front();
      }
      Rows rows;
      rows.reserve(batch.rows);
      const auto row_cells = [&](int row) {
        const std::size_t first = static_cast<std::size_t>(row) * columns_;
        for (unsigned int i = 0; i < columns_; ++i) {
          const qsizetype start = batch.starts[first + i];
          cells[i] = start < 0 ? nullptr : batch.bytes.data() + start;
        }
        return batch.lengths.data() + first;
      };
      try {
        const std::size_t stamp_columns = builder.stamp_columns();
        if (stamp_columns > 0) {
          // One helper at a time makes a batch's local times, so the zone locks are never contended.
          const std::lock_guard zone(stamp_mutex_);
          stamps.reserve(static_cast<std::size_t>(batch.rows) * stamp_columns);
          for (int row = 0; row < batch.rows; ++row) {
            const unsigned long* lengths = row_cells(row);
            stamper_.convert_stamps(cells.data(), lengths, stamps);
          }
        }
        for (int row = 0; row < batch.rows; ++row) {
          const unsigned long* lengths = row_cells(row);
          rows.append(builder.build(cells.data(), lengths,
                                    stamp_columns > 0 ? stamps.data() + static_cast<std::size_t>(row) * stamp_columns : nullptr));
        }
        stamps.clear();
      } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        return;
      }
      batch.bytes.clear();
      batch.starts.clear();
      batch.lengths.clear();
      batch.rows = 0;
      const std::lock_guard lock(mutex_);
      converted_[batch.number] = std::move(rows);
      if (spare_.size() < kSpareBatches) spare_.push_back(std::move(batch));
    }
  }

  const unsigned int columns_;
  std::mutex stamp_mutex_;
  RowBuilder& stamper_;  // the date-time cells' builder, under stamp_mutex_
  Batch filling_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Batch> waiting_;
  std::vector<Batch> spare_;
  std::size_t handed_ = 0;
  bool received_all_ = false;
  bool stopped_ = false;
  std::vector<Rows> converted_;  // by batch number
  std::exception_ptr failure_;
  std::vector<std::thread> helpers_;
};

}  // namespace

ConnectOptions ConnectOptions::from_map(const QVariantMap& options) {
  ConnectOptions o;
  o.host = options.value(QStringLiteral("host"), o.host).toString();
  o.port = options.value(QStringLiteral("port"), 0).toUInt();
  o.user = options.value(QStringLiteral("user")).toString();
  o.password = options.value(QStringLiteral("password")).toString();
  o.database = options.value(QStringLiteral("database")).toString();
  o.unix_socket = options.value(QStringLiteral("unix_socket")).toString();
  o.charset = options.value(QStringLiteral("charset"), o.charset).toString();
  o.auth_plugin = options.value(QStringLiteral("auth_plugin")).toString();
  o.local_infile = options.value(QStringLiteral("allow_local_infile"), false).toBool();
  return o;
}

DatabaseError error_from(MYSQL* mysql) {
  if (mysql == nullptr) return DatabaseError(QStringLiteral("Veritabani baglantisi yok"), CR_SERVER_GONE_ERROR);
  const unsigned int number = mysql_errno(mysql);
  return DatabaseError(QStringLiteral("%1 (%2): %3")
                           .arg(number)
                           .arg(QString::fromLatin1(mysql_sqlstate(mysql)),
                                QString::fromUtf8(mysql_error(mysql))),
                       number);
}

bool is_connection_error(unsigned int server_errno) {
  return server_errno == CR_SERVER_GONE_ERROR || server_errno == CR_SERVER_LOST ||
         server_errno == CR_CONNECTION_ERROR || server_errno == CR_CONN_HOST_ERROR ||
         server_errno == ER_CONNECTION_KILLED || server_errno == CR_COMMANDS_OUT_OF_SYNC ||
         server_errno == ER_SERVER_SHUTDOWN;
}

QByteArray bind_placeholders(MYSQL* mysql, const QString& sql, const Params& params) {
  qsizetype next = 0;
  int seen = 0;
  const QString out = scan_placeholders(sql, [&](QString& text) {
    ++seen;
    if (next < params.size()) text += QString::fromUtf8(literal(mysql, params.at(next)));
    ++next;
  });
  if (seen != params.size())
    throw DatabaseError(QStringLiteral("Parametre sayisi uyusmuyor: sorguda %1 yer tutucu, %2 parametre")
                            .arg(seen)
                            .arg(params.size()));
  return out.toUtf8();
}

// --- NativeConnection ---

NativeConnection::NativeConnection(ConnectOptions options) : options_(std::move(options)) {}

NativeConnection::~NativeConnection() { close(); }

void NativeConnection::open() {
  library_init();
  close();
  mysql_ = mysql_init(nullptr);
  if (mysql_ == nullptr) throw DatabaseError(QStringLiteral("Bellek yetersiz: baglanti kurulamadi"));
  const my_bool no = 0;
  const unsigned int timeout = static_cast<unsigned int>(options_.connect_timeout_seconds);
  const unsigned int infile = options_.local_infile ? 1 : 0;
  mysql_optionsv(mysql_, MYSQL_OPT_RECONNECT, &no);
  mysql_optionsv(mysql_, MYSQL_OPT_LOCAL_INFILE, &infile);
  mysql_optionsv(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  const QByteArray charset = options_.charset.toUtf8();
  if (!charset.isEmpty()) mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, charset.constData());
  const QByteArray plugin = options_.auth_plugin.toUtf8();
  if (!plugin.isEmpty()) mysql_optionsv(mysql_, MYSQL_DEFAULT_AUTH, plugin.constData());
  const QByteArray host = options_.host.toUtf8();
  const QByteArray user = options_.user.toUtf8();
  const QByteArray password = options_.password.toUtf8();
  const QByteArray database = options_.database.toUtf8();
  const QByteArray socket = options_.unix_socket.toUtf8();
  const bool via_socket = !socket.isEmpty();
  if (via_socket) {
    const unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
    mysql_optionsv(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
  }
  // Found rows: an UPDATE that changes nothing still counts the row it matched.
  if (!mysql_real_connect(mysql_, via_socket ? "localhost" : host.constData(), user.constData(),
                          password.constData(), database.isEmpty() ? nullptr : database.constData(),
                          options_.port, via_socket ? socket.constData() : nullptr, CLIENT_FOUND_ROWS)) {
    DatabaseError error = error_from(mysql_);
    mysql_close(mysql_);
    mysql_ = nullptr;
    throw error;
  }
  dead_ = false;
  if (mysql_autocommit(mysql_, 0) != 0) {
    DatabaseError error = error_from(mysql_);
    close();
    throw error;
  }
}

void NativeConnection::close() {
  if (mysql_ != nullptr) mysql_close(mysql_);
  mysql_ = nullptr;
}

void NativeConnection::note_error(unsigned int server_errno) {
  if (is_connection_error(server_errno)) dead_ = true;
}

void NativeConnection::query(const QByteArray& statement) {
  if (mysql_ == nullptr) throw error_from(nullptr);
  if (!is_read_only(statement)) note_possible_write();
  if (mysql_real_query(mysql_, statement.constData(), static_cast<unsigned long>(statement.size())) != 0) {
    DatabaseError error = error_from(mysql_);
    note_error(error.server_errno());
    throw error;
  }
  if (MYSQL_RES* result = mysql_store_result(mysql_)) mysql_free_result(result);
}

void NativeConnection::set_session_options() {
  const QByteArray charset = options_.charset.isEmpty() ? QByteArrayLiteral("utf8mb4") : options_.charset.toUtf8();
  // One round trip; plain variables rather than NAMES so every MySQL-protocol server takes it.
  query("SET autocommit=0, character_set_client=" + charset + ", character_set_connection=" + charset +
        ", character_set_results=" + charset);
}

void NativeConnection::reset_session() {
  if (mysql_ == nullptr) throw error_from(nullptr);
  if (mysql_reset_connection(mysql_) != 0) {
    const DatabaseError error = error_from(mysql_);
    note_error(error.server_errno());
    if (dead()) throw error;
    // A server without the reset command: at least nothing open survives.
    query(QByteArrayLiteral("ROLLBACK"));
  }
  set_session_options();
}

void NativeConnection::commit() {
  if (mysql_ == nullptr) throw error_from(nullptr);
  const int failed = mysql_commit(mysql_);
  note_possible_write();
  if (failed != 0) {
    DatabaseError error = error_from(mysql_);
    note_error(error.server_errno());
    throw error;
  }
}

void NativeConnection::rollback() {
  if (mysql_ == nullptr) throw error_from(nullptr);
  if (mysql_rollback(mysql_) != 0) {
    DatabaseError error = error_from(mysql_);
    note_error(error.server_errno());
    throw error;
  }
}

bool NativeConnection::ping() {
  if (mysql_ == nullptr || dead_) return false;
  if (mysql_ping(mysql_) != 0) {
    dead_ = true;
    return false;
  }
  return true;
}

bool NativeConnection::in_transaction() const {
  unsigned int status = 0;
  if (mysql_ == nullptr || mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
    return true;
  return (status & SERVER_STATUS_IN_TRANS) != 0;
}

// --- NativeCursor ---

void NativeCursor::execute(const QString& query, const Params& params) {
  if (closed_) throw DatabaseError(QStringLiteral("Imlec kapali"));
  MYSQL* mysql = connection_.handle();
  if (mysql == nullptr) throw error_from(nullptr);
  rows_.clear();
  position_ = 0;
  columns_.clear();
  rowcount_ = -1;
  const QByteArray statement = bind_placeholders(mysql, query, params);
  // A statement under a cancel watch names its connection while it runs. A kill sent for it that
  // came after it had ended is taken by an empty statement, so it never reaches the connection's
  // next user.
  QueryCancel* const watch = QueryCancel::current();
  if (watch) watch->_statement_started(mysql_thread_id(mysql));
  const auto unwatch = qScopeGuard([&] {
    if (!watch || !watch->_statement_ended()) return;
    try {
      connection_.query(QByteArrayLiteral("DO 0"));
    } catch (const DatabaseError&) {
    }
  });
  if (!is_read_only(statement)) note_possible_write();
  if (mysql_real_query(mysql, statement.constData(), static_cast<unsigned long>(statement.size())) != 0) {
    DatabaseError error = error_from(mysql);
    connection_.note_error(error.server_errno());
    throw error;
  }
  // Rows are taken as they arrive rather than after the whole result is buffered: the first ones
  // are turned into values here, the rest of a long result by helpers while it is still coming.
  MYSQL_RES* result = mysql_use_result(mysql);
  if (result == nullptr) {
    if (mysql_field_count(mysql) != 0) {
      DatabaseError error = error_from(mysql);
      connection_.note_error(error.server_errno());
      throw error;
    }
    rowcount_ = static_cast<qint64>(mysql_affected_rows(mysql));
    return;
  }
  const std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> owned(result, mysql_free_result);
  const unsigned int count = mysql_num_fields(result);
  MYSQL_FIELD* fields = mysql_fetch_fields(result);
  // A fetch that ended early (connection lost, statement killed) ends without a row, as the end
  // of the result does; only the connection's error tells them apart.
  const auto raise_fetch_failure = [&] {
    const unsigned int fetch_errno = mysql_errno(mysql);
    if (fetch_errno == 0) return;
    DatabaseError error = error_from(mysql);
    rows_.clear();
    connection_.note_error(fetch_errno);
    throw error;
  };
  QStringList keys;
  for (unsigned int i = 0; i < count; ++i) {
    columns_.append(QString::fromUtf8(fields[i].name, static_cast<qsizetype>(fields[i].name_length)));
    keys.append(dictionary_ ? columns_.last() : QString::number(i));
  }
  if (CellPage* cells = _take_cell_capture()) {
    cells->_start(fields, count);
    while (MYSQL_ROW row = mysql_fetch_row(result)) cells->_add_row(row, mysql_fetch_lengths(result));
    raise_fetch_failure();
    rowcount_ = cells->rows();
    return;
  }
  // Every row starts as a copy of one prototype holding the result's keys: copying a tree clones
  // its shape without comparing keys or rebalancing, and the cells are then filled in key order. A
  // repeated label keeps its last column, as plain inserts would.
  std::vector<unsigned int> order(count);
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(), [&](unsigned int a, unsigned int b) { return keys.at(a) < keys.at(b); });
  std::vector<unsigned int> filled;
  Row prototype;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + 1 < order.size() && keys.at(order[k + 1]) == keys.at(order[k])) continue;
    filled.push_back(order[k]);
    prototype.insert(prototype.cend(), keys.at(order[k]), QVariant());
  }
  RowBuilder builder(fields, std::move(filled), std::move(prototype));
  std::optional<RowPipeline> pipeline;
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    if (pipeline) {
      pipeline->push(row, lengths);
      continue;
    }
    rows_.append(builder.build(row, lengths));
    if (rows_.size() == RowPipeline::kRowsBeforeHelpers) pipeline.emplace(builder, count);
  }
  raise_fetch_failure();
  if (pipeline) rows_.append(pipeline->finish());
  rowcount_ = rows_.size();
}

std::optional<Row> NativeCursor::fetchone() {
  if (position_ >= rows_.size()) return std::nullopt;
  return rows_.at(position_++);
}

Rows NativeCursor::fetchall() {
  if (position_ == 0) {
    position_ = rows_.size();
    return std::exchange(rows_, Rows());
  }
  Rows rest = rows_.mid(position_);
  position_ = rows_.size();
  return rest;
}

// --- Pool ---

Pool::Pool(const ConnectOptions& options, int size) {
  slots_.resize(static_cast<std::size_t>(std::max(size, 1)));
  for (auto& slot : slots_) slot.connection = std::make_unique<NativeConnection>(options);
}

std::shared_ptr<Pool> Pool::create(const ConnectOptions& options, int size) {
  std::shared_ptr<Pool> pool(new Pool(options, size));
  for (auto& slot : pool->slots_) slot.connection->open();
  return pool;
}

std::unique_ptr<PooledConnection> Pool::take() {
  std::size_t index = 0;
  bool reuse = false;
  {
    const std::lock_guard lock(mutex_);
    for (; index < slots_.size(); ++index)
      if (!slots_[index].in_use) break;
    if (index == slots_.size())
      throw PoolExhaustedError(QStringLiteral("Veritabani baglanti havuzu tukendi (%1 baglantinin hepsi kullanimda)")
                                   .arg(slots_.size()));
    slots_[index].in_use = true;
    reuse = slots_[index].used;
    slots_[index].used = true;
  }
  auto handle = std::make_unique<PooledConnection>(shared_from_this(), index);
  NativeConnection& native = *slots_[index].connection;
  // A handed-back connection is reset before its next user, so whatever a caller left open
  // (a transaction, variables, temporary tables) never reaches anyone else. The reset doubles
  // as the liveness check; a dead connection is reconnected once.
  try {
    if (native.dead()) native.reconnect();
    else if (reuse) native.reset_session();
  } catch (const DatabaseError&) {
    if (!native.dead()) throw;
    native.reconnect();
  }
  return handle;
}

void Pool::give_back(std::size_t slot) {
  NativeConnection& native = *slots_[slot].connection;
  // Release what a caller left open (row locks) now rather than at the next take.
  if (!native.dead() && native.in_transaction()) {
    try {
      native.rollback();
    } catch (const DatabaseError&) {
    }
  }
  const std::lock_guard lock(mutex_);
  slots_[slot].in_use = false;
}

PooledConnection::PooledConnection(std::shared_ptr<Pool> pool, std::size_t slot)
    : pool_(std::move(pool)), slot_(slot) {}

PooledConnection::~PooledConnection() { pool_->give_back(slot_); }

NativeConnection& PooledConnection::native() { return *pool_->slots_[slot_].connection; }

std::unique_ptr<Cursor> PooledConnection::cursor(bool dictionary) {
  return std::make_unique<NativeCursor>(native(), dictionary);
}

std::optional<DatabaseError> NativeConnection::reconnect_with_retries(int attempts) {
  std::optional<DatabaseError> last;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) QThread::sleep(1);
    try {
      reconnect();
      return std::nullopt;
    } catch (const DatabaseError& error) {
      last = error;
    }
  }
  return last;
}

void PooledConnection::commit() { native().commit(); }
void PooledConnection::rollback() { native().rollback(); }
bool PooledConnection::is_connected() { return native().ping(); }

}  // namespace core::detail

namespace core {

quint64 database_write_generation() { return detail::g_write_generation.load(std::memory_order_acquire); }

}  // namespace core
