#pragma once

// What the definitions pages, the categories page and their window handlers share: the keys of a
// definitions form record and the boundary every user action of these pages runs inside.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QWidget;

namespace definitions {

// The keys of `def_form`, in the order the form is walked when it is cleared.
const QStringList& def_form_keys();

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
