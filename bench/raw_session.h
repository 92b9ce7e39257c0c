/*
 * Sends SQL text over a single blocking connection that is opened in the constructor and closed in
 * the destructor; failed connects and queries throw `std::runtime_error`. `run` counts a result's
 * rows and drops them, while `column` keeps the first field of each. Both store the whole result
 * on the client and free it before returning, which leaves the connection ready for the next
 * statement. A session serves one thread at a time, so parallel work needs one session per thread.
 */
#pragma once

#include "support/test_database.h"

#include <QByteArray>
#include <QString>
#include <mysql.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace benchshop {

// One plain Connector/C session: statements go out as prepared text, results are read and freed.
class RawSession {
 public:
  RawSession(const testsupport::TestServer& server, const QString& database) {
    mysql_ = mysql_init(nullptr);
    if (!mysql_ || !mysql_real_connect(mysql_, server.host.toUtf8().constData(), server.user.toUtf8().constData(),
                                       server.password.toUtf8().constData(),
                                       database.isEmpty() ? nullptr : database.toUtf8().constData(),
                                       static_cast<unsigned int>(server.port), nullptr, 0)) {
      throw std::runtime_error(std::string("raw connect: ") + (mysql_ ? mysql_error(mysql_) : "init"));
    }
    mysql_set_character_set(mysql_, "utf8mb4");
  }
  ~RawSession() { mysql_close(mysql_); }
  // A copy would close the same handle a second time.
  RawSession(const RawSession&) = delete;
  RawSession& operator=(const RawSession&) = delete;

  // The rows of its result, each fetched and dropped (0 for a statement without one).
  qsizetype run(const QByteArray& sql) {
    if (mysql_real_query(mysql_, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
      throw std::runtime_error(std::string("raw query: ") + mysql_error(mysql_) + " | " + sql.left(200).toStdString());
    }
    qsizetype rows = 0;
    // A field count of zero means the statement produces no result set, as with an INSERT.
    if (mysql_field_count(mysql_) > 0) {
      if (MYSQL_RES* res = mysql_store_result(mysql_)) {
        while (mysql_fetch_row(res)) ++rows;
        mysql_free_result(res);
      }
    }
    return rows;
  }

  // The first column of each row, copied so that it outlives the result; SQL NULL becomes a null
  // QByteArray.
  std::vector<QByteArray> column(const QByteArray& sql) {
    run_no_store(sql);
    std::vector<QByteArray> out;
    MYSQL_RES* res = mysql_store_result(mysql_);
    if (!res) return out;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      // The lengths belong to the row just fetched and keep values with embedded zero bytes whole.
      unsigned long* lengths = mysql_fetch_lengths(res);
      out.emplace_back(row[0] ? QByteArray(row[0], static_cast<qsizetype>(lengths[0])) : QByteArray());
    }
    mysql_free_result(res);
    return out;
  }

 private:
  // Leaves the result pending: the caller must store it before sending another statement, or the
  // client library reports commands out of sync.
  void run_no_store(const QByteArray& sql) {
    if (mysql_real_query(mysql_, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
      throw std::runtime_error(std::string("raw query: ") + mysql_error(mysql_));
    }
  }
  MYSQL* mysql_ = nullptr;
};

}  // namespace benchshop
