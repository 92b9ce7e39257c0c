// Name rules, value rules, debt display dates and the ledger description reader.

#include "core/config.h"
#include "core/decimal.h"
#include "modules/crm/value_readers.h"
#include "modules/crm/debt_dates.h"
#include "modules/crm/history_description.h"
#include "modules/crm/person_names.h"
#include "modules/crm/stock_labels.h"
#include "modules/crm/text_rules.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {


// U+0307 is the mark that full case folding leaves after the i when it folds İ. It is held as a
// named string because, typed straight into a literal, it would sit invisibly on the letter before
// it.
const QString kDotAbove = QString(QChar(0x0307));

// A null value, an empty string, zero and false all give an empty name, while 123 becomes its
// digits. For text, each run of whitespace shrinks to one space and the ends are trimmed. Tabs,
// line breaks, the no-break space U+00A0, the line separator U+2028 and the ideographic space
// U+3000 count as whitespace too. Dots, hyphens and letter case stay as they were.
TEST(CrmNameRules, Cleaning) {
  struct Case {
    QVariant value;
    QString expected;
  };
  const QList<Case> cases = {
      {QVariant(), ""},
      {QVariant(QString()), ""},
      {QVariant(0), ""},
      {QVariant(0.0), ""},
      {QVariant(false), ""},
      {QVariant(123), "123"},
      {QVariant(QString("  Ayşe   Kaya\t")), "Ayşe Kaya"},
      {QVariant(QString("\tAli") + QChar(0x00A0) + QChar(0x00A0) + "Veli\n"), "Ali Veli"},
      {QVariant(QString("Ali\r\nVeli")), "Ali Veli"},
      {QVariant(QString("Ali") + QChar(0x2028) + "Veli" + QChar(0x3000)), "Ali Veli"},
      {QVariant(QString("  ..Ali  Veli -  ")), "..Ali Veli -"},
      {QVariant(QString("ALİ VELİ")), "ALİ VELİ"},
  };
  // EXPECT_EQ lets the remaining rows run after a failure, and the streamed value tells which row
  // failed.
  for (const auto& c : cases) {
    EXPECT_EQ(crm::clean_person_name(c.value), c.expected) << c.value.toString().toStdString();
  }
}

// The key is case folded, its inner spaces are collapsed, and dots, hyphens, underscores, em
// dashes and spaces are stripped from both ends. So "..Ali Veli - " and "Ali Veli." share the key
// "ali veli". Straße becoming "strasse" shows full case folding, since plain lowercasing would
// keep the ß. A name made only of separators has an empty key.
TEST(CrmNameRules, LookupKeyFoldsWithoutLanguageRules) {
  struct Case {
    QString value;
    QString expected;
  };
  const QList<Case> cases = {
      {"Ali Veli.", "ali veli"},
      {"  ali   VELI  ", "ali veli"},
      {"..Ali Veli - ", "ali veli"},
      {"Ali-Veli", "ali-veli"},  // inner separators stay
      {QString(QChar(0x2014)) + "_- ", ""},
      // Not Turkish-aware: I folds to i, İ to i + combining dot, ı stays ı.
      {"IŞIK", "işik"},
      {"ışık", "ışık"},
      {"İSMAİL", "i" + kDotAbove + "smai" + kDotAbove + "l"},
      {"ALİ VELİ", "ali" + kDotAbove + " veli" + kDotAbove},
      {"Straße", "strasse"},
      {"ÇAĞRI ÖZGÜR", "çağri özgür"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crm::person_lookup_key(c.value), c.expected) << c.value.toStdString();
  }
  // Two spellings that a Turkish reader takes for one name get different keys: "işik" against
  // "ışık", and "ali veli" with two combining dots against the one without them. Making the
  // folding language-aware would change which names compare equal.
  EXPECT_NE(crm::person_lookup_key(QString("IŞIK")), crm::person_lookup_key(QString("ışık")));
  EXPECT_NE(crm::person_lookup_key(QString("ALİ VELİ")), crm::person_lookup_key(QString("Ali Veli")));
  EXPECT_EQ(crm::person_lookup_key(QVariant()), "");
  EXPECT_EQ(crm::person_lookup_key(QVariant(42)), "42");
}

