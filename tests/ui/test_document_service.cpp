// The sales document service driven end to end with scripted prompts: the company check, the
// snapshot sources, which refusals use up a number, the error guard and the opener.

#include "tests/core/test_manager_helpers.h"
#include "tests/ui/test_document_fixture.h"

#include <gtest/gtest.h>

namespace {

using documenttest::DocumentTest;
using testsupport::PromptCall;

// Expected in Turkish even though these tests install no language file, unlike the English
// "Missing Info" box.
const QString kNoSnapshot = QStringLiteral(
    "Belge oluşturmak için vergi özeti (snapshot) bulunamadı.\nLütfen işlemi kaydedip tekrar deneyin.");

class DocumentServiceTest : public DocumentTest {
 protected:
  // The source table is fixed to gold, so lookups by source must use that name. The caller chooses
  // created_at, which decides the newest row for a source.
  void add_application(const QString& id, const QString& source_id, const QVariant& json, const QString& created_at) {
    db().execute_non_query(
        QStringLiteral("INSERT INTO tax_applications (id, source_table, source_id, profile_id, currency, snapshot_json, "
                       "created_at) VALUES (%s, 'gold', %s, %s, 'TRY', %s, %s)"),
        {id, source_id, pid, json, created_at});
  }
};

TEST_F(DocumentServiceTest, CompanyDetailsSavedLaterThroughAliasesAreSeen) {
  // Written under the alias keys by another settings manager after the service was made. The
  // document only succeeds if the service reads fresh values and accepts these names for the
  // company fields.
  save_settings({{QStringLiteral("firma_unvani"), QStringLiteral("Altın Saray")},
                 {QStringLiteral("vergi_dairesi"), QStringLiteral("Kadıköy")},
                 {QStringLiteral("vergi_no"), QStringLiteral("1234567890")}});
  const QString target = path(QStringLiteral("fatura.pdf"));
  // Answers are queued ahead, since the save dialog is asked and answered within the call below.
  prompts.answer(target);
  const auto result = service->create_document_from_transaction(
      {{QStringLiteral("tax_snapshot"), snapshot({line(QStringLiteral("Bilezik"), 1, 1500)})}}, QStringLiteral("invoice"));
  ASSERT_EQ(result, std::optional<QString>(target));
  ASSERT_EQ(prompts.calls().size(), 1);
  const PromptCall& dialog = prompts.calls()[0];
  EXPECT_EQ(dialog.kind, PromptCall::Kind::SaveFile);
  EXPECT_EQ(dialog.title, QStringLiteral("Belge Kaydet"));
  // Put together from the type, the number and the fixed clock: 15.01.2026 14:30:05 becomes
  // 20260115_143005. The number ends in 1 because the profile has no earlier invoice.
  EXPECT_EQ(dialog.proposed, QStringLiteral("invoice_DOC-2026-1_20260115_143005.pdf"));
  EXPECT_EQ(dialog.filter, QStringLiteral("PDF Files (*.pdf)"));
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_EQ(opener.opened, QStringList{target});
}

TEST_F(DocumentServiceTest, MissingFieldsAreListedAndNoNumberIsTaken) {
  // The office holds only blanks and the tax number is not saved at all; both must be listed as
  // missing, while the filled company name is not.
  save_settings({{QStringLiteral("company_name"), QStringLiteral("Altın Saray")},
                 {QStringLiteral("tax_office"), QStringLiteral("   ")}});
  EXPECT_FALSE(service->create_document_from_transaction(
      {{QStringLiteral("tax_snapshot"), snapshot({line(QStringLiteral("Bilezik"), 1, 1500)})}}, QStringLiteral("invoice")));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Warning);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Missing Info"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Before printing, fill these fields in Settings > Shop Information:\n"
                                                    "- Tax Office\n- Tax Number"));
  EXPECT_EQ(prompts.calls()[0].options, QStringList{QStringLiteral("OK")});
  // The company check has to come before the numbering, or each refused attempt would leave a gap.
  EXPECT_EQ(last_no(), 0);
}

