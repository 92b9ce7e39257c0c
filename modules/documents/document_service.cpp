/*
 * Turns a transaction into a saved PDF, with create_document_from_transaction running the other
 * methods as its steps. Company details are checked first, then come the tax snapshot, the
 * document number, the save path, the drawing and the opening of the file. A step that cannot go
 * on ends the call with an empty optional. Reloaded settings are written into the shared
 * settings_manager, so other holders of that object see them too.
 */
#include "modules/documents/document_service.h"

#include "core/clock.h"
#include "core/json_writer.h"
#include "core/logging.h"
#include "core/records/data_manager.h"
#include "core/records/settings_manager.h"
#include "core/stored_json.h"
#include "modules/file_opener.h"

#include <exception>

namespace documents {
namespace {

// The key serves twice: it finds the value in the company information and the translated label in
// the language table, with default_label as the fallback.
struct RequiredField {
  const char* key;
  const char* default_label;
};

// An entry added here becomes mandatory for each document, since _validate_company_info walks the
// whole array.
constexpr RequiredField kRequiredFields[] = {
    {"company_name", "Company Name"},
    {"tax_office", "Tax Office"},
    {"tax_number", "Tax Number"},
};

const QString kWarningTitle = QStringLiteral("Uyarı");

}  // namespace

// Both managers and the adapter are held by reference and must outlive the service. profile_id is
// a copy, so a later change in the data manager is not followed here.
DocumentService::DocumentService(core::db::DataManager& data_manager_in, core::db::SettingsManager& settings_manager_in,
                                 QWidget* parent_in)
    : data_manager(data_manager_in),
      settings_manager(settings_manager_in),
      db(data_manager_in.db),
      profile_id(data_manager_in.profile_id),
      parent(parent_in),
      lang(core::load_language(core::get_active_language_code())) {}

std::optional<QString> DocumentService::create_document_from_transaction(const QVariantMap& transaction_data,
                                                                         const QString& doc_type) {
  try {
    // get_next_document_no makes the same check by throwing; testing here first gives the user a
    // translated message before settings or database are touched.
    if (!DocType::is_valid(doc_type)) {
      _show_message(prompts::Icon::Critical, lang.get(QStringLiteral("error"), QStringLiteral("Error")),
                    lang.get(QStringLiteral("invalid_document_type"), QStringLiteral("Invalid document type")) +
                        QStringLiteral(": ") + doc_type);
      return std::nullopt;
    }
    const core::db::ColumnMap company_info = _refresh_company_info();
    if (!_validate_company_info(company_info)) return std::nullopt;

    std::optional<QVariantMap> snapshot;
    const QVariant given = transaction_data.value(QStringLiteral("tax_snapshot"));
    // A map handed over by the caller wins over the database. A value of another type, JSON text
    // included, is ignored and the stored snapshot is looked up.
    if (given.typeId() == QMetaType::QVariantMap) {
      snapshot = given.toMap();
    } else {
      QString source_table = transaction_data.value(QStringLiteral("source_table")).toString();
      // "source" is read only when "source_table" is absent or empty.
      if (source_table.isEmpty()) source_table = transaction_data.value(QStringLiteral("source")).toString();
      snapshot = _load_tax_snapshot(transaction_data.value(QStringLiteral("tax_application_id")).toString().trimmed(),
                                    source_table.trimmed(),
                                    transaction_data.value(QStringLiteral("source_id")).toString().trimmed());
    }
    // An empty map is treated like a missing snapshot.
    if (!snapshot || snapshot->isEmpty()) {
      prompts::warning(parent, kWarningTitle,
                       QStringLiteral("Belge oluşturmak için vergi özeti (snapshot) bulunamadı.\n"
                                      "Lütfen işlemi kaydedip tekrar deneyin."));
      return std::nullopt;
    }

    // DOC covers a missing key only. A prefix that is present but blank passes through and is
    // replaced inside get_next_document_no.
    const QString prefix = company_info.contains(QStringLiteral("document_prefix"))
                               ? company_info.value(QStringLiteral("document_prefix")).toString()
                               : QStringLiteral("DOC");
    const QString doc_no = get_next_document_no(db, profile_id, doc_type, prefix);
    // Taken once, so the proposed file name and the renderer get the same moment.
    const QDateTime created_at = core::now();

    // An absent "lines" entry, or one that does not convert to a list, yields an empty list and is
    // refused here as well.
    if (snapshot->value(QStringLiteral("lines")).toList().isEmpty()) {
      prompts::warning(parent, kWarningTitle, QStringLiteral("Belge oluşturmak için en az 1 kalem gereklidir."));
      return std::nullopt;
    }

    const QString path =
        prompts::active().save_file_name(parent, QStringLiteral("Belge Kaydet"),
                                         proposed_document_file_name(doc_type, doc_no, created_at),
                                         QStringLiteral("PDF Files (*.pdf)"));
    // An empty path means the dialog was cancelled, which needs no message.
    if (path.isEmpty()) return std::nullopt;

    // If drawing throws, the catch below takes over and no attempt is made to open the file.
    _render_pdf(path, doc_type, doc_no, created_at, company_info, transaction_data, *snapshot);
    _safe_open_file(path);
    return path;
  } catch (const std::exception& e) {
    const QString error = QString::fromUtf8(e.what());
    qCCritical(lc_config).noquote() << QStringLiteral("Document create failed: ") + error;
    prompts::critical(parent, QStringLiteral("Hata"), QStringLiteral("Belge oluşturulamadı: ") + error);
    return std::nullopt;
  }
}

void DocumentService::_show_message(prompts::Icon icon, const QString& title, const QString& text) {
  prompts::Message message;
  message.icon = icon;
  message.title = title;
  message.text = text;
  message.parent = parent;
  message.buttons = {lang.get(QStringLiteral("ok"), QStringLiteral("OK"))};
  // With a single button, index 0 is both the default and the escape choice.
  message.default_button = 0;
  message.escape_button = 0;
  prompts::active().message(message);
}

core::db::ColumnMap DocumentService::_refresh_company_info() {
  try {
    // The assignment happens only after the load has returned, so an exception leaves the previous
    // settings in place.
    settings_manager.settings = settings_manager._load_settings();
  } catch (const std::exception& e) {
    qCWarning(lc_config).noquote() << QStringLiteral("Company info refresh failed, using cached settings: ") +
                                          QString::fromUtf8(e.what());
  }
  return settings_manager.get_company_info();
}

bool DocumentService::_validate_company_info(const core::db::ColumnMap& company_info) {
  const core::db::ColumnMap fresh = _refresh_company_info();
  // The freshly loaded values decide; the caller's map is used only when the reload gives nothing.
  // The reference is bound to a local or a parameter, both of which live until the method returns.
  const core::db::ColumnMap& info = fresh.isEmpty() ? company_info : fresh;
  QStringList missing;
  for (const RequiredField& field : kRequiredFields) {
    const QString key = QString::fromLatin1(field.key);
    // Blanks count as missing: a tax number of three spaces is listed just like an empty one.
    if (info.value(key).toString().trimmed().isEmpty())
      missing.append(lang.get(key, QString::fromLatin1(field.default_label)));
  }
  if (missing.isEmpty()) return true;
  QString text = lang.get(QStringLiteral("missing_company_fields_before_print"),
                          QStringLiteral("Before printing, fill these fields in Settings > Shop Information:\n{fields}"));
  QStringList lines;
  for (const QString& label : missing) lines.append(QStringLiteral("- ") + label);
  // With tax office and tax number empty, the placeholder becomes two lines, "- Tax Office" and "-
  // Tax Number" in the default labels. A translation has to keep {fields}, or the message appears
  // without the list.
  text.replace(QStringLiteral("{fields}"), lines.join(QLatin1Char('\n')));
  _show_message(prompts::Icon::Warning, lang.get(QStringLiteral("missing_info"), QStringLiteral("Missing Info")), text);
  return false;
}

std::optional<QVariantMap> DocumentService::_load_tax_snapshot(const QString& tax_application_id_in,
                                                               const QString& source_table_in,
                                                               const QString& source_id_in) {
  const QString application_id = tax_application_id_in.trimmed();
  const QString source_table = source_table_in.trimmed();
  const QString source_id = source_id_in.trimmed();
  std::optional<core::Row> row;
  // A given application id is final: if it matches no row, the source record is not tried. The
  // second query runs only when the id is empty and both source values are filled, and with
  // neither the row stays unset.
  if (!application_id.isEmpty()) {
    row = db.fetch_one(QStringLiteral("SELECT snapshot_json FROM tax_applications WHERE profile_id=%s AND id=%s LIMIT 1"),
                       {profile_id, application_id});
  } else if (!source_table.isEmpty() && !source_id.isEmpty()) {
    row = db.fetch_one(QStringLiteral("SELECT snapshot_json FROM tax_applications WHERE profile_id=%s AND source_table=%s "
                                      "AND source_id=%s ORDER BY created_at DESC LIMIT 1"),
                       {profile_id, source_table, source_id});
  }
  if (!row) return std::nullopt;
  const QVariant stored = row->value(QStringLiteral("snapshot_json"));
  // The column value is accepted as a ready map or as JSON text; null and other types count as not
  // found.
  if (stored.typeId() == QMetaType::QVariantMap) return stored.toMap();
  if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray) return std::nullopt;
  const std::optional<nlohmann::ordered_json> document = core::stored_json::read(stored.toString());
  // Valid JSON that is an array, a number or null is refused too, because callers read the
  // snapshot by key.
  if (!document || !document->is_object()) return std::nullopt;
  return core::json::to_variant(*document).toMap();
}