// A match needs the folded raw text to begin with the candidate's key and then either end or go on
// with a separator. After "Ali Veli" a space, hyphen, underscore or en dash is accepted, but the
// "o" of "Ali Velioğlu" and a slash are not. The candidate loses its outer separators, as "Ali
// Veli." shows. A candidate whose key is empty must not match, because an empty prefix would
// otherwise fit any text.
TEST(CrmNameRules, PrefixMatch) {
  struct Case {
    QString raw;
    QString candidate;
    bool expected;
  };
  const QList<Case> cases = {
      {"Ali Veli - 0532 111 22 33", "Ali Veli", true},
      {"Ali Veli", "Ali Veli.", true},
      {"ALI VELI", "ali veli", true},
      {"Ali Velioğlu", "Ali Veli", false},
      {"Ali Veli-Can", "Ali Veli", true},
      {"Ali Veli" + QString(QChar(0x2013)) + "x", "Ali Veli", true},
      {"Ali Veli_2", "Ali Veli", true},
      {"Ali Veli/2", "Ali Veli", false},
      {"-Ali", "Ali", false},  // the raw text keeps its leading hyphen
      {"Ali", "Ali Veli", false},
      {"", "Ali", false},
      {"Ali", QString(QChar(0x2014)) + "_- ", false},
      {"ALİ VELİ 0532", "ali veli", false},  // İ folds to i + U+0307
      {"ALİ VELİ 0532", "ALİ VELİ", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crm::is_prefix_match(c.raw, c.candidate), c.expected)
        << c.raw.toStdString() << " / " << c.candidate.toStdString();
  }
}

// With both separators present, the last one is the decimal mark and the other is grouping:
// "1.234,56" and "1,234.56" both give 1234.56. A lone comma is a decimal mark, so "12,5" is 12.5.
// A lone dot is one as well, so "1.234" is 1.234 and not 1234.
TEST(CrmValueRules, SafeToFloat) {
  struct Case {
    QVariant value;
    double expected;
  };
  const QList<Case> cases = {
      {QString("1.234,56"), 1234.56},
      {QString("1,234.56"), 1234.56},
      {QString("1.234.567,89"), 1234567.89},
      {QString("1,234,567.89"), 1234567.89},
      {QString("12,5"), 12.5},
      {QString("-3,5"), -3.5},
      {QString(" 7 "), 7.0},
      {QString("1.234"), 1.234},
      {QString("+2e3"), 2000.0},
      {QString("1.5E-2"), 0.015},
      {QString(".5"), 0.5},
      {true, 1.0},
      {0, 0.0},
      {QVariant(2.5), 2.5},
      {QVariant::fromValue(core::Decimal::from_string("1234.5600")), 1234.56},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(crm::_safe_to_float(c.value), c.expected) << c.value.toString().toStdString();
  }
  // Unreadable input gives the default.
  const QList<QVariant> unreadable = {
      QString("1,234,567"), QString("abc"), QVariant(), QString(), QString("   "), QString("1e999"),
      QString("nan"), QString("inf"), QString("1_000"), QString("12 TL"), QString("-"), QString("."),
  };
  // Each value is read with two defaults. The -1.0 cannot be confused with a real zero, and
  // nullopt lets a caller tell unreadable input from a number. "1,234,567" fails because repeated
  // commas without a dot cannot be a decimal mark, and "1e999" is beyond the range of a double.
  // The words "nan" and "inf" are refused too, so they cannot leak into sums.
  for (const auto& v : unreadable) {
    EXPECT_DOUBLE_EQ(crm::_safe_to_float(v, -1.0), -1.0) << v.toString().toStdString();
    EXPECT_FALSE(crm::_safe_to_float(v, std::nullopt).has_value()) << v.toString().toStdString();
  }
  // A DECIMAL zero is neither integer nor real: it counts as empty.
  EXPECT_DOUBLE_EQ(crm::_safe_to_float(QVariant::fromValue(core::Decimal::from_string("0.0000")), 9.0), 9.0);
  // An empty optional would compare unequal to 3.25, so this line checks both that a value is
  // present and what it is.
  EXPECT_EQ(crm::_safe_to_float(QString("3,25"), std::nullopt), 3.25);
}

