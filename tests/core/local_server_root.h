#pragma once

// Sign-ins to the local server from outside the program, as another client of the machine or
// someone with the server's socket could make them.

#include "core/database/db_connector.h"
#include "core/database/db_embedded.h"

#include "core/errors.h"

#include <functional>
#include <optional>

namespace localserver {

// The server's error for a TCP sign-in as `user`; nothing when it is let in.
inline std::optional<unsigned int> tcp_login_error(int port, const QString& user, const QString& password) {
  core::detail::ConnectOptions options;
  options.host = QStringLiteral("127.0.0.1");
  options.port = static_cast<unsigned int>(port);
  options.user = user;
  options.password = password;
  try {
    core::detail::DirectConnection connection(options);
    return std::nullopt;
  } catch (const core::DatabaseError& error) {
    return error.server_errno();
  }
}

// The root account given another password behind the program's back: the folder's server is
// started on the password it has, the account's hash replaced, and stopped again.

// `before_stop` runs on the started server, for files a test lays beside it.
inline void give_root_password(core::EmbeddedDBManager::Options options, const QString& current, const QString& password,
                               const std::function<void(core::EmbeddedDBManager&)>& before_stop = {}) {
  options.password = current;
  options.password_given = true;
  core::EmbeddedDBManager server(options);
  server.start();
  core::detail::ConnectOptions root;
  root.unix_socket = server.socket_path();
  root.user = QStringLiteral("root");
  root.password = current;
  core::detail::DirectConnection connection(root);
  connection.cursor()->execute(
      QStringLiteral("UPDATE mysql.global_priv SET priv = JSON_SET(priv, '$.authentication_string', %s) "
                     "WHERE User = 'root'"),
      {core::EmbeddedDBManager::native_password_hash(password)});
  connection.cursor()->execute(QStringLiteral("FLUSH PRIVILEGES"));
  connection.commit();
  if (before_stop) before_stop(server);
  server.stop();
}

}  // namespace localserver
