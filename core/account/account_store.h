#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace core {

// Keeps one small secret document (the cloud account record) encrypted at rest in a folder.
//
// The content is sealed with AES-256-GCM under a random key that lives in a separate file beside
// it; both files are created with mode 0600 and every write goes through a temporary file and a
// rename, so a reader on another thread sees the old content or the new one, never a mixture.
// This keeps the tokens away from other users of the computer and out of casual reading (a copied
// or shared record file, a grep over the data folder). It does not protect against the same user
// or root, who can read the key as well: Linux offers no per-user secret store without a desktop
// session.
class AccountStore {
 public:
  explicit AccountStore(QString folder);

  // nullopt when nothing is stored, or when the stored content cannot be opened (lost key,
  // damaged file); the latter is logged without any content.
  std::optional<QByteArray> read() const;
  // Raises core::RidodaError naming what failed; the previous content then stays.
  void write(const QByteArray& content) const;
  // Raises core::RidodaError when an existing record cannot be removed.
  void remove() const;

  QString record_path() const;
  QString key_path() const;

  // The sealed form; exposed so tests can check the file holds no plaintext.
  static QByteArray _seal(const QByteArray& key, const QByteArray& plain);
  static std::optional<QByteArray> _open(const QByteArray& key, const QByteArray& sealed);

 private:
  std::optional<QByteArray> read_key() const;
  QByteArray key_for_writing() const;

  QString folder_;
};

// Writes a whole file with mode 0600 through a temporary file in the same folder and a rename.
// Raises core::RidodaError on failure.
void write_private_file_atomically(const QString& path, const QByteArray& content);
// Creates the file with mode 0600 and the given content only if it does not exist yet; of two
// racing creators exactly one wins. Returns the content the file holds afterwards.
QByteArray create_private_file_once(const QString& path, const QByteArray& content);

}  // namespace core