// The type of the value shapes the text: the integer 12 gives "12", the double 12.0 gives "12.0",
// and a decimal keeps its scale as "12.50". Doubles use the shortest digits, so 0.1 has no
// rounding tail, and very small or large ones switch to an exponent of at least two digits.
// Integer zero counts as empty.
TEST(CrmValueRules, NormalizeText) {
  EXPECT_EQ(crm::_normalize_text(QVariant()), "");
  EXPECT_EQ(crm::_normalize_text(0), "");
  EXPECT_EQ(crm::_normalize_text(QString()), "");
  EXPECT_EQ(crm::_normalize_text(QString("Nakit Girişi")), "Nakit Girişi");
  EXPECT_EQ(crm::_normalize_text(QString("ziynet")), "ziynet");
  EXPECT_EQ(crm::_normalize_text(12), "12");
  EXPECT_EQ(crm::_normalize_text(12.0), "12.0");
  EXPECT_EQ(crm::_normalize_text(0.1), "0.1");
  EXPECT_EQ(crm::_normalize_text(1e-05), "1e-05");
  EXPECT_EQ(crm::_normalize_text(1e16), "1e+16");
  EXPECT_EQ(crm::_normalize_text(-1234.5), "-1234.5");
  EXPECT_EQ(crm::_normalize_text(QVariant::fromValue(core::Decimal::from_string("12.50"))), "12.50");
}

// Text has the ISO shape when splitting it at "-" gives three parts starting with the year. That
// is why an offset of "+03:00" is accepted while "-05:00" adds a fourth part and sends the text
// back unchanged. Text that cannot be shown as a date is returned rather than blanked, so the
// reader still sees what was stored.
TEST(CrmDebtDates, DisplayForms) {
  struct Case {
    QVariant value;
    QString expected;
  };
  const QList<Case> cases = {
      {QVariant(), ""},
      {QString(), ""},
      {false, ""},
      {QDate(2024, 3, 7), "07.03.2024"},
      {QDateTime(QDate(2024, 3, 7), QTime(23, 59, 59)), "07.03.2024"},
      {QString("2024-03-07"), "07.03.2024"},
      {QString("  2024-03-07  "), "07.03.2024"},
      {QString("2024-03-07T10:15:00Z"), "07.03.2024"},
      {QString("2024-03-07 10:15:00+03:00"), "07.03.2024"},
      {QString("2024-03-07T10:15:00.123456"), "07.03.2024"},
      {QString("2024-03-07 10:15:00"), "07.03.2024"},
      {QString("2024-3-7"), "07.03.2024"},
      {QString("2024-03-07T10:15:00-05:00"), "2024-03-07T10:15:00-05:00"},  // four parts at "-"
      {QString("07.03.2024"), "07.03.2024"},
      {QString(" 07.03.2024 "), " 07.03.2024 "},  // no ISO shape: returned as given
      {QString("07-03-2024"), "07-03-2024"},
      {QString(" 2024-02-30 "), "2024-02-30"},  // ISO shape but no such day: trimmed text
      {QString("2024-03-07 25:00"), "07.03.2024"},  // bad time: the first ten characters decide
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crm::fmt_date(c.value), c.expected) << c.value.toString().toStdString();
  }
}

