#pragma once

// The local server's folder is private to its owner: folders 0700, files 0600, and the superuser
// password of an installation (when the environment sets none) random and kept in an owner-only
// file there, never on a command line nor in a log.

#include <QString>

#include <optional>

namespace core {

// 192 random bits from OpenSSL as 48 lower-case hex characters (written with
// write_private_file_atomically of core/account/account_store.h).
QString generate_server_password();

// The password kept in `path`; nothing when the file is missing, not a plain file of ours, empty,
// too long or not printable. A file others may read is made owner-only first.
std::optional<QString> read_server_password(const QString& path);

// Creates `path` (with its parents) and makes it 0700. False when it is not a folder of ours.
bool make_private_folder(const QString& path);

// A folder (not a link) owned by this user that nobody else may enter.
bool is_private_folder(const QString& path);

// Every folder under `root` (itself included) 0700, every other entry 0600; links are left alone.
void make_tree_private(const QString& root);

}  // namespace core