TEST_F(DocumentServiceTest, UnknownTypeIsRefused) {
  // With the company complete, the box can only be about the type.
  save_company();
  EXPECT_FALSE(service->create_document_from_transaction({}, QStringLiteral("offer")));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].icon, prompts::Icon::Critical);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Error"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Invalid document type: offer"));
  // Counts the rows of the whole table, so a counter started under the unknown type would be
  // noticed too.
  EXPECT_EQ(managertest::count(db(), QStringLiteral("document_counters")), 0);
}

TEST_F(DocumentServiceTest, BoxesUseTheLanguageFile) {
  QDir().mkpath(core::LANG_DIR());
  QFile file(core::LANG_DIR() + QStringLiteral("/TR.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"ok": "Tamam", "error": "Hata", "invalid_document_type": "Geçersiz belge türü"})");
  file.close();
  // Made after the file is written, so that it can find the texts. No company is saved here, yet
  // the only box is about the type, which shows that the type is checked before the company
  // details.
  documents::DocumentService turkish(*dm, *settings);
  EXPECT_FALSE(turkish.create_document_from_transaction({}, QStringLiteral("offer")));
  ASSERT_EQ(prompts.calls().size(), 1);
  EXPECT_EQ(prompts.calls()[0].title, QStringLiteral("Hata"));
  EXPECT_EQ(prompts.calls()[0].text, QStringLiteral("Geçersiz belge türü: offer"));
  EXPECT_EQ(prompts.calls()[0].options, QStringList{QStringLiteral("Tamam")});
}

TEST_F(DocumentServiceTest, StoredSnapshotsByIdAndNewestBySource) {
  add_application(QStringLiteral("a1"), QStringLiteral("s1"), QStringLiteral(R"({"mark":"old"})"), QStringLiteral("2026-01-01 10:00:00"));
  add_application(QStringLiteral("a2"), QStringLiteral("s1"), QStringLiteral(R"({"mark":"new"})"), QStringLiteral("2026-01-02 10:00:00"));
  add_application(QStringLiteral("a3"), QStringLiteral("s2"), QStringLiteral("{not json"), QStringLiteral("2026-01-02 10:00:00"));
  add_application(QStringLiteral("a4"), QStringLiteral("s3"), QStringLiteral("[1, 2]"), QStringLiteral("2026-01-02 10:00:00"));
  const auto mark = [](const std::optional<QVariantMap>& snapshot) {
    return snapshot ? snapshot->value(QStringLiteral("mark")).toString() : QStringLiteral("<none>");
  };
  // The id is found despite the blanks around it.
  EXPECT_EQ(mark(service->_load_tax_snapshot(QStringLiteral(" a1 "), QString(), QString())), QStringLiteral("old"));
  EXPECT_EQ(mark(service->_load_tax_snapshot(QString(), QStringLiteral("gold"), QStringLiteral("s1"))), QStringLiteral("new"));
  // A given id that is not found ends the search. The source s1 would have had a snapshot, but it
  // must not be used in its place.
  EXPECT_EQ(mark(service->_load_tax_snapshot(QStringLiteral("zz"), QStringLiteral("gold"), QStringLiteral("s1"))),
            QStringLiteral("<none>"));
  // Stored text must parse and must be a JSON object: a3 is broken, and a4 is valid but an array.
  // Both count as no snapshot rather than as an error.
  EXPECT_EQ(mark(service->_load_tax_snapshot(QStringLiteral("a3"), QString(), QString())), QStringLiteral("<none>"));
  EXPECT_EQ(mark(service->_load_tax_snapshot(QStringLiteral("a4"), QString(), QString())), QStringLiteral("<none>"));
  EXPECT_EQ(mark(service->_load_tax_snapshot(QString(), QStringLiteral("gold"), QString())), QStringLiteral("<none>"));

  save_company();
  // The same refusals through the public call: broken JSON by id, an array by source, and a
  // snapshot given as JSON text instead of a map, which is refused although it would parse.
  const struct {
    QVariantMap data;
  } refused[] = {
      {{{QStringLiteral("tax_application_id"), QStringLiteral("a3")}}},
      {{{QStringLiteral("source"), QStringLiteral("gold")}, {QStringLiteral("source_id"), QStringLiteral("s3")}}},
      {{{QStringLiteral("tax_snapshot"), QStringLiteral(R"({"lines":[{"name":"x"}]})")}}},
  };
  for (const auto& c : refused) {
    prompts.answer(QVariant());
    EXPECT_FALSE(service->create_document_from_transaction(c.data, QStringLiteral("receipt")));
    EXPECT_EQ(prompts.calls().last().title, QStringLiteral("Uyarı"));
    EXPECT_EQ(prompts.calls().last().text, kNoSnapshot);
  }
  // A missing snapshot is noticed before a number is drawn, so three refusals leave the counter
  // untouched.
  EXPECT_EQ(last_no(QStringLiteral("receipt")), 0);
}

TEST_F(DocumentServiceTest, EmptyLinesAndCancelledDialogsUseUpNumbers) {
  save_settings({{QStringLiteral("company_name"), QStringLiteral("Altın Saray")},
                 {QStringLiteral("tax_office"), QStringLiteral("Kadıköy")},
                 {QStringLiteral("tax_number"), QStringLiteral("1")},
                 {QStringLiteral("document_prefix"), QStringLiteral("MY SHOP/../x")}});
  // Unlike a missing snapshot, an empty line list is refused only after the number was drawn, so
  // receipt 1 is spent.
  EXPECT_FALSE(service->create_document_from_transaction({{QStringLiteral("tax_snapshot"), snapshot({})}},
                                                         QStringLiteral("receipt")));
  EXPECT_EQ(prompts.calls().last().text, QStringLiteral("Belge oluşturmak için en az 1 kalem gereklidir."));
  EXPECT_EQ(last_no(QStringLiteral("receipt")), 1);

  const QVariantMap data{{QStringLiteral("tax_snapshot"), snapshot({line(QStringLiteral("Yüzük"), 2, 300)})}};
  // An empty answer stands for a cancelled save dialog. Number 2 is spent by it, and the next call
  // goes on with 3 instead of using it again.
  prompts.answer(QVariant());
  EXPECT_FALSE(service->create_document_from_transaction(data, QStringLiteral("receipt")));
  const QString target = path(QStringLiteral("fis.pdf"));
  prompts.answer(target);
  EXPECT_EQ(service->create_document_from_transaction(data, QStringLiteral("receipt")), std::optional<QString>(target));
  // The number keeps its text; the proposed name cannot lead out of the chosen folder.
  EXPECT_EQ(prompts.calls().last().proposed, QStringLiteral("receipt_MY_SHOP_.._x-2026-3_20260115_143005.pdf"));
  EXPECT_EQ(last_no(QStringLiteral("receipt")), 3);
}

TEST_F(DocumentServiceTest, RenderFailureIsShownWithItsLogLineAndLeavesNoFile) {
  save_company();
  managertest::LogCapture log;
  // The folder is never created, so the dialog is answered but the file cannot be written, and the
  // failure comes from the rendering step.
  const QString target = path(QStringLiteral("missing-folder/fatura.pdf"));
  prompts.answer(target);
  EXPECT_FALSE(service->create_document_from_transaction(
      {{QStringLiteral("tax_snapshot"), snapshot({line(QStringLiteral("Bilezik"), 1, 1500)})}}, QStringLiteral("invoice")));
  EXPECT_EQ(prompts.calls().last().title, QStringLiteral("Hata"));
  // Only the start is compared, as the rest is the text of the error itself.
  EXPECT_TRUE(prompts.calls().last().text.startsWith(QStringLiteral("Belge oluşturulamadı: ")));
  EXPECT_EQ(log.count_containing(QStringLiteral("Document create failed: ")), 1);
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(opener.opened.isEmpty());
  // The number was drawn before rendering and is not given back after the failure.
  EXPECT_EQ(last_no(), 1);
}

}  // namespace