QString DocumentService::_get_tax_profile_name(const QString& tax_profile_id) {
  const QString id = tax_profile_id.trimmed();
  // An empty id is answered without a query.
  if (id.isEmpty()) return QString();
  try {
    const std::optional<core::Row> row =
        db.fetch_one(QStringLiteral("SELECT name FROM tax_profiles WHERE profile_id=%s AND id=%s LIMIT 1"), {profile_id, id});
    return row ? row->value(QStringLiteral("name")).toString().trimmed() : QString();
  } catch (const std::exception&) {
    return QString();
  }
}

void DocumentService::_safe_open_file(const QString& path) {
  // Opening is a courtesy; the document is written either way, and the user is told where.
  file_opener::open_saved(parent, path, QStringLiteral("Belge"));
}

QString proposed_document_file_name(const QString& doc_type, const QString& doc_no, const QDateTime& created_at) {
  // Type "invoice" with number "A/B-2025-7" gives a name starting "invoice_A_B-2025-7_"; the
  // replacement runs over the finished name, so it covers the type and the number alike.
  QString name = doc_type + QLatin1Char('_') + doc_no + QLatin1Char('_') +
                 created_at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".pdf");
  // A prefix with a path separator must not point the dialog into another folder.
  for (const QChar c : {QLatin1Char(' '), QLatin1Char('/'), QLatin1Char('\\')}) name.replace(c, QLatin1Char('_'));
  return name;
}

}  // namespace documents
