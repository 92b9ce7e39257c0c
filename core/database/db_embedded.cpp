/*
 * Runs a MariaDB server as a private child process bound to the loopback address, covering its
 * files, passwords, memory sizing, start and shutdown. Linux uses a bundled or system server
 * reached through a Unix socket, while the other layout copies a bundled runtime into place and
 * works over TCP. start() drives the sequence: check the binaries, take the folder lock, create or
 * adopt the data directory, spawn, wait until ready, then settle the root password. The later
 * steps rely on what earlier ones left in options_.password, socket_path_, running_plan_, process_
 * and lock_. stop() ends the child, drops the lock and may be called repeatedly.
 */
#include "core/database/db_embedded.h"

#include "config/database.h"
#include "core/database/db_connector.h"
#include "core/account/account_store.h"
#include "core/errors.h"
#include "core/database/runtime_platform.h"
#include "core/database/server_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <mysqld_error.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lc_db_embedded, "core.db_embedded")

namespace core {
namespace {

const char* const kLayoutMissing =
    "Gomulu MariaDB runtime dosyalari eksik. Derleme ciktisinin yaninda 'mariadb' klasoru bulunmali "
    "(bin/lib/share alt klasorleri ile birlikte).";

// Unix socket paths must fit sockaddr_un (108 bytes with its terminator on Linux).
constexpr int kMaxSocketPath = 100;

// Default for options_.tcp_probe. A completed connect shows only that something listens on the
// loopback port, not which program, so _wait_for_ready() adds its own check on Linux.
bool tcp_accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

bool unix_socket_accepts(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  sockaddr_un address{};
  // A path that fills sun_path exactly is rejected too, since the terminator needs a byte. An
  // empty path fails here as well.
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  address.sun_family = AF_UNIX;
  // The terminator is not copied; it comes from the zero-initialised address, which the length
  // check above leaves room for.
  std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// Uses the effective user, the one the server would run as. The fallback name fits because the
// callers ask only when the effective user id is 0.
QString current_user_name() {
  if (const passwd* entry = getpwuid(geteuid())) return QString::fromLocal8Bit(entry->pw_name);
  return QStringLiteral("root");
}

// Removing the old file first matters: the permissions given to open() apply only when a file is
// created, so an existing one would keep its wider mode. NewOnly makes the open fail if something
// reappears at the path in between.
bool write_private_file(const QString& path, const QByteArray& content) {
  QFile::remove(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  const bool ok = file.write(content) == content.size();
  file.close();
  return ok;
}

// Quoted option-file value: the password may hold blanks, '#' or quotes.
QByteArray option_value(const QString& value) {
  QByteArray out = "\"";
  for (const char c : value.toUtf8()) {
    // Backslash and quote are escaped so that neither ends the value early: a"b\c is written as
    // "a\"b\\c".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool process_alive(pid_t pid) {
  // Signal 0 delivers nothing and only tests for the process; EPERM means it exists under another
  // user. Zero and negative ids are turned away first because kill() reads them as process groups.
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
  // A zombie waiting for a parent that never reaps it counts as gone.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  // Without a readable stat entry the zombie test cannot be made, so the answer from kill()
  // stands.
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  // The command name sits in parentheses and may itself hold blanks or parentheses, so the search
  // runs from the end. In "12 (a) b) Z 1" the last ')' is followed by a blank and then the state
  // letter, two places on.
  const qsizetype close_paren = line.lastIndexOf(')');
  return close_paren < 0 || close_paren + 2 >= line.size() || line.at(close_paren + 2) != 'Z';
}

// Tells a wrong password from a server that is merely slow or gone; the password rotation retries
// only the latter kind of failure while the child lives.
bool is_sign_in_refused(unsigned int server_errno) {
  return server_errno == ER_ACCESS_DENIED_ERROR || server_errno == ER_ACCESS_DENIED_NO_PASSWORD_ERROR;
}

// toNativeSeparators() changes nothing when the program itself runs on Linux, so the explicit
// replace does the work there: C:/db/bin becomes C:\db\bin.
QString native(const QString& path, bool windows) {
  return windows ? QDir::toNativeSeparators(path).replace(u'/', u'\\') : path;
}

}  // namespace

EmbeddedDBManager::EmbeddedDBManager() : EmbeddedDBManager(Options{}) {}

// Fills every option the caller left unset, so the other methods can call the hooks without
// checking them. The order counts: linux_layout() is consulted only after the platform is known,
// and base_path may fall back to program_dir.
EmbeddedDBManager::EmbeddedDBManager(Options options) : options_(std::move(options)) {
  if (options_.platform.isEmpty()) options_.platform = detect_runtime_platform();
  if (!options_.runner) options_.runner = default_process_runner();
  if (!options_.probe) options_.probe = default_file_probe();
  if (!options_.tcp_probe) options_.tcp_probe = tcp_accepts;
  if (!options_.secure_root) options_.secure_root = [](EmbeddedDBManager& server) { server.secure_root_accounts(); };
  if (!options_.data_size) options_.data_size = table_data_bytes;
  if (!options_.physical_memory) options_.physical_memory = physical_memory_bytes;
  if (!options_.free_disk) options_.free_disk = free_disk_bytes;
  if (options_.user.isEmpty() || !options_.password_given) {
    const QVariantMap defaults = config::get_unified_db_config();
    if (options_.user.isEmpty()) options_.user = defaults.value(QStringLiteral("user")).toString();
    if (!options_.password_given) options_.password = defaults.value(QStringLiteral("password")).toString();
  }
  // True only when neither the caller nor the configuration chose a password. Then the password
  // file next to the server decides, and options_.password holds the built-in default until that
  // file is read or written.
  own_password_ = linux_layout() && !options_.password_given && !config::database_password_is_set();
  if (options_.program_dir.isEmpty()) options_.program_dir = _get_runtime_base_path();
  if (!options_.base_path.isEmpty())
    base_path = options_.base_path;
  else
    base_path = linux_layout() ? config::database_server_dir() : options_.program_dir;
  // Zero or a negative port means "not given" and falls back to the configured one.
  port = options_.port > 0 ? options_.port : config::database_port();
  mariadb_dir = base_path + QStringLiteral("/mariadb");
  _refresh_runtime_paths();
}

// Ends a child that is still running and gives up the folder lock; after an explicit stop()
// nothing is left to do.
EmbeddedDBManager::~EmbeddedDBManager() { stop(); }

QString EmbeddedDBManager::_get_runtime_base_path() {
  const QStringList args = QCoreApplication::arguments();
  const QString first = args.isEmpty() ? QString() : args.first().trimmed();
  if (!first.isEmpty()) {
    // canonicalFilePath() follows symbolic links and is empty for a path that does not exist. A
    // bare command name found through PATH therefore usually resolves to nothing here, and
    // /proc/self/exe answers instead.
    const QString resolved = QFileInfo(first).canonicalFilePath();
    if (!resolved.isEmpty()) return QFileInfo(resolved).absolutePath();
  }
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (!exe.isEmpty()) return QFileInfo(exe).absolutePath();
  return QCoreApplication::applicationDirPath();
}

// Returns the first existing name in bin_dir, or the first name when none exists, so the result is
// a usable path for messages and later probes but no proof of a file. bin_dir must be set
// beforehand.
QString EmbeddedDBManager::_pick_existing_path(const QStringList& names) const {
  for (const QString& name : names) {
    const QString path = bin_dir + u'/' + name;
    if (options_.probe->exists(path)) return path;
  }
  return bin_dir + u'/' + names.value(0);
}

// Derives every path from mariadb_dir. The binary names depend on which files exist at the moment
// of the call, so it has to run again after the runtime has been copied.
void EmbeddedDBManager::_refresh_runtime_paths() {
  data_dir = mariadb_dir + QStringLiteral("/data");
  share_dir = mariadb_dir + QStringLiteral("/share");
  plugin_dir = mariadb_dir + QStringLiteral("/lib/plugin");
  if (linux_layout()) {
    resolve_linux_binaries();
    QString socket = mariadb_dir + QStringLiteral("/mysqld.sock");
    // Measured in encoded bytes, not characters, because that is what the socket address holds: a
    // folder name with accented letters is longer in UTF-8 than it looks.
    if (QFile::encodeName(socket).size() >= kMaxSocketPath) {
      // A deep data folder: a short per-user folder, one socket per data directory.
      QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
      // The cap of 40 keeps the result short: 40 for the folder, 4 for "/db-", 16 digest digits
      // and 5 for ".sock" make 65, well below kMaxSocketPath.
      if (runtime.isEmpty() || runtime.size() > 40)
        runtime = QStringLiteral("/tmp/ridoda-%1").arg(geteuid());
      // Hashing the data directory gives the same name on each start, while servers on different
      // data directories get different sockets in the shared runtime folder.
      const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(data_dir), QCryptographicHash::Sha1).toHex();
      socket = runtime + QStringLiteral("/db-") + QString::fromLatin1(digest.left(16)) + QStringLiteral(".sock");
    }
    socket_path_ = socket;
    return;
  }
  bin_dir = mariadb_dir + QStringLiteral("/bin");
  mysqld_exe = _pick_existing_path({QStringLiteral("mariadbd.exe"), QStringLiteral("mysqld.exe")});
  install_db_exe = _pick_existing_path({QStringLiteral("mariadb-install-db.exe"), QStringLiteral("mysql_install_db.exe")});
}

void EmbeddedDBManager::resolve_linux_binaries() {
  // A "mariadb" folder beside the program wins over Debian's binaries.
  const QString bundled = options_.program_dir + QStringLiteral("/mariadb/bin");
  QStringList folders;
  // The bundled folder joins the search only if it holds a server binary; a folder with nothing
  // but the install tool is ignored.
  if (options_.probe->exists(bundled + QStringLiteral("/mariadbd")) || options_.probe->exists(bundled + QStringLiteral("/mysqld")))
    folders << bundled;
  folders << QStringLiteral("/usr/sbin") << QStringLiteral("/usr/bin");
  // The folder ranks above the name: /usr/sbin/mysqld is chosen before /usr/bin/mariadbd. When
  // nothing exists it still returns the first combination, which _ensure_runtime_layout() then
  // finds to be absent and reports.
  auto find = [&](const QStringList& names) -> QString {
    for (const QString& folder : folders)
      for (const QString& name : names)
        if (options_.probe->exists(folder + u'/' + name)) return folder + u'/' + name;
    return folders.first() + u'/' + names.first();
  };
  mysqld_exe = find({QStringLiteral("mariadbd"), QStringLiteral("mysqld")});
  // bin_dir follows the server binary only. The install tool is searched for separately, as it may
  // lie in another folder.
  bin_dir = QFileInfo(mysqld_exe).absolutePath();
  install_db_exe = find({QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")});
}

// Tests a non-Linux runtime by its key pieces: one of the two server binaries, the English message
// file and the plug-in folder. It serves both for the target folder and for copy sources.
bool EmbeddedDBManager::_runtime_layout_ready(const QString& base_dir) const {
  if (!options_.probe->exists(base_dir + QStringLiteral("/bin/mariadbd.exe")) &&
      !options_.probe->exists(base_dir + QStringLiteral("/bin/mysqld.exe")))
    return false;
  if (!options_.probe->exists(base_dir + QStringLiteral("/share/english/errmsg.sys"))) return false;
  return options_.probe->exists(base_dir + QStringLiteral("/lib/plugin"));
}

// Lists places that may hold a complete runtime, in order of preference and without repeats.
// Nothing is checked for existence here; the caller does that.
QStringList EmbeddedDBManager::_iter_bundle_candidates() const {
  QStringList raw;
  raw << base_path + QStringLiteral("/mariadb");
  raw << QCoreApplication::applicationDirPath() + QStringLiteral("/mariadb");
  raw << options_.program_dir + QStringLiteral("/mariadb");
  raw << QDir::currentPath() + QStringLiteral("/mariadb");
  QStringList out;
  QSet<QString> seen;
  for (const QString& entry : raw) {
    const QString canonical = QFileInfo(entry).canonicalFilePath();
    // A missing folder has no canonical path, so its cleaned absolute path stands in and keeps the
    // comparison for repeats meaningful.
    const QString resolved = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(entry).absoluteFilePath()) : canonical;
    // Compared in lower case, so spellings that differ only in case count as one folder; the first
    // spelling met is the one returned.
    const QString key = resolved.toLower();
    if (seen.contains(key)) continue;
    seen.insert(key);
    out << resolved;
  }
  return out;
}

// Copies only bin, lib and share over whatever mariadb_dir holds, so an existing data folder there
// is not touched. A failed file copy throws and leaves the files copied so far.
void EmbeddedDBManager::_copy_runtime_layout(const QString& source_dir) {
  if (!QDir().mkpath(mariadb_dir)) throw RidodaError(QStringLiteral("Klasor olusturulamadi: ") + mariadb_dir);
  for (const QString& part : {QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share")}) {
    const QString from = source_dir + u'/' + part;
    // A missing part is skipped silently; the caller's second layout check decides whether the
    // result is usable.
    if (!QFileInfo(from).isDir()) continue;
    QDir().mkpath(mariadb_dir + u'/' + part);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString target = mariadb_dir + u'/' + part + u'/' + QDir(from).relativeFilePath(file);
      if (it.fileInfo().isDir()) {
        QDir().mkpath(target);
        continue;
      }
      QDir().mkpath(QFileInfo(target).absolutePath());
      // QFile::copy() refuses to overwrite, so a file from an earlier copy has to go first.
      QFile::remove(target);
      if (!QFile::copy(file, target)) throw RidodaError(QStringLiteral("Kopyalanamadi: ") + file);
      QFile copied(target);
      // Carries over the source's modification time. Failing to do so is ignored, as the copied
      // content is already complete.
      if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(QFileInfo(file).lastModified(), QFileDevice::FileModificationTime);
    }
  }
}

// Guarantees usable binaries or throws. Linux only looks for them and copies nothing; the other
// layout fills mariadb_dir from the first complete candidate when it is not ready itself.
void EmbeddedDBManager::_ensure_runtime_layout() {
  if (linux_layout()) {
    resolve_linux_binaries();
    if (!options_.probe->exists(mysqld_exe) || !options_.probe->exists(install_db_exe))
      throw RidodaError(QString::fromUtf8(kLayoutMissing));
    return;
  }
  if (_runtime_layout_ready(mariadb_dir)) {
    _refresh_runtime_paths();
    return;
  }
  for (const QString& candidate : _iter_bundle_candidates()) {
    if (!options_.probe->exists(candidate) || !_runtime_layout_ready(candidate)) continue;
    qCInfo(lc_db_embedded).noquote() << QStringLiteral("Gomulu MariaDB dosyalari paket icinden kopyalaniyor: ") + candidate;
    _copy_runtime_layout(candidate);
    _refresh_runtime_paths();
    // Checked again after the copy, because the candidate being complete does not prove that
    // everything arrived.
    if (_runtime_layout_ready(mariadb_dir)) return;
  }
  throw RidodaError(QString::fromUtf8(kLayoutMissing));
}

// The folder of the "mysql" system schema marks an installed data directory; start() and
// initialize_db() both decide by it.
bool EmbeddedDBManager::is_initialized() { return options_.probe->exists(data_dir + QStringLiteral("/mysql")); }

// Passed to the server on Linux, then read back to recognise our own child and to find a server
// left by an earlier run.
QString EmbeddedDBManager::pid_file() const { return data_dir + QStringLiteral("/mariadbd.pid"); }

QString EmbeddedDBManager::tmp_dir() const { return mariadb_dir + QStringLiteral("/tmp"); }

qint64 EmbeddedDBManager::child_pid() const { return process_ ? process_->pid() : 0; }

bool EmbeddedDBManager::is_running() { return process_ && process_->is_running(); }

// Links are resolved and a slash is appended, the form in which MariaDB itself reports @@datadir.
QString EmbeddedDBManager::expected_datadir() const {
  QString canonical = QFileInfo(data_dir).canonicalFilePath();
  if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(data_dir).absoluteFilePath());
  return canonical + u'/';
}

// Builds the mysql_native_password form: '*' followed by the upper-case hex of SHA-1 applied
// twice, 41 characters in all. The second round takes the raw 20 bytes of the first, not their hex
// text.
QString EmbeddedDBManager::native_password_hash(const QString& password) {
  const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
  return u'*' + QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
}

// Only the Linux tool receives extra_file, the SQL that sets the root password; the other layout
// gets the data directory alone and has its password set after the first start.
QStringList EmbeddedDBManager::install_arguments(const QString& extra_file) const {
  const bool windows = !linux_layout();
  QStringList args;
  if (windows) {
    args << QStringLiteral("--datadir=") + native(data_dir, true);
    return args;
  }
  // --no-defaults first: Debian's own configuration points pid and socket at a system folder.
  args << QStringLiteral("--no-defaults") << QStringLiteral("--datadir=") + data_dir
       << QStringLiteral("--auth-root-authentication-method=normal") << QStringLiteral("--skip-test-db")
       << QStringLiteral("--extra-file=") + extra_file;
  // MariaDB refuses to run as root unless the user is named explicitly.
  if (geteuid() == 0) args << QStringLiteral("--user=") + current_user_name();
  args << options_.extra_install_arguments;
  return args;
}

// Creates the data directory once and returns at once if it exists. With own_password_ set it also
// leaves options_.password equal to the stored password, which the rest of start() then signs in
// with.
void EmbeddedDBManager::initialize_db() {
  _ensure_runtime_layout();
  if (is_initialized()) return;
  qCInfo(lc_db_embedded) << "MariaDB data klasoru olusturuluyor...";
  QDir().mkpath(data_dir);
  QString extra_file;
  if (own_password_) {
    // A password file left by an install cut short belongs to that data directory's first run.
    std::optional<QString> stored = read_server_password(password_file());
    // The password is stored before the install tool runs, so an interruption cannot leave a
    // server whose password was never written down. The next attempt reads the same file again.
    if (!stored) {
      stored = generate_server_password();
      write_private_file_atomically(password_file(), stored->toLatin1());
    }
    options_.password = *stored;
  }
  if (linux_layout()) {
    // Every root row (localhost, 127.0.0.1, ::1, the host name) gets the password: one left
    // open would let anyone on this machine in over TCP. The file holds only the hash.
    extra_file = mariadb_dir + QStringLiteral("/init-root.sql");
    // The hash consists of '*' and hex digits only, so it can be placed between the SQL quotes
    // without escaping.
    const QByteArray sql = QByteArrayLiteral(
                               "UPDATE mysql.global_priv SET priv = JSON_SET(priv, '$.plugin', "
                               "'mysql_native_password', '$.authentication_string', '") +
                           native_password_hash(options_.password).toLatin1() +
                           QByteArrayLiteral("') WHERE User = 'root';\n");
    if (!write_private_file(extra_file, sql))
      throw RidodaError(QStringLiteral("MariaDB initialize edilemedi: kurulum dosyasi yazilamadi"));
  }
  qCInfo(lc_db_embedded) << "Veritabani baslangic dosyalari hazirlaniyor (Bu biraz surebilir)...";
  const ProcessResult result =
      options_.runner->run(native(install_db_exe, !linux_layout()), install_arguments(extra_file), mariadb_dir, -1);
  // Removed before the result is judged, so a failed install does not leave it behind either.
  if (!extra_file.isEmpty()) QFile::remove(extra_file);
  if (!result.started) throw RidodaError(QStringLiteral("MariaDB kurulum araci calistirilamadi: ") + result.error_text);
  if (result.exit_code != 0) {
    const QString description = QStringLiteral("kurulum araci %1 cikis koduyla bitti").arg(result.exit_code);
    qCCritical(lc_db_embedded).noquote() << QStringLiteral("Veritabani kurulum hatasi: ") + description;
    throw RidodaError(QStringLiteral("MariaDB initialize edilemedi: ") + description);
  }
  qCInfo(lc_db_embedded) << "MariaDB kurulumu basariyla tamamlandi.";
}

// Builds the command line from the current paths, port and memory plan. A plan with a zero pool
// has not been sized by start() yet, so a new one is computed on the spot.
QStringList EmbeddedDBManager::server_arguments() const {
  QStringList args;
  if (linux_layout()) {
    // --no-defaults must come first; basedir, message and plug-in folders stay compiled-in.
    args << QStringLiteral("--no-defaults") << QStringLiteral("--datadir=") + data_dir
         << QStringLiteral("--port=") + QString::number(port) << QStringLiteral("--bind-address=127.0.0.1")
         << QStringLiteral("--socket=") + socket_path_ << QStringLiteral("--pid-file=") + pid_file()
         << QStringLiteral("--tmpdir=") + tmp_dir()
         // Statements may read or write files only in a folder of the server's own.
         << QStringLiteral("--secure-file-priv=") + secure_files_dir() << QStringLiteral("--local-infile=0");
    // Flushing at commit and the doublewrite buffer stay at the server's durable defaults.
    args << server_memory_arguments(running_plan_.buffer_pool_bytes > 0 ? running_plan_ : memory_plan());
    if (geteuid() == 0) args << QStringLiteral("--user=") + current_user_name();
  } else {
    args << QStringLiteral("--no-defaults") << QStringLiteral("--console")
         << QStringLiteral("--basedir=") + native(mariadb_dir, true)
         << QStringLiteral("--datadir=") + native(data_dir, true)
         << QStringLiteral("--lc-messages-dir=") + native(share_dir, true)
         << QStringLiteral("--plugin-dir=") + native(plugin_dir, true)
         << QStringLiteral("--port=") + QString::number(port) << QStringLiteral("--bind-address=127.0.0.1")
         << QStringLiteral("--enable-named-pipe");
  }
  // The caller's options come last because MariaDB lets a later option override an earlier one of
  // the same name.
  args << options_.extra_server_arguments;
  return args;
}

// Plans for the data already on disk plus what is about to arrive: 2 GiB stored and 1 GiB incoming
// are planned as 3 GiB. A negative incoming size counts as zero.
ServerMemoryPlan EmbeddedDBManager::memory_plan(qint64 incoming_bytes) const {
  return plan_server_memory(options_.data_size(data_dir) + std::max<qint64>(incoming_bytes, 0),
                            options_.physical_memory(), options_.free_disk(data_dir));
}

// Enlarges the buffer pool and redo log of the running Linux server without a restart and returns
// true if either changed. It never shrinks them, and it leaves alone a size the caller fixed on
// the command line. Connection and SQL errors pass to the caller.
bool EmbeddedDBManager::fit_memory_to_data(qint64 incoming_bytes) {
  if (!linux_layout() || !is_running()) return false;
  // The server takes '-' and '_' alike in option names.
  auto set_by_caller = [this](const QString& option) {
    for (const QString& arg : options_.extra_server_arguments)
      if (arg.section(u'=', 0, 0).replace(u'_', u'-') == option) return true;
    return false;
  };
  const ServerMemoryPlan wanted = memory_plan(incoming_bytes);
  const qint64 pool_now = running_plan_.buffer_pool_bytes;
  const qint64 log_now = running_plan_.log_file_bytes;
  // Small gains are not worth a resize. By default the pool must grow by an eighth, but at least
  // 32 MiB: a pool of 1024 MiB waits for a plan of 1152, one of 128 MiB for 160.
  const qint64 least_growth =
      options_.least_pool_growth > 0 ? options_.least_pool_growth : std::max(pool_now / 8, 32 * kMiB);
  const bool pool = wanted.buffer_pool_bytes >= pool_now + least_growth &&
                    !set_by_caller(QStringLiteral("--innodb-buffer-pool-size"));
  // The log must at least double, unless the plan has reached the largest size, which could
  // otherwise stay out of reach. From 100 MiB a plan of 150 is ignored and one of 200 is applied.
  const bool log = wanted.log_file_bytes > log_now &&
                   (wanted.log_file_bytes >= 2 * log_now || wanted.log_file_bytes == kLargestLogFile) &&
                   !set_by_caller(QStringLiteral("--innodb-log-file-size"));
  if (!pool && !log) return false;
  const std::unique_ptr<detail::DirectConnection> connection = socket_connection(options_.password);
  auto cursor = connection->cursor();
  if (pool) {
    cursor->execute(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = %1").arg(wanted.buffer_pool_bytes));
    // Recorded right after its own statement succeeds, so if the log change below fails, the next
    // call still compares against the pool size already requested.
    running_plan_.buffer_pool_bytes = wanted.buffer_pool_bytes;
  }
  if (log) {
    cursor->execute(QStringLiteral("SET GLOBAL innodb_log_file_size = %1").arg(wanted.log_file_bytes));
    running_plan_.log_file_bytes = wanted.log_file_bytes;
  }
  qCInfo(lc_db_embedded).noquote() << QStringLiteral("MariaDB bellegi buyutuldu: buffer pool %1 MB, redo log %2 MB")
                                          .arg(running_plan_.buffer_pool_bytes / kMiB)
                                          .arg(running_plan_.log_file_bytes / kMiB);
  return true;
}

// Ends a server that outlived the program which started it and still holds the data directory. It
// must run with the folder lock held, otherwise it could end the live server of another program
// copy.
void EmbeddedDBManager::stop_stale_server() {
  QFile file(pid_file());
  if (!file.open(QIODevice::ReadOnly)) return;
  // Text that is not a number becomes 0, which process_alive() reports as gone.
  const pid_t pid = static_cast<pid_t>(file.readAll().trimmed().toLongLong());
  file.close();
  if (!process_alive(pid)) return;
  // Only a server on our data directory counts as ours.
  QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!cmdline.open(QIODevice::ReadOnly)) return;
  // The arguments are separated by NUL bytes. Requiring the exact --datadir argument guards
  // against a process id that the system has since given to an unrelated program.
  const QList<QByteArray> args = cmdline.readAll().split('\0');
  if (!args.contains(QFile::encodeName(QStringLiteral("--datadir=") + data_dir))) return;
  qCWarning(lc_db_embedded).noquote()
      << QStringLiteral("Onceki calismadan kalan MariaDB sunucusu kapatiliyor (pid %1)").arg(pid);
  ::kill(pid, SIGTERM);
  // One timer covers both waits: up to 30 seconds for an orderly exit after SIGTERM, then until 35
  // seconds in total once SIGKILL has been sent.
  QElapsedTimer timer;
  timer.start();
  while (process_alive(pid) && timer.elapsed() < 30000) QThread::msleep(100);
  if (process_alive(pid)) ::kill(pid, SIGKILL);
  while (process_alive(pid) && timer.elapsed() < 35000) QThread::msleep(50);
}

// A pid file left by an earlier run holds another id, so comparing it with the child's id keeps
// the old file from passing for readiness. Only then is the socket tried.
bool EmbeddedDBManager::our_server_answers() {
  if (!process_ || !process_->is_running()) return false;
  QFile file(pid_file());
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (file.readAll().trimmed().toLongLong() != process_->pid()) return false;
  return unix_socket_accepts(socket_path_);
}

// Polls until the server accepts connections. False means either that the child exited or that the
// time ran out; only the second case is logged here.
bool EmbeddedDBManager::_wait_for_ready(int timeout_seconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < static_cast<qint64>(timeout_seconds) * 1000) {
    // A child that has exited can no longer become ready, so a failed start is reported at once
    // and not after the whole timeout.
    if (process_ && !process_->is_running()) return false;
    // The port alone could belong to another program; on Linux the server only counts as ready
    // once our child wrote its pid into our data directory and answers on our own socket.
    if (options_.tcp_probe(port) && (!linux_layout() || our_server_answers())) return true;
    QThread::msleep(linux_layout() ? 100 : 500);
  }
  qCCritical(lc_db_embedded) << "MariaDB baslatilamadi (Timeout). Port dinlenmiyor.";
  return false;
}

// Returns the server's error output from error_offset_ onward, or a fixed text when there is no
// readable file, so the failure message always has something to show.
QString EmbeddedDBManager::read_error_output() const {
  if (error_file_.isEmpty()) return QStringLiteral("No output");
  QFile file(error_file_);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("No output");
  file.seek(error_offset_);
  return QString::fromUtf8(file.readAll()).trimmed();
}

// The order matters. The lock precedes everything that touches the data directory, the password is
// known before the first sign-in, and the memory plan exists before the command line is built. A
// failure after the spawn goes through stop(), so neither child nor lock remains.
void EmbeddedDBManager::start() {
  _ensure_runtime_layout();
  if (linux_layout()) {
    prepare_private_folders();
    // A lock kept from an earlier start() is reused, since trying to lock the same file again
    // would be refused.
    if (!lock_) {
      // One program per server folder; a lock left by a killed run is taken over.
      const QString lock_path = mariadb_dir + QStringLiteral("/server.lock");
      auto lock = std::make_unique<QLockFile>(lock_path);
      // Zero turns off expiry by age, so a server that has run for days keeps its lock. QLockFile
      // still takes over a lock whose recorded process no longer exists.
      lock->setStaleLockTime(0);
      if (!lock->tryLock(0))
        throw RidodaError(QStringLiteral("Yerel veritabani sunucusu baska bir program kopyasi tarafindan kullaniliyor: ") +
                          mariadb_dir);
      QFile::setPermissions(lock_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      lock_ = std::move(lock);
    }
    stop_stale_server();
  }
  // Must be read before initialize_db(), which makes is_initialized() true; the password steps
  // below depend on the earlier answer.
  const bool fresh = !is_initialized();
  if (fresh) initialize_db();
  // A fresh install has already put the stored password into options_.password, so only an
  // existing data directory needs it read.
  if (own_password_ && !fresh) adopt_stored_password();
  // Also what an older version or the install tool left readable by others.
  if (linux_layout()) make_tree_private(mariadb_dir);
  if (linux_layout()) {
    // Fixed before the spawn, so that server_arguments() and later calls of fit_memory_to_data()
    // start from the same sizes.
    running_plan_ = memory_plan();
    qCInfo(lc_db_embedded).noquote() << QStringLiteral("MariaDB buffer pool %1 MB, redo log %2 MB")
                                            .arg(running_plan_.buffer_pool_bytes / kMiB)
                                            .arg(running_plan_.log_file_bytes / kMiB);
  }
  qCInfo(lc_db_embedded).noquote() << QStringLiteral("MariaDB sunucusu baslatiliyor (Port: %1)...").arg(port);
  SpawnOptions spawn;
  spawn.working_directory = mariadb_dir;
  error_file_ = mariadb_dir + QStringLiteral("/server.err");
  {
    // Only this run's output is kept: it is what a failed start reports.
    QFile truncate(error_file_);
    if (truncate.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      truncate.close();
  }
  error_offset_ = 0;
  spawn.standard_error_file = error_file_;
  // The server sets its own file mode mask from these: tables and logs owner-only.
  if (linux_layout()) spawn.environment << QStringLiteral("UMASK=0600") << QStringLiteral("UMASK_DIR=0700");
  try {
    process_ = options_.runner->spawn(native(mysqld_exe, !linux_layout()), server_arguments(), spawn);
  } catch (...) {
    // No child exists at this point, so giving up the lock is all that is needed before another
    // attempt.
    lock_.reset();
    throw;
  }
  if (!_wait_for_ready(options_.ready_timeout_seconds)) {
    // Stopping first also ends the output, so reading it never waits.
    const bool had_child = process_ != nullptr;
    if (process_) {
      process_->kill();
      process_->wait_for_finished(5000);
    }
    const QString output = had_child ? read_error_output() : QStringLiteral("No output");
    qCCritical(lc_db_embedded).noquote() << QStringLiteral("MARIADB BASLATMA HATASI:\n") + output;
    stop();
    throw DatabaseError(QStringLiteral("MariaDB baslatilamadi. Detay:\n") + output);
  }
  // The server makes its socket open to all; only its folder kept it private so far.
  if (linux_layout()) QFile::setPermissions(socket_path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  qCInfo(lc_db_embedded) << "MariaDB basariyla ayaga kalkti ve baglantilari kabul ediyor.";
  // A fresh install has written its password file, so a missing one means a data directory that
  // still takes the built-in password.
  if (own_password_ && !QFileInfo::exists(password_file())) {
    try {
      replace_builtin_password();
    } catch (...) {
      stop();
      throw;
    }
  }
  // This layout's install tool was given no password, so the root accounts receive theirs now,
  // over the first connection. If that fails, the server is not left running.
  if (fresh && !linux_layout() && options_.secure_root) {
    try {
      options_.secure_root(*this);
    } catch (...) {
      stop();
      throw;
    }
  }
}

void EmbeddedDBManager::prepare_private_folders() {
  // Its own temporary folder: a shared /tmp is cleaned by others while the server uses it.
  for (const QString& folder : {mariadb_dir, data_dir, tmp_dir(), secure_files_dir()}) {
    if (folder == data_dir && !QFileInfo::exists(folder)) continue;  // the install makes it
    if (!make_private_folder(folder))
      throw RidodaError(QStringLiteral("Yerel veritabani klasoru hazirlanamadi: ") + folder);
  }
  // The install step removes it at once; one left by an install cut short goes now.
  QFile::remove(mariadb_dir + QStringLiteral("/init-root.sql"));
  const QString socket_dir = QFileInfo(socket_path_).absolutePath();
  // A socket inside mariadb_dir is already covered by the folder check above.
  if (socket_dir == mariadb_dir) return;
  // A folder under a shared /tmp that someone else made first could hand them our socket.
  ::mkdir(QFile::encodeName(socket_dir).constData(), 0700);
  // The result of mkdir() is not looked at because it also fails for a folder that already exists.
  // What counts is who owns the folder and who may enter it, and that is checked here for both
  // cases.
  if (!is_private_folder(socket_dir))
    throw RidodaError(QStringLiteral("Yerel veritabani soket klasoru guvenli degil (sahibi baska ya da herkese acik): ") +
                      socket_dir);
}

// Without a stored password options_.password keeps the built-in one, which
// replace_builtin_password() needs for its first sign-in.
void EmbeddedDBManager::adopt_stored_password() {
  if (const std::optional<QString> stored = read_server_password(password_file())) options_.password = *stored;
}

std::unique_ptr<detail::DirectConnection> EmbeddedDBManager::socket_connection(const QString& password) const {
  // Our own child, reached through our own socket: nothing said here can reach another server.
  detail::ConnectOptions connect;
  connect.unix_socket = socket_path_;
  connect.user = options_.user;
  connect.password = password;
  // Limits a single attempt; replace_builtin_password() repeats attempts up to its own, separate
  // bound.
  connect.connect_timeout_seconds = 5;
  return std::make_unique<detail::DirectConnection>(connect);
}

void EmbeddedDBManager::replace_builtin_password() {
  // A data directory made before installations had passwords of their own still takes the
  // built-in one. The new password is kept in a pending file before the server learns it, so a
  // rotation cut short never leaves a password nobody knows.
  const QString pending_file = password_file() + QStringLiteral(".new");
  // A pending password from an interrupted rotation is used again, never replaced, because the
  // server may already have accepted it.
  std::optional<QString> pending = read_server_password(pending_file);
  // A server that has only just come up on a busy machine may not answer a sign-in in time: it is
  // asked again until the bound. One that refuses the password is not.
  QElapsedTimer timer;
  timer.start();
  const qint64 bound_ms = static_cast<qint64>(options_.password_timeout_seconds) * 1000;
  for (;;) {
    try {
      // pending is passed by reference, so a password generated in one attempt is the same one
      // used in the next.
      replace_builtin_password_once(pending, pending_file);
      break;
    } catch (const DatabaseError& error) {
      const bool refused = is_sign_in_refused(error.server_errno());
      const bool server_gone = !process_ || !process_->is_running();
      // The bound is tested only after a failed attempt, so the last attempt may run past it by
      // its own connect time.
      if (!refused && !server_gone && timer.elapsed() < bound_ms) {
        QThread::msleep(200);
        continue;
      }
      // The server keeps the password it has; the adapter signs in with that one.
      const QString reason =
          refused       ? QStringLiteral("sunucu parolayi kabul etmedi")
          : server_gone ? QStringLiteral("sunucu kapandi")
                        : QStringLiteral("sunucu %1 saniyede yanit vermedi").arg(timer.elapsed() / 1000);
      // Giving up is not an error for start(): options_.password is unchanged and a pending file
      // that was written stays, so the next start resumes from there.
      qCWarning(lc_db_embedded).noquote()
          << QStringLiteral("Yerel veritabani sunucusunun yerlesik parolasi degistirilemedi (%1): %2. "
                            "Bir sonraki baslatmada yeniden denenecek.")
                 .arg(reason, QString::fromUtf8(error.what()));
      return;
    }
  }
  // The rename completes the rotation. If it fails, the server already uses the new password and
  // the pending file still holds it, so a later start can sign in with that file.
  if (::rename(QFile::encodeName(pending_file).constData(), QFile::encodeName(password_file()).constData()) != 0)
    throw RidodaError(QStringLiteral("Yerel veritabani parola dosyasi yazilamadi: ") + password_file());
  options_.password = *pending;
  qCInfo(lc_db_embedded) << "Yerel veritabani sunucusunun yerlesik parolasi bu kuruluma ozel rastgele bir parolayla "
                            "degistirildi.";
}

// Makes one attempt and throws DatabaseError if it does not succeed. On return the server accepts
// *pending, whether it was set now or by an earlier interrupted run.
void EmbeddedDBManager::replace_builtin_password_once(std::optional<QString>& pending, const QString& pending_file) {
  std::unique_ptr<detail::DirectConnection> connection;
  try {
    connection = socket_connection(options_.password);
  } catch (const DatabaseError& error) {
    // Refused: a rotation cut short may already have taught the server the pending one.
    if (!pending || !is_sign_in_refused(error.server_errno())) throw;
    // The connection is dropped at once; signing in is the whole test. If this password is refused
    // as well, the exception goes to the retry loop.
    socket_connection(*pending);
    return;
  }
  if (!pending) {
    // The file is written before the server is told, so the new password can be recovered whatever
    // happens between the two steps.
    pending = generate_server_password();
    write_private_file_atomically(pending_file, pending->toLatin1());
  }
  set_root_password(*connection, *pending);
}

// Signs in over TCP without a password, which a fresh install outside Linux still accepts, and
// gives every root row the configured one.
void EmbeddedDBManager::secure_root_accounts() {
  detail::ConnectOptions connect;
  connect.host = QStringLiteral("127.0.0.1");
  connect.port = static_cast<unsigned int>(port);
  connect.user = options_.user;
  detail::DirectConnection connection(connect);
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("SELECT @@datadir AS d"));
  cursor.reset();
  set_root_password(connection, options_.password);
}

// Shared by the rotation and the first-run step. The caller supplies an open connection, which
// stays signed in although the password changes beneath it.
void EmbeddedDBManager::set_root_password(detail::DirectConnection& connection, const QString& password) {
  // Every root row, also those of a host name the server skips (ALTER USER would miss them).
  auto cursor = connection.cursor();
  cursor->execute(QStringLiteral("UPDATE mysql.global_priv SET priv = JSON_SET(priv, '$.plugin', "
                                 "'mysql_native_password', '$.authentication_string', %s) WHERE User = 'root'"),
                  {native_password_hash(password)});
  // Direct edits of the grant table take effect only once the server reloads it.
  cursor->execute(QStringLiteral("FLUSH PRIVILEGES"));
  connection.commit();
}

// Looks for the Windows admin program under both of its names; an empty result makes stop() end
// the child without a graceful request.
QString EmbeddedDBManager::admin_tool() const {
  for (const QString& name : {QStringLiteral("mysqladmin.exe"), QStringLiteral("mariadb-admin.exe")}) {
    const QString path = bin_dir + u'/' + name;
    if (options_.probe->exists(path)) return path;
  }
  return QString();
}

// Needs process_ to be set, which stop() checks. True means the server took the command, not that
// it has ended; waiting is left to stop().
bool EmbeddedDBManager::shutdown_over_socket() {
  if (!process_->is_running()) return false;
  try {
    socket_connection(options_.password)->cursor()->execute(QStringLiteral("SHUTDOWN"));
    return true;
  } catch (const std::exception& error) {
    qCWarning(lc_db_embedded).noquote() << QStringLiteral("MariaDB graceful shutdown basarisiz, zorla kapatilacak: ") +
                                               QString::fromUtf8(error.what());
    return false;
  }
}

// Asks for an orderly shutdown through the admin program. Every failure, exceptions included,
// becomes false, after which stop() ends the child itself.
bool EmbeddedDBManager::shutdown_with_admin_tool() {
  try {
    const QString admin = admin_tool();
    if (admin.isEmpty() || !process_->is_running()) return false;
    // The password goes through an owner-only option file, never the command line.
    const QString option_file = mariadb_dir + QStringLiteral("/admin.cnf");
    const QByteArray content = "[client]\nuser=" + option_value(options_.user) + "\npassword=" +
                               option_value(options_.password) + "\n";
    // The client programs accept --defaults-file only as their first option.
    const QStringList args{QStringLiteral("--defaults-file=") + native(option_file, true),
                           QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=") + QString::number(port),
                           QStringLiteral("shutdown")};
    if (!write_private_file(option_file, content)) {
      qCWarning(lc_db_embedded) << "MariaDB graceful shutdown basarisiz, zorla kapatilacak: secenek dosyasi yazilamadi";
      return false;
    }
    const ProcessResult result = options_.runner->run(native(admin, true), args, mariadb_dir, 10000);
    // Deleted before the result is examined, so the password does not stay on disk after a failed
    // or timed-out run.
    QFile::remove(option_file);
    if (!result.started || result.timed_out) {
      qCWarning(lc_db_embedded).noquote()
          << QStringLiteral("MariaDB graceful shutdown basarisiz, zorla kapatilacak: ") +
                 (result.timed_out ? QStringLiteral("10 saniyelik sure doldu") : result.error_text);
      return false;
    }
    return result.exit_code == 0;
  } catch (...) {
    return false;
  }
}

// Escalates in steps: up to 30 seconds after an accepted shutdown, 5 after terminate() and 2 after
// kill(), so the waits add up to at most 37 seconds. Steps that are no longer needed are skipped.
void EmbeddedDBManager::stop() {
  if (!process_) {
    // The lock can be held without a child, when start() took it and then failed before the spawn.
    lock_.reset();
    return;
  }
  qCInfo(lc_db_embedded) << "MariaDB sunucusu durduruluyor...";
  bool graceful = false;
  if (linux_layout()) {
    graceful = shutdown_over_socket();
  } else {
    graceful = shutdown_with_admin_tool();
  }
  // Exceptions here are swallowed so that process_ and lock_ are still reset below, and so that
  // start() can rethrow its own error after calling stop().
  try {
    // A server that took the shutdown command gets time to flush its files.
    if (graceful) process_->wait_for_finished(30000);
    if (process_->is_running()) {
      process_->terminate();
      if (!process_->wait_for_finished(5000)) {
        process_->kill();
        process_->wait_for_finished(2000);
      }
    }
  } catch (...) {
  }
  process_.reset();
  // Released after the child has been dealt with, so that another program copy does not enter the
  // folder while this server is still being shut down.
  lock_.reset();
  qCInfo(lc_db_embedded) << "MariaDB tamamen durduruldu.";
}

}  // namespace core
