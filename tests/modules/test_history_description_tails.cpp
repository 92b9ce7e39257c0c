// A stored description record followed by anything but JSON's own white space is plain text to
// every reader of the customer ledger, exactly as a record that does not parse; the same record
// without the tail, or with JSON's white space after it, is read as the record it is.

#include "core/records/records_people.h"
#include "modules/crm/history_description.h"
#include "modules/crm/legacy/legacy_balances.h"
#include "modules/crm/statement/entry_changes.h"
#include "modules/crm/statement/statement_balance.h"
#include "modules/crm/statement/statement_rows.h"
#include "modules/crm/statement/statement_texts.h"
#include "test_statement_events.h"

#include "support/stored_text_tails.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::db::CustomerHistoryEvent;

const std::string kRecord =
    R"({"main_desc": "1 Bilezik", "mode": "ProductPaidOut", "main_product": "Bilezik", "main_qty": 1.0, )"
    R"("main_depot": "Vitrin", "exchange_items": [{"amount": 2, "type": "Çeyrek"}]})";
// A broken record: it begins with "{" and does not parse.
const std::string kBroken = kRecord.substr(0, kRecord.size() - 1);

using storedtails::Tail;

CustomerHistoryEvent tail_line(const std::string& description) {
  CustomerHistoryEvent event{.person_full_name = QStringLiteral("Ayşe Demir"),
                             .event_date = QStringLiteral("2024-03-05T10:15:00"),
                             .event_type = QStringLiteral("Altın Satış"),
                             .description = QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()))};
  event.debt_original = 1;
  event.currency = QStringLiteral("Bilezik");
  return event;
}

// What every reader makes of one tail_line, the texts that echo the stored text left out.
struct Readings {
  bool record = false;
  QString title;
  QString older_row_type;
  bool older_row_details = false;
  QStringList statement_debtor;
  QStringList statement_creditor;
  crm::legacy::Balances refresh;
  crm::legacy::Balances rule;

  bool operator==(const Readings&) const = default;
};

Readings readings(const core::SafeLangDict& lang, const CustomerHistoryEvent& event) {
  Readings out;
  out.record = crm::HistoryDescription::read(event.description).is_json();
  out.title = crm::statement_row_texts(lang, event).title;
  const crm::StatementRowTexts older = crm::acc_history_row_texts(lang, event);
  out.older_row_type = older.type;
  out.older_row_details = older.has_details;
  const CustomerHistoryEvent events[] = {event};
  std::tie(out.statement_debtor, out.statement_creditor) = crm::_calculate_excel_account_balance_lines(events);
  crm::legacy::count_refresh_entry(event, out.refresh);
  crm::legacy::process_event_balance(event, out.rule);
  return out;
}

TEST(HistoryDescriptionTails, EveryReaderTakesATailedRecordForPlainText) {
  const core::SafeLangDict lang = statementtest::shipped_turkish();
  const Readings broken = readings(lang, tail_line(kBroken));
  const Readings whole = readings(lang, tail_line(kRecord));
  ASSERT_TRUE(whole.record);
  ASSERT_NE(whole, broken);
  EXPECT_EQ(readings(lang, tail_line(" \t\r\n" + kRecord + " \t\r\n")), whole);
  EXPECT_EQ(crm::statement_description_text(tail_line(kRecord)), QString::fromUtf8("1 Adet Bilezik | Bedel: 2.000 Çeyrek"));

  for (const Tail& tail : storedtails::foreign_tails()) {
    SCOPED_TRACE(tail.name);
    const CustomerHistoryEvent event = tail_line(kRecord + tail.text);
    EXPECT_EQ(readings(lang, event), broken);
    const crm::HistoryDescription description = crm::HistoryDescription::read(event.description);
    EXPECT_EQ(description.main_desc(), event.description);
    EXPECT_TRUE(description.exchange_items().isEmpty());
    // The statement shows the stored text, and the question quotes what it shows.
    EXPECT_EQ(crm::statement_row_texts(lang, event).description, event.description);
    EXPECT_EQ(crm::acc_history_row_texts(lang, event).description, event.description);
    EXPECT_TRUE(crm::entry_delete_question(event, false).startsWith(QLatin1Char('\'') + event.description + QLatin1Char('\'')));
  }
}

TEST(HistoryDescriptionTails, ATextHoldingAListIsReadByTheSameRule) {
  const std::string rows = R"([{\"barkod\": \"SYS-1\", \"gram\": 10.5}])";
  const auto record = [&](const std::string& tail) {
    return R"x({"mode": "ProductSale (POS)", "main_product": "Bilezik", "main_qty": 1.0, "details_json": ")x" + rows +
           tail + R"("})";
  };
  const CustomerHistoryEvent whole = tail_line(record(" \\n"));
  ASSERT_EQ(crm::HistoryDescription::read(whole.description).details_json().size(), 1);
  EXPECT_EQ(crm::statement_description_text(whole), QStringLiteral("1 Adet (10.50 gr) Bilezik"));
  // The tails as they stand inside a JSON string: escaped where JSON wants them escaped.
  const char* tails[] = {"\\u0000", "\\u0000[1", "\\f", "\\u000b", "\xC2\xA0", "\xE2\x80\xA8", " [1]"};
  for (const char* tail : tails) {
    SCOPED_TRACE(tail);
    const CustomerHistoryEvent event = tail_line(record(tail));
    const crm::HistoryDescription description = crm::HistoryDescription::read(event.description);
    ASSERT_TRUE(description.is_json());
    EXPECT_TRUE(description.details_json().isEmpty());
    EXPECT_EQ(crm::statement_description_text(event), QStringLiteral("1 Adet Bilezik"));
  }
}

}  // namespace