TEST(CrmHistoryDescription, PlainAndBrokenTextReadAsPlain) {
  // These cover the ways to miss being a JSON object: no brace, nothing at all, an object that is
  // never closed, invalid content, a valid array, and a valid object followed by extra text.
  const QList<QString> plain = {
      "Nakit tahsilat", "", " {", " {\"main_desc\": \"x\"", "{not json}", "[1, 2]", "{\"a\": 1} trailing",
  };
  for (const QString& text : plain) {
    const auto d = crm::HistoryDescription::read(text);
    EXPECT_FALSE(d.is_json()) << text.toStdString();
    // The whole text comes back as the main description, including the leading space of " {". The
    // other readers checked here give neutral values, so a caller need not test is_json() before
    // using them.
    EXPECT_EQ(d.main_desc(), text);
    EXPECT_EQ(d.mode(), "");
    EXPECT_DOUBLE_EQ(d.main_qty(), 0.0);
    EXPECT_TRUE(d.exchange_items().isEmpty());
    EXPECT_TRUE(d.barcodes().isEmpty());
  }
}

TEST(CrmHistoryDescription, TolerantReads) {
  // The details_json member is a string that itself holds a JSON array, hence the double escaping.
  // Other members carry types a strict reader would reject, such as a quantity written as text and
  // a single barcode in place of a list.
  const QString text = QString::fromUtf8(
      "  {\"main_desc\": \"2,000 Bilezik (10,500 Brüt gr)\", \"mode\": \"ProductPaidOut\", "
      "\"main_product\": \"Bilezik\", \"main_qty\": \"1.234,5\", \"main_depot\": \"Merkez\", "
      "\"main_total_gram\": 10.5, \"main_karats\": [22, \"14\", 22.5], \"barcodes\": \"SYS-1\", "
      "\"details_json\": \"[{\\\"barcode\\\": \\\"SYS-1\\\"}, 3]\", "
      "\"exchange_items\": [{\"amount\": \"1,5\", \"type\": \"USD\"}, 7, \"x\", {\"amount\": 2, "
      "\"type\": \"Çeyrek\", \"gram\": \"1,75\", \"karat\": 22}], \"tax_snapshot\": [1]}  ");
  const auto d = crm::HistoryDescription::read(text);
  // ASSERT stops the test here, since the checks below would mean nothing on a text that was read
  // as plain.
  ASSERT_TRUE(d.is_json());
  EXPECT_EQ(d.main_desc(), QString::fromUtf8("2,000 Bilezik (10,500 Brüt gr)"));
  EXPECT_EQ(d.mode(), "ProductPaidOut");
  // Numbers stored as text follow the same separator rule as the value readers: the comma comes
  // last, so "1.234,5" is 1234.5.
  EXPECT_DOUBLE_EQ(d.main_qty(), 1234.5);
  EXPECT_DOUBLE_EQ(d.main_total_gram(), 10.5);
  // Numbers and strings may be mixed in the list. Each becomes text, and the integer 22 gains no
  // ".0".
  EXPECT_EQ(d.main_karats(), QStringList({"22", "14", "22.5"}));
  EXPECT_TRUE(d.barcodes().isEmpty());  // not a list
  // The inner array is decoded a second time and its bare 3 is dropped, which leaves one object.
  // The size is asserted because the next line indexes the list.
  ASSERT_EQ(d.details_json().size(), 1);
  EXPECT_EQ(crm::json_member_text(d.details_json()[0], "barcode"), "SYS-1");
  const auto items = d.exchange_items();
  ASSERT_EQ(items.size(), 2);  // the number and the text element are skipped
  EXPECT_DOUBLE_EQ(crm::json_member_number(items[0], "amount"), 1.5);
  // Indexes refer to the filtered list, so items[1] is the fourth element of the stored array.
  EXPECT_EQ(crm::json_member_text(items[1], "type"), QString::fromUtf8("Çeyrek"));
  EXPECT_DOUBLE_EQ(crm::json_member_number(items[1], "gram"), 1.75);
  EXPECT_EQ(crm::json_member_text(items[1], "karat"), "22");
  // An array where an object is expected reads as empty. The amount and direction below are absent
  // from the text and read as 0.0 and "".
  EXPECT_TRUE(d.tax_snapshot().empty());
  EXPECT_DOUBLE_EQ(d.amount(), 0.0);
  EXPECT_EQ(d.direction(), "");
}

