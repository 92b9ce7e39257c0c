#pragma once

// The boundary every user action of a page runs inside, and the sentences of a failed read or write.
// The namespace is that of the definitions pages, which had it first.

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace definitions {

// What a write or a read that failed says.
inline const QString kWriteFailed = QStringLiteral("Kayıt yazılamadı.");
inline const QString kReadFailed = QStringLiteral("Kayıtlar okunamadı.");

// The text a failed action shows: `database_text` for a database failure (with the hint when the
// action can be tried again; a full disk says so instead), a refusal of ours in its own words,
// anything else in a plain sentence. The server's and the library's words go only to the log.
QString failure_text(const std::exception& error, const QString& database_text);

// Runs one user action: a failure is logged under `name` and shown in the critical "Hata" box
// with `parent` as parent; nothing after the failing step runs and nothing reaches Qt.
void run_action(QWidget* parent, const QString& name, const QString& database_text,
                const std::function<void()>& action);

}  // namespace definitions
