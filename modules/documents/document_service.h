#pragma once

// Sales documents: checks the shop's company details, finds the tax snapshot of the sale, takes the
// next document number, asks where to save, draws the A4 invoice or receipt and opens the file.
// Every box and the save dialog go through the prompts layer; the file through the file opener.

#include "core/config.h"
#include "core/records/change_capture.h"
#include "modules/documents/document_numbering.h"
#include "modules/prompts.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace core::db {
class DataManager;
class SettingsManager;
}  // namespace core::db

namespace documents {

class DocumentService {
 public:
  // The language table is loaded for the active language, once.
  DocumentService(core::db::DataManager& data_manager, core::db::SettingsManager& settings_manager,
                  QWidget* parent = nullptr);

  // The path of the written PDF, or nothing when a check refused, the user cancelled or an error
  // occurred; each of these has been shown already. Never raises.
  std::optional<QString> create_document_from_transaction(const QVariantMap& transaction_data,
                                                          const QString& doc_type);

  void _show_message(prompts::Icon icon, const QString& title, const QString& text);
  // Reloads the profile's settings (keeping the cached ones when that fails) and gives the company
  // information.
  core::db::ColumnMap _refresh_company_info();
  // True when name, tax office and tax number are filled; else shows the missing ones.
  bool _validate_company_info(const core::db::ColumnMap& company_info);
  // The stored snapshot by application id, else the newest of the source record; nothing when not
  // found or not a JSON object. Database errors propagate.
  std::optional<QVariantMap> _load_tax_snapshot(const QString& tax_application_id, const QString& source_table,
                                                const QString& source_id);
  // The trimmed name of the profile's tax profile, or empty text (also on any error).
  QString _get_tax_profile_name(const QString& tax_profile_id);
  // Draws the page and writes it to `path`; raises on failure, leaving no file.
  void _render_pdf(const QString& path, const QString& doc_type, const QString& doc_no, const QDateTime& created_at,
                   const core::db::ColumnMap& company_info, const QVariantMap& transaction_data,
                   const QVariantMap& snapshot);
  // Opens the file in the system's default application; failures stay silent.
  void _safe_open_file(const QString& path);

  core::db::DataManager& data_manager;
  core::db::SettingsManager& settings_manager;
  core::BaseDBAdapter& db;
  const QString profile_id;
  QWidget* parent;
  const core::SafeLangDict lang;
};

// The proposed file name: type, number and creation time joined by "_", with blanks and path
// separators turned into "_".
QString proposed_document_file_name(const QString& doc_type, const QString& doc_no, const QDateTime& created_at);

}  // namespace documents