TEST(CrmHistoryDescription, WrittenFormKeepsOrderAndTurkishLetters) {
  // ordered_json keeps members in the order they were assigned, whereas the default nlohmann::json
  // sorts its keys. The assignments below therefore fix the order in the expected text.
  nlohmann::ordered_json object;
  object["main_desc"] = "VİRMAN ÇIKIŞ -> Ayşe Kaya";
  object["mode"] = "VirmanPayable";
  object["asset_type"] = "22 Ayar Bilezik";
  object["amount"] = 2.0;
  object["gram"] = 10.25;
  object["karat"] = "22";
  object["direction"] = "outgoing_virman";
  object["source_person"] = "Ali Veli";
  object["target_person"] = "Ayşe Kaya";
  object["exchange_items"] = nlohmann::ordered_json::array();
  const QString written = crm::write_history_description(object);
  EXPECT_EQ(written, QString::fromUtf8(
                         "{\"main_desc\": \"VİRMAN ÇIKIŞ -> Ayşe Kaya\", \"mode\": \"VirmanPayable\", "
                         "\"asset_type\": \"22 Ayar Bilezik\", \"amount\": 2.0, \"gram\": 10.25, "
                         "\"karat\": \"22\", \"direction\": \"outgoing_virman\", "
                         "\"source_person\": \"Ali Veli\", \"target_person\": \"Ayşe Kaya\", "
                         "\"exchange_items\": []}"));
  const auto back = crm::HistoryDescription::read(written);
  ASSERT_TRUE(back.is_json());
  EXPECT_EQ(back.main_desc(), QString::fromUtf8("VİRMAN ÇIKIŞ -> Ayşe Kaya"));
  EXPECT_DOUBLE_EQ(back.gram(), 10.25);
  EXPECT_EQ(back.direction(), "outgoing_virman");
  EXPECT_TRUE(back.exchange_items().isEmpty());
}

TEST(CrmHistoryDescription, WritersTextsAndKeyOrder) {
  // Quantity and weights have three decimals and commas for thousands. Parts without content
  // disappear together with their punctuation: a zero fine weight drops the part after the slash,
  // a zero gross weight next to it drops the whole bracket, and an empty note drops the trailing "
  // - ".
  EXPECT_EQ(crm::stock_entry_main_desc(2, "22 Ayar", 10.5, 9.6, "Düğün"),
            QString::fromUtf8("2.000 22 Ayar (10.500 Brüt gr / 9.600 Has gr) - Düğün"));
  EXPECT_EQ(crm::stock_entry_main_desc(1250, "Çeyrek", 0, 0, ""), QString::fromUtf8("1,250.000 Çeyrek"));
  EXPECT_EQ(crm::stock_entry_main_desc(1, "Hurda", 3.25, 0, ""), QString::fromUtf8("1.000 Hurda (3.250 Brüt gr)"));
  EXPECT_EQ(crm::transfer_main_desc(true, "Ayşe Kaya"), QString::fromUtf8("VİRMAN ÇIKIŞ -> Ayşe Kaya"));
  EXPECT_EQ(crm::transfer_main_desc(false, "Ali Veli"), QString::fromUtf8("VİRMAN GİRİŞ <- Ali Veli"));
  // Unlike the stock entry text, the quantity has no padded decimals here: 2 stays "2" and 1.5
  // stays "1.5".
  EXPECT_EQ(crm::cash_sale_main_desc(2, "Bilezik", true), QString::fromUtf8("2 Bilezik (Satış) - Peşin"));
  EXPECT_EQ(crm::cash_sale_main_desc(1.5, "Hurda", false), QString::fromUtf8("1.5 Hurda (Alış) - Peşin"));
  EXPECT_EQ(crm::fine_gold_entry_description("Emanet", 1000, "TRY", 2500, 0.4),
            QString::fromUtf8("Emanet | 1,000 TRY / 2,500.0000 TRY = 0.400 gr Has"));
  // The fine weight is printed from the last argument and not worked out again. 1234.5 / 76.12346
  // is about 16.2171, which would show as 16.217, while the 16.2176 passed in shows as 16.218. An
  // empty first text also drops its " | ".
  EXPECT_EQ(crm::fine_gold_entry_description("", 1234.5, "USD", 76.12346, 16.2176),
            QString::fromUtf8("1,234.50 USD / 76.1235 USD = 16.218 gr Has"));

  // The pieces mix types on purpose: one gram is text with a decimal comma, one karat has spaces
  // around it, another is a number, and the last piece has a blank karat and no barcode.
  const auto pieces = nlohmann::ordered_json::parse(
      R"([{"gram": 5.5, "karat": "22", "barcode": "SYS-1"}, {"gram": "4,5", "karat": " 14 ", "barcode": "SYS-2"},)"
      R"( {"gram": 1, "karat": 22, "barcode": "SYS-3"}, {"gram": 0, "karat": "  "}])");
  const QString stock = crm::write_history_description(crm::stock_entry_description(
      "3.000 Bilezik", nlohmann::ordered_json::array(), "ProductOut", "Bilezik", 3, "Merkez", pieces));
  // The total is 5.5 + 4.5 + 1 + 0 = 11.0. Karats are trimmed, blanks are dropped and duplicates
  // merged, and "14" precedes "22" although 22 is met first. Barcodes are not filtered: the piece
  // without one adds "", so the list keeps one entry per piece in the same order.
  EXPECT_EQ(stock, QString::fromUtf8(
                       "{\"main_desc\": \"3.000 Bilezik\", \"exchange_items\": [], \"mode\": \"ProductOut\", "
                       "\"main_product\": \"Bilezik\", \"main_qty\": 3.0, \"main_depot\": \"Merkez\", "
                       "\"main_total_gram\": 11.0, \"main_karats\": [\"14\", \"22\"], "
                       "\"barcodes\": [\"SYS-1\", \"SYS-2\", \"SYS-3\", \"\"]}"));

  const QString transfer = crm::write_history_description(crm::transfer_description(
      "VİRMAN GİRİŞ <- Ali", "VirmanPayable", "Bilezik", 2, 10, "22", "incoming_virman", "Ali", "Ayşe"));
  // The integers 2 and 10 passed in are written as 2.0 and 10.0. This writer adds no
  // exchange_items member, and reading such a text gives an empty list.
  EXPECT_EQ(transfer, QString::fromUtf8(
                          "{\"main_desc\": \"VİRMAN GİRİŞ <- Ali\", \"mode\": \"VirmanPayable\", "
                          "\"asset_type\": \"Bilezik\", \"amount\": 2.0, \"gram\": 10.0, \"karat\": \"22\", "
                          "\"direction\": \"incoming_virman\", \"source_person\": \"Ali\", \"target_person\": \"Ayşe\"}"));

  const auto source_leg = nlohmann::ordered_json::parse(R"({"amount": 100.0, "type": "USD", "account": null, "side": "source"})");
  const auto dest_leg = nlohmann::ordered_json::parse(R"({"amount": 1.0, "type": "Çeyrek", "account": null, "side": "dest"})");
  const QString exchange = crm::write_history_description(
      crm::exchange_description("Dolar bozdurma", source_leg, dest_leg, "ExchangeReceivable"));
  // The source leg comes before the destination leg, and both are copied with their members in
  // order. A null account is written as null instead of being left out.
  EXPECT_EQ(exchange, QString::fromUtf8(
                          "{\"main_desc\": \"Dolar bozdurma\", \"exchange_items\": [{\"amount\": 100.0, "
                          "\"type\": \"USD\", \"account\": null, \"side\": \"source\"}, {\"amount\": 1.0, "
                          "\"type\": \"Çeyrek\", \"account\": null, \"side\": \"dest\"}], \"mode\": \"ExchangeReceivable\"}"));
  const auto read_back = crm::HistoryDescription::read(exchange);
  ASSERT_EQ(read_back.exchange_items().size(), 2);
  EXPECT_EQ(crm::json_member_text(read_back.exchange_items()[0], "side"), "source");

  const QString sale = crm::write_history_description(
      crm::cash_sale_description("1 Bilezik (Satış) - Peşin", "ProductOut", "Bilezik", 1, "Merkez", {"SYS-9"}));
  // Without a tax argument the object ends at the barcodes, with no empty or null tax member.
  EXPECT_EQ(sale, QString::fromUtf8(
                      "{\"main_desc\": \"1 Bilezik (Satış) - Peşin\", \"mode\": \"ProductOut\", "
                      "\"main_product\": \"Bilezik\", \"main_qty\": 1.0, \"main_depot\": \"Merkez\", "
                      "\"barcodes\": [\"SYS-9\"]}"));
  const auto taxed = crm::cash_sale_description("x", "ProductOut", "Bilezik", 1, "Merkez", {},
                                                nlohmann::ordered_json::parse(R"({"total": 1.5})"));
  // back() gives the member added last, so this shows that a tax snapshot goes at the end. dump()
  // writes without spaces, unlike write_history_description.
  EXPECT_EQ(std::string(taxed.back().dump()), R"({"total":1.5})");
}

// Sale counts as outgoing and Purchase as incoming, also with the "(POS)" suffix. The Paid part of
// the name is what separates ScrapPaidIn from ScrapIn. A transfer mode such as VirmanPayable is
// not outgoing, so its direction has to be taken from elsewhere.
TEST(CrmHistoryDescription, ModeVocabulary) {
  EXPECT_TRUE(crm::is_outgoing_mode("ZiynetOut"));
  EXPECT_TRUE(crm::is_outgoing_mode("ProductSale (POS)"));
  EXPECT_TRUE(crm::is_incoming_mode("ScrapPurchase (POS)"));
  EXPECT_TRUE(crm::is_incoming_mode("CashIn"));
  EXPECT_TRUE(crm::is_bedelli_mode("ScrapPaidIn"));
  EXPECT_FALSE(crm::is_bedelli_mode("ScrapIn"));
  EXPECT_FALSE(crm::is_outgoing_mode("VirmanPayable"));
}

// With an empty language table the titles are the built-in Turkish ones. A mode is searched for a
// stock word and then for a movement word. Without a stock word, as in "CashIn", the result is the
// caller's fallback, which is empty in this table.
TEST(CrmStockLabels, TitlesOfModesWithoutLanguageTexts) {
  const core::SafeLangDict lang;
  struct Case {
    QString mode;
    QString expected;
  };
  const QList<Case> cases = {
      {"ProductIn", "Altın Alış"},
      {"ProductOut", "Altın Satış"},
      {"ProductPaidIn", "Bedelli Altın Girişi"},
      {"ProductPaidOut", "Bedelli Altın Çıkışı"},  // PaidOut is tested before Out
      {"ZiynetOut", "Ziynet Satış"},
      {"ZiynetPaidOut", "Bedelli Ziynet Çıkışı"},
      {"ScrapIn", "Hurda Alış"},
      {"ScrapPaidIn", "Bedelli Hurda Girişi"},
      {"ZiynetSale (POS)", "Ziynet Satış"},
      {"ScrapPurchase (POS)", "Hurda Alış"},
      {"ZiynetScrapOut", "Ziynet Satış"},  // Ziynet wins over Scrap
      {"Product", "Altın Alış"},           // stock word, no movement word, empty fallback
      {"CashIn", ""},
      {"CashOut", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crm::_get_stock_event_title_for_mode(lang, c.mode), c.expected) << c.mode.toStdString();
  }
  EXPECT_EQ(crm::_get_stock_event_title_for_mode(lang, "CashOut", "NAKİT ÇIKIŞ"), "NAKİT ÇIKIŞ");
  // A stock word without a movement word also yields the fallback when there is one. Only an empty
  // fallback leads to the purchase label, as the "Product" row shows.
  EXPECT_EQ(crm::_get_stock_event_title_for_mode(lang, "Scrap", "Eski Başlık"), "Eski Başlık");
}

TEST(CrmStockLabels, LanguageTextsAndFallbacks) {
  // The table is filled step by step and each check depends on the inserts above it, so these
  // lines cannot be reordered freely.
  core::SafeLangDict lang;
  EXPECT_EQ(crm::_get_stock_label(lang, "Ziynet", "sale"), "Ziynet Satış");
  EXPECT_EQ(crm::_get_stock_label(lang, "Cash", "purchase"), "Altın Alış");  // unknown type
  lang.insert("ziynet_sale", QString(""));
  EXPECT_EQ(crm::_get_stock_label(lang, "Ziynet", "sale"), "Ziynet Satış");  // empty text
  lang.insert("ziynet_sale", QString("Sikke Satışı"));
  EXPECT_EQ(crm::_get_stock_label(lang, "Ziynet", "sale"), "Sikke Satışı");
  // For the bedelli kinds a "paid" key is accepted as a substitute. It is used here while the
  // "bedelli" key is absent, and loses to that key once it is inserted below.
  lang.insert("scrap_paid_exit", QString("Hurda Bedelli Çıkış"));
  EXPECT_EQ(crm::_get_stock_label(lang, "Scrap", "bedelli_exit"), "Hurda Bedelli Çıkış");
  lang.insert("scrap_bedelli_exit", QString("Hurda Takas Çıkışı"));
  EXPECT_EQ(crm::_get_stock_label(lang, "Scrap", "bedelli_exit"), "Hurda Takas Çıkışı");
  lang.insert("product_sale", QString("Ürün Satışı"));
  // An unknown stock type borrows the product label, including a product text from the table.
  EXPECT_EQ(crm::_get_stock_label(lang, "Cash", "sale"), "Ürün Satışı");
  lang.insert("scrap_sale", QString(""));
  // product_sale is filled by now, so this result shows that an empty scrap text falls back to the
  // built-in scrap label and not to the product one.
  EXPECT_EQ(crm::_get_stock_label(lang, "Scrap", "sale"), "Hurda Satış");  // present but empty
  lang.insert("ziynet_paid_entry", QString("Sikke Takas Girişi"));
  EXPECT_EQ(crm::_get_stock_label(lang, "Ziynet", "bedelli_entry"), "Sikke Takas Girişi");
  EXPECT_EQ(crm::_get_stock_event_title_for_mode(lang, "ZiynetPaidIn"), "Sikke Takas Girişi");
  // Here "Cash" gives the fallback, whereas _get_stock_label turns the same unknown type into the
  // product label. The title lookup must find a stock word before it asks for a label.
  EXPECT_EQ(crm::_get_stock_event_title_for_mode(lang, "CashPaidIn"), "");
  EXPECT_EQ(crm::_get_stock_event_title_for_mode(lang, "CashPaidIn", "Bedelli"), "Bedelli");
  EXPECT_EQ(crm::_get_stock_event_title_for_mode(lang, "ScrapZiynetIn"), "Ziynet Alış");  // coins win
  // The captions of the scrap action buttons with an empty language table.
  const core::SafeLangDict empty;
  QStringList captions;
  // The captions appear in the order of STOCK_LABEL_KINDS, so comparing the whole list fixes both
  // the number of kinds and their sequence: purchase, sale, bedelli entry, bedelli exit.
  for (const char* kind : crm::STOCK_LABEL_KINDS) captions << crm::_get_stock_label(empty, "Scrap", kind);
  EXPECT_EQ(captions, QStringList({"Hurda Alış", "Hurda Satış", "Bedelli Hurda Girişi", "Bedelli Hurda Çıkışı"}));
}

}  // namespace
