// Person lookups, debt records, the customer ledger and the customer copy against the real server.

#include "core/records/data_manager.h"
#include "core/records/records_people.h"
#include "core/decimal.h"
#include "modules/crm/customer_copy.h"
#include "modules/crm/customer_history_manager.h"
#include "modules/crm/debt_manager.h"
#include "modules/crm/person_manager.h"
#include "modules/crm/person_names.h"
#include "core/text_case.h"
#include "support/test_database.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <memory>

namespace {

using core::db::CustomerHistoryEvent;
using core::db::DataManager;
using core::db::DebtRecord;
using core::db::Person;

// Fixture with two profiles in one database. The managers share a single DataManager opened on
// "Merkez", so what a test writes through them belongs to that profile. Rows in "Şube" are there
// to show that reads stay inside their own profile. Helpers that write SQL directly exist for
// states a test must control exactly, such as ids, creation times or odd spellings.
class CrmDatabaseTest : public testsupport::DatabaseTest {
 protected:
  // The order matters: the base class must run first because add_profile already uses db(), and
  // both profiles must be in the table before the DataManager is opened by the name "Merkez".
  void SetUp() override {
    DatabaseTest::SetUp();
    add_profile(QStringLiteral("Merkez"));
    branch_id_ = add_profile(QStringLiteral("Şube"));
    data_ = std::make_unique<DataManager>(db(), QStringLiteral("Merkez"));
    persons_ = std::make_unique<crm::PersonManager>(*data_);
    debts_ = std::make_unique<crm::DebtManager>(*data_);
    history_ = std::make_unique<crm::CustomerHistoryManager>(*data_);
  }

  // Takes things down in reverse order of construction: the managers were built on *data_, and
  // data_ on db(), so each goes before what it refers to, and the base class comes last.
  void TearDown() override {
    history_.reset();
    debts_.reset();
    persons_.reset();
    data_.reset();
    DatabaseTest::TearDown();
  }

  // Inserts the profile row directly and returns its new id. Passing 0 for is_active makes a
  // profile that exists but must not be offered as a copy target.
  QString add_profile(const QString& name, int is_active = 1) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    db().execute(QStringLiteral("INSERT INTO profiles (id, name, is_active) VALUES (%s, %s, %s)"),
                 {id, name, is_active});
    return id;
  }

  // Adds through the manager, as the program would. The returned record carries the id its row is
  // stored under, which the tests then use for deleting or comparing.
  Person add_person(const QString& full_name, const QString& phone = QString()) {
    Person person{.full_name = full_name, .phone_number = phone};
    persons_->add_item(person);
    return person;
  }

  // Gives the stored spelling, not the typed one, so a test can tell which row answered. Nobody
  // found is nullopt, which stays distinct from a person with an empty name. The QVariant
  // parameter lets a test pass a null value too.
  std::optional<QString> found_name(const QVariant& typed) {
    const auto person = persons_->find_by_attribute(QStringLiteral("full_name"), typed);
    if (!person) return std::nullopt;
    return person->full_name;
  }

  // Rows written past the manager, as older or synced rows may stand; ids in reverse order of the
  // list so that id order differs from it.
  void insert_persons(const QStringList& stored) {
    // With three names the first gets "p0003" and the last "p0001". The padding to four digits
    // keeps string order equal to number order, which holds up to 9999 names; beyond that "p10000"
    // would sort before "p9999".
    for (int i = 0; i < stored.size(); ++i) {
      db().execute(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                   {QStringLiteral("p%1").arg(stored.size() - i, 4, 10, QChar('0')), data_->profile_id, stored[i]});
    }
  }

  // The name insert_persons stored under `id`.
  static QString stored_name(const QStringList& stored, const QString& id) {
    // Reverses the numbering of insert_persons: with three names, "p0003" gives 3 - 3 = 0, the
    // first entry. It needs the very list that was inserted and an id made there; an id from
    // elsewhere, such as "a-1", would give an index outside the list.
    return stored[stored.size() - id.mid(1).toInt()];
  }

  // The person id the rules give when applied to every live row in id order, as before the
  // lookup used the name index.
  std::optional<QString> full_scan(const QString& typed) {
    // Reference answer for the lookup tests, in three steps: the exact query, then an equal key,
    // then the longest stored name that begins the typed text. It reads every live row of the
    // profile instead of index ranges, so a difference from found_id points at the ranges. A
    // change to the name rules has to be made here as well.
    const QString profile = data_->profile_id;
    const QString cleaned = crm::clean_person_name(typed);
    const QString key = crm::person_lookup_key(cleaned);
    // Typed text that leaves an empty key names nobody. Without this return, it would equal the
    // key of any stored name that also reduces to nothing.
    if (key.isEmpty()) return std::nullopt;
    const QString folded = core::unicode_casefold(cleaned);
    // The comparison here is the server's, not the folding rule's. A plain equality on full_name
    // cannot meet a name stored with leading blanks, so those rows are let in by LIKE ' %' and
    // then judged by LOWER(TRIM()). Ordering by id makes the smallest id win among names the
    // server holds equal.
    const auto exact = db().fetch_one(
        QStringLiteral("SELECT id FROM persons WHERE profile_id = %s AND is_deleted = 0 AND (full_name = %s "
                       "OR full_name LIKE ' %') AND LOWER(TRIM(full_name)) = %s ORDER BY id LIMIT 1"),
        {profile, folded, folded});
    if (exact) return exact->value("id").toString();
    const core::Rows all = db().fetch_all(
        QStringLiteral("SELECT id, full_name FROM persons WHERE profile_id = %s AND is_deleted = 0 ORDER BY id"),
        {profile});
    // The prefix candidate is only remembered, because a row with an equal key may still come
    // later and must win over it. Starting the length at -1 lets the first match of whatever
    // length be taken.
    std::optional<QString> best;
    qsizetype best_length = -1;
    for (const core::Row& row : all) {
      const QString name = row.value("full_name").toString();
      const QString candidate = crm::person_lookup_key(name);
      // An equal key ends the search at once, and since the rows come in id order it is the
      // smallest such id.
      if (candidate == key) return row.value("id").toString();
      // Length is measured on the key, not on the stored text, so extra blanks do not make a name
      // longer. For "Ali Veli Can 0532" the keys of "Ali", "Ali Veli" and "Ali Veli Can" count 3,
      // 8 and 12, and the last wins. The strict comparison leaves a tie with the smaller id.
      if (crm::is_prefix_match(cleaned, name) && candidate.size() > best_length) {
        best = row.value("id").toString();
        best_length = candidate.size();
      }
    }
    return best;
  }

  // Compares by id instead of name, because several stored rows may share a spelling or a key and
  // the tests must know which of them was chosen.
  std::optional<QString> found_id(const QString& typed) {
    const auto person = persons_->find_by_attribute(QStringLiteral("full_name"), typed);
    return person ? std::optional<QString>(person->id) : std::nullopt;
  }

  // A ledger line written straight into the table, with a chosen creation time.
  void add_history_row(const QString& person, const QString& event_date, const QString& created_at,
                       const QVariant& currency, const QString& debt, const QString& credit,
                       const QString& profile_id = QString()) {
    // The event date is also written as the description, so a test can recognise a line by its
    // full time even where event_date is read back without seconds. Amounts are bound as decimals
    // made from text, which avoids rounding through a double. An empty profile_id means the
    // fixture's own profile.
    db().execute(QStringLiteral(
                     "INSERT INTO customer_history_events (id, profile_id, person_full_name, "
                     "event_date, event_type, description, debt_original, credit_original, "
                     "currency, created_at) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)"),
                 {QUuid::createUuid().toString(QUuid::WithoutBraces),
                  profile_id.isEmpty() ? data_->profile_id : profile_id, person, event_date,
                  QStringLiteral("Test"), event_date, QVariant::fromValue(core::Decimal::from_string(debt)),
                  QVariant::fromValue(core::Decimal::from_string(credit)), currency, created_at});
  }

  QString branch_id_;  // the second profile, "Şube"
  // Declared ahead of the managers, so that plain member destruction would also release it after
  // them.
  std::unique_ptr<DataManager> data_;
  std::unique_ptr<crm::PersonManager> persons_;
  std::unique_ptr<crm::DebtManager> debts_;
  std::unique_ptr<crm::CustomerHistoryManager> history_;
};

// ---- person lookups ----

TEST_F(CrmDatabaseTest, NamesStoredWithLeadingBlanksAndTwinsAreFoundAsBefore) {
  // Written past the manager, as older rows may stand: leading blanks, and two rows that the
  // comparison cannot tell apart, where the one with the smaller id is the answer.
  const QString profile = data_->profile_id;
  // "b-2" is inserted before "b-1", so an answer that followed the order of insertion instead of
  // the id would be wrong here.
  db().execute(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES "
                              "('a-1', %s, '   Zeki Öz'), ('b-2', %s, 'MELEK SU'), ('b-1', %s, 'Melek Su  ')"),
               {profile, profile, profile});
  // The name comes back exactly as stored, with its leading blanks; trimming serves the comparison
  // only.
  EXPECT_EQ(found_name(QStringLiteral("zeki öz")), QStringLiteral("   Zeki Öz"));
  EXPECT_EQ(found_name(QStringLiteral("Melek Su")), QStringLiteral("Melek Su  "));

  // The name index can narrow the lookup (on a table this small the server may still prefer
  // reading it; bench_ten_years shows the effect on 50,000 people).
  const auto plan = db().fetch_one(
      QStringLiteral("EXPLAIN SELECT * FROM persons WHERE profile_id = %s AND is_deleted = 0 "
                     "AND (full_name = %s OR full_name LIKE ' %') AND LOWER(TRIM(full_name)) = %s ORDER BY id LIMIT 1"),
      {profile, QStringLiteral("melek su"), QStringLiteral("melek su")});
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->value(QStringLiteral("possible_keys")).toString().contains(QStringLiteral("idx_persons_profile_name")));
}

TEST_F(CrmDatabaseTest, FindByFullNameExactAndByKey) {
  add_person(QStringLiteral("Ali Veli"));
  add_person(QStringLiteral("Ayşe  Kaya"));  // two blanks as stored

  // One row of the table: the typed text, and the stored spelling expected back, where nullopt
  // means that nobody may be found.
  struct Case {
    QString typed;
    std::optional<QString> expected;
  };
  const QList<Case> cases = {
      {"  ALI   VELI ", "Ali Veli"},      // exact query, up to case and blanks
      {"Ali Veli.", "Ali Veli"},         // exact query misses, the keys agree
      {"..ali veli -", "Ali Veli"},
      {"Ayşe Kaya", "Ayşe  Kaya"},      // stored inner blanks are not collapsed by the query
      {"Ali", std::nullopt},            // a beginning of a stored name finds nobody
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"...", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(found_name(c.typed), c.expected) << c.typed.toStdString();
  }
  // A null value is accepted and finds nobody, just like the empty and blank texts above.
  EXPECT_FALSE(found_name(QVariant()).has_value());
  // The resolved name has its blanks tidied: the row holds "Ayşe  Kaya" with two blanks, yet the
  // result has one. It therefore need not equal the stored full_name byte for byte.
  EXPECT_EQ(persons_->resolve_person_name(QStringLiteral("  Ayşe   Kaya ")), QStringLiteral("Ayşe Kaya"));
  EXPECT_FALSE(persons_->resolve_person_name(QStringLiteral("Mehmet")).has_value());
}

TEST_F(CrmDatabaseTest, FindByFullNamePrefixUpToWordBreakLongestWins) {
  // Each name is a beginning of the next, so one typed text can match up to three rows and the
  // choice among them is what gets tested.
  add_person(QStringLiteral("Ali"));
  add_person(QStringLiteral("Ali Veli"));
  add_person(QStringLiteral("Ali Veli Can"));

  struct Case {
    QString typed;
    std::optional<QString> expected;
  };
  // In "Ali Veli - 0532 111 22 33" both "Ali" and "Ali Veli" end at a word break, and the longer
  // one is taken. In "Alican" the stored "Ali" is followed by a letter, so it does not count and
  // nobody is left.
  const QList<Case> cases = {
      {"Ali Veli - 0532 111 22 33", "Ali Veli"},
      {"Ali Veli Can 0532", "Ali Veli Can"},  // the longest stored name at the head wins
      {"ali veli-can", "Ali Veli"},           // "-can" is not the stored " Can"
      {"Ali Velioğlu", "Ali"},                // "Veli" is not a whole word here, "Ali" is
      {"Alican", std::nullopt},
      {"-Ali Veli", "Ali Veli"},              // keys drop edge separators
      {"-Ali Veli 0532", std::nullopt},       // the prefix rule keeps the leading hyphen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(found_name(c.typed), c.expected) << c.typed.toStdString();
  }
}

// The lookup of a name not stored reads only index ranges now; what a reading of every live
// person in id order finds by the same rules must stay the answer.
TEST_F(CrmDatabaseTest, NameLookupFindsWhatAFullScanFinds) {
  // The list mixes names that are beginnings of each other with edge separators, tabs, no-break
  // spaces and different dashes. "%", "_" and the backslash have a meaning of their own in LIKE
  // patterns, so names holding them check that typed text is matched literally.
  insert_persons({
      "Ali",        "Ali Veli",     "ALI VELI CAN",  "ali veli.",     "  Ali  Veli  Can",  "-Ayşe Kaya",
      "\tAyşe",     "…Ayşe",        "Ayşe Kaya - ",  "ÖZGÜR ŞEN",     "Özgür",            "İsmail Er",
      "ismail",     "Işık Ilgaz",   "100% Altın",    "a_b Kuyum",     "a\\b",             "Mehmet, Usta",
      "Mehmet",     "\u00A0Mehmet Usta", "—Mehmet Usta", "Zeki", "zeki", ".", "Mehmet\tUsta Bey",
      "Mehmet\u00A0 Usta Can", "Mehmet  -Usta",
  });
  // "p000" sorts before "p0001", so this deleted row would be the first one seen if the is_deleted
  // condition were dropped.
  db().execute(QStringLiteral("INSERT INTO persons (id, profile_id, full_name, is_deleted) VALUES ('p000', %s, 'Silinen Kişi', 1)"),
               {data_->profile_id});
  // Better answers in the other profile, first in id order, must stay unseen.
  for (const char* other : {"Ali Veli Can Bey", "Yok Böyle", "mehmet usta bey"}) {
    // The "a-" ids sort ahead of all the "p" ids. "Yok Böyle" is stored only here, so finding it
    // from the other profile would show a missing profile condition.
    db().execute(QStringLiteral("INSERT INTO persons (id, profile_id, full_name) VALUES (%s, %s, %s)"),
                 {QStringLiteral("a-%1").arg(QString::fromUtf8(other)), branch_id_, QString::fromUtf8(other)});
  }
  const QStringList typed{
      "Ali Veli Can Bey", "ali veli", "Ali Veli - 0532", "AYŞE KAYA", "Ayşe Kaya, 0532", "-ayşe", "ayşe hanım",
      "özgür şen.", "Özgür Bey", "İSMAİL ER", "ismail er", "Işık ılgaz", "100% altın", "A_B kuyum",
      "a\\b", "mehmet usta", "Mehmet, Usta 12", "MEHMET", "zeki", "Silinen Kişi", "Yok Böyle", "...", "Al",
      "mehmet usta bey 1", "Mehmet Usta Can", "mehmet -usta", "Mehmet - Usta",
  };
  // Two ways of searching are compared, not a fixed answer, so the typed list can grow freely.
  // Agreement that nobody matches, as for "Yok Böyle", passes as well.
  for (const QString& name : typed) EXPECT_EQ(found_id(name), full_scan(name)) << name.toStdString();
}

// The index ranges use the server's collation, where "ß" is not "ss" and "İ" is one letter; the
// lookup must still find every name the folding rule matches.
TEST_F(CrmDatabaseTest, FoldedSpellingsFindWhatTheRuleFinds) {
  // The stored names hold letters whose folded form has a different length or is another
  // character: "ß" becomes "ss", the Kelvin sign becomes "k", and some accents are stored as
  // separate combining marks.
  const QStringList stored{
      "Straße Kuyumculuk", "GROẞ Altın",        "İSTANBUL KUYUM",   "ırmak ışık",       "Irmak Işık",
      "I\u0307zmir Döviz",  "Mu\u0308s\u0327teri Bir", "Müşteri Bir", "\u212Aemal Usta", "ﬅüdyo Gümüş",
      "ΣΟΦΊΑ Σ",           "Ἀθῆναι",            "ǅemal",            "ﬁliz",             "Ǉubica",
  };
  insert_persons(stored);
  struct Case {
    QString typed;
    std::optional<QString> expected;  // the full name found, where the rule alone decides
  };
  // Both sides are folded before they are compared. "İZMIR DÖVIZ" has "İ" folding to "i" plus
  // U+0307, and the stored "I" plus U+0307 folds to the same two characters, so they meet. "ΣΟΦΊΑ
  // ς" meets "ΣΟΦΊΑ Σ" because both forms of sigma fold to "σ".
  const QList<Case> cases = {
      {"STRASSE KUYUMCULUK", "Straße Kuyumculuk"},
      {"strasse kuyumculuk - 0532", "Straße Kuyumculuk"},
      {"STRAẞE KUYUMCULUK.", "Straße Kuyumculuk"},
      {"Strase Kuyumculuk", std::nullopt},
      {"gross altın", "GROẞ Altın"},
      {"i\u0307stanbul kuyum", "İSTANBUL KUYUM"},
      {"İstanbul Kuyum Bey", "İSTANBUL KUYUM"},
      {"İZMIR DÖVIZ", "I\u0307zmir Döviz"},
      {"İZMİR DÖVİZ", std::nullopt},  // "i̇" against a stored "i": only the collation may let it through
      {"IRMAK Işık", std::nullopt},
      {"IRMAK IŞIK", std::nullopt},
      {"ırmak ışık.", "ırmak ışık"},
      {"MU\u0308S\u0327TERI BIR", "Mu\u0308s\u0327teri Bir"},
      {"müşteri bir 2", "Müşteri Bir"},
      {"kemal usta", "\u212Aemal Usta"},
      {"STÜDYO GÜMÜŞ", "ﬅüdyo Gümüş"},
      {"σοφία σ", "ΣΟΦΊΑ Σ"},
      {"ΣΟΦΊΑ ς", "ΣΟΦΊΑ Σ"},
      {"ἀθῆναι", "Ἀθῆναι"},
      {"ǆemal", "ǅemal"},
      {"FILIZ", "ﬁliz"},
      {"ǉubica", "Ǉubica"},
  };
  for (const Case& c : cases) {
    const auto id = found_id(c.typed);
    EXPECT_EQ(id, full_scan(c.typed)) << c.typed.toStdString();
    // Here nullopt does not claim that nobody is found, unlike in the other case tables. It only
    // skips the fixed name, because the server's collation may have a say; agreement with
    // full_scan has already been checked.
    if (!c.expected) continue;
    // Stops the test before the empty optional would be dereferenced on the next line.
    ASSERT_TRUE(id) << c.typed.toStdString();
    EXPECT_EQ(stored_name(stored, *id), *c.expected) << c.typed.toStdString();
  }
}

// Every character that case folding changes, stored at a name's head and inside its first word,
// is found from the folded spelling: what the collation leaves level with the folded piece and
// what needs a range of its own are both covered.
TEST_F(CrmDatabaseTest, EveryFoldedCharacterFindsItsName) {
  QStringList stored;
  // Walks all Unicode code points and keeps those ICU reports as changing under case folding, so
  // the set follows the ICU data in use instead of a list kept by hand.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_CASEFOLDED)) continue;
    const QString letter = QString::fromUcs4(&c, 1);
    // The running number equals the entry's index, since the size is read before the name is
    // appended. It keeps names apart whose letters fold alike, such as "K" and the Kelvin sign,
    // both of which give "kak" before the number.
    stored << letter + QStringLiteral("a") + letter + QStringLiteral(" %1").arg(stored.size());
  }
  insert_persons(stored);
  for (int i = 0; i < stored.size(); ++i) {
    // The added word stops the typed text from equalling the stored name, so the answer has to
    // come from the prefix rule. That rule ends at a word break, which is why a name ending in 1
    // is not taken for one ending in 10.
    const QString typed = core::unicode_casefold(stored[i]) + QStringLiteral(" bey");
    const auto id = found_id(typed);
    // A miss turns into an empty string instead of ending the test, so one run reports every
    // character that fails.
    EXPECT_EQ(id ? stored_name(stored, *id) : QString(), stored[i]) << typed.toStdString();
  }
}

TEST_F(CrmDatabaseTest, FindByFullNameTurkishCapitalsAndScope) {
  add_person(QStringLiteral("ALİ VELİ"));
  // "İ" folds to "i" + U+0307, so "Ali Veli." meets neither the query nor the key of "ALİ VELİ".
  EXPECT_FALSE(found_name(QStringLiteral("Ali Veli.")).has_value());
  // Here both sides carry the same "İ", so the folded beginnings agree and the prefix rule finds
  // the name.
  EXPECT_EQ(found_name(QStringLiteral("ALİ VELİ - borç")), QStringLiteral("ALİ VELİ"));

  // Deleted persons and persons of another profile are nobody here.
  const Person gone = add_person(QStringLiteral("Mehmet Öz"));
  ASSERT_TRUE(persons_->delete_item(gone.id));
  EXPECT_FALSE(found_name(QStringLiteral("Mehmet Öz")).has_value());
  // A second DataManager on the same database, opened on the other profile; only the profile
  // differs between the two managers.
  DataManager branch(db(), QStringLiteral("Şube"));
  crm::PersonManager branch_persons(branch);
  branch_persons.add_item(Person{.full_name = QStringLiteral("Zeynep Ak")});
  EXPECT_FALSE(found_name(QStringLiteral("Zeynep Ak")).has_value());
  // The same person is found from her own profile, which shows that the miss above comes from the
  // profile and not from a failed insert.
  EXPECT_TRUE(branch_persons.find_by_attribute(QStringLiteral("full_name"), QStringLiteral("zeynep ak.")));
}

TEST_F(CrmDatabaseTest, ExactQueryFollowsTheCollation) {
  // The single-row query compares as the column's collation does (ı, i and İ equal, ş equal to
  // s); only the scan applies the folding rules, so what the query lets through stands.
  add_person(QStringLiteral("ALİ VELİ"));
  add_person(QStringLiteral("IŞIK"));
  // The server treats "İ" and "i" as equal, so the exact query succeeds although the folded keys
  // of the two spellings differ. With a full stop after the name, the same spelling finds nobody.
  EXPECT_EQ(found_name(QStringLiteral("Ali Veli")), QStringLiteral("ALİ VELİ"));
  EXPECT_EQ(found_name(QStringLiteral("isik")), QStringLiteral("IŞIK"));
  // With a full stop the query misses, and the scan's keys tell the names apart.
  EXPECT_FALSE(found_name(QStringLiteral("isik.")).has_value());
  // Folding turns "I" into a plain "i" and "Ş" into "ş", so the key of "IŞIK" is "işik". That
  // equals this text once its stop is dropped, whereas "isik" still has the wrong "s".
  EXPECT_EQ(found_name(QStringLiteral("işik.")), QStringLiteral("IŞIK"));
}

TEST_F(CrmDatabaseTest, OtherAttributesUseThePlainLookup) {
  add_person(QStringLiteral("Ali Veli"), QStringLiteral("0532 111 22 33"));
  const auto by_phone = persons_->find_by_attribute(QStringLiteral("phone_number"), QStringLiteral("0532 111 22 33"));
  ASSERT_TRUE(by_phone);
  EXPECT_EQ(by_phone->full_name, QStringLiteral("Ali Veli"));
  // Only "full_name" itself gets the name rules.
  EXPECT_FALSE(persons_->find_by_attribute(QStringLiteral("Full_Name"), QStringLiteral("Ali Veli.")));
  // The trailing full stop is the probe: the name rules drop it, and a plain comparison of the
  // column does not.
  EXPECT_TRUE(persons_->find_by_attribute(QStringLiteral("full_name"), QStringLiteral("Ali Veli.")));
}

TEST_F(CrmDatabaseTest, NamesAndSearch) {
  EXPECT_TRUE(persons_->get_person_names().isEmpty());
  add_person(QStringLiteral("Zeki"), QStringLiteral("0555 000"));
  add_person(QStringLiteral("Ahmet"), QStringLiteral("0532 123"));
  add_person(QStringLiteral("Ahmet"));
  const Person gone = add_person(QStringLiteral("Burak"));
  ASSERT_TRUE(persons_->delete_item(gone.id));
  // Live names come sorted, although Zeki was added first, and two people of the same name both
  // stay in the list.
  EXPECT_EQ(persons_->get_person_names(), QStringList({"Ahmet", "Ahmet", "Zeki"}));

  // An empty search text returns nobody, not everybody.
  EXPECT_TRUE(persons_->search_persons(QString()).empty());
  // "32 1" sits in the middle of "0532 123", so the phone number is searched for a part, not only
  // from its beginning.
  const auto by_phone = persons_->search_persons(QStringLiteral("32 1"));
  ASSERT_EQ(by_phone.size(), 1u);
  EXPECT_EQ(by_phone[0].full_name, QStringLiteral("Ahmet"));
  // "_" keeps its LIKE meaning: any one character.
  EXPECT_EQ(persons_->search_persons(QStringLiteral("Z_k")).size(), 1u);
  EXPECT_TRUE(persons_->search_persons(QStringLiteral("Burak")).empty());

  // The four i's are one letter to the search, whichever the name and the text hold, as the
  // column's collation compares them.
  add_person(QStringLiteral("Ayşe Yılmaz"));
  add_person(QStringLiteral("İlker Işık"));
  add_person(QStringLiteral("MAHİR"));
  // Collects all names found, so the comparisons below fail on an extra person as well as on a
  // missing one.
  const auto names_found = [this](const QString& text) {
    QStringList out;
    for (const Person& person : persons_->search_persons(text)) out << person.full_name;
    return out;
  };
  for (const char* text : {"YILMAZ", "Yilmaz", "yılmaz", "yIlmaz"})
    EXPECT_EQ(names_found(QString::fromUtf8(text)), QStringList{QStringLiteral("Ayşe Yılmaz")}) << text;
  for (const char* text : {"ilker", "İLKER", "ILKER", "IŞIK", "ışık", "işik"})
    EXPECT_EQ(names_found(QString::fromUtf8(text)), QStringList{QStringLiteral("İlker Işık")}) << text;
  EXPECT_EQ(names_found(QStringLiteral("mahır")), QStringList{QStringLiteral("MAHİR")});

  // Makes exactly fifty matches, "Müşteri 00" to "Müşteri 49", so that the first search returns
  // them all and the next person is the first one past the limit.
  for (int i = 0; i < 50; ++i) add_person(QStringLiteral("Müşteri %1").arg(i, 2, 10, QLatin1Char('0')));
  const auto many = persons_->search_persons(QStringLiteral("Müşteri"));
  EXPECT_EQ(many.size(), 50u);
  add_person(QStringLiteral("Müşteri 50"));
  // Fifty-one people match now, but the result stays at fifty: the search is capped.
  EXPECT_EQ(persons_->search_persons(QStringLiteral("Müşteri")).size(), 50u);
}

// ---- debt records ----

TEST_F(CrmDatabaseTest, DebtRoundTripRenamesColumnsAndFindsPerson) {
  // The person must exist before the debt is added, because the debt's person_id is found from the
  // name when it is written.
  const Person person = add_person(QStringLiteral("Ali Veli"));
  // The two dates are given in different forms on purpose, one as day.month.year and one as
  // year-month-day. Both must reach the date columns and come back as day.month.year.
  DebtRecord debt{.record_type = QStringLiteral("Receivable"),
                  .person_full_name = QStringLiteral("Ali Veli"),
                  .transaction_date = QStringLiteral("07.03.2024"),
                  .debt_type = QStringLiteral("Product"),
                  .original_amount = 1250.5,
                  .currency = QStringLiteral("TRY"),
                  .product_type = QStringLiteral("Bilezik"),
                  .product_quantity = 3.0,
                  .description = QStringLiteral("Bilezik borcu"),
                  .due_date = QStringLiteral("2024-04-01")};
  debts_->add_item(debt);

  // Reads the raw row past the manager, since a round trip through it alone could not show under
  // which column names the values are stored: debt_type goes to debt_category and product_type to
  // product_name.
  const auto row = db().fetch_one(QStringLiteral("SELECT * FROM debt_records WHERE id = %s"), {debt.id});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value("debt_category").toString(), QStringLiteral("Product"));
  EXPECT_EQ(row->value("product_name").toString(), QStringLiteral("Bilezik"));
  EXPECT_EQ(row->value("person_id").toString(), person.id);
  EXPECT_EQ(row->value("transaction_date").toDate(), QDate(2024, 3, 7));
  EXPECT_EQ(row->value("due_date").toDate(), QDate(2024, 4, 1));
  // A payment date that was not given is stored as NULL, not as an empty or zero date, and reads
  // back as an empty string.
  EXPECT_TRUE(row->value("payment_date").isNull());
  EXPECT_FALSE(row->contains("debt_type"));
  EXPECT_FALSE(row->contains("product_type"));

  const auto back = debts_->find_by_id(debt.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->debt_type, QStringLiteral("Product"));
  EXPECT_EQ(back->product_type, QStringLiteral("Bilezik"));
  EXPECT_DOUBLE_EQ(back->product_quantity, 3.0);
  EXPECT_DOUBLE_EQ(back->original_amount, 1250.5);
  EXPECT_DOUBLE_EQ(back->paid_amount_base, 0.0);
  EXPECT_EQ(back->transaction_date, QStringLiteral("07.03.2024"));
  EXPECT_EQ(back->due_date, QStringLiteral("01.04.2024"));
  EXPECT_EQ(back->payment_date, QString());
  EXPECT_FALSE(back->is_paid);
  EXPECT_EQ(back->status, QStringLiteral("Active"));
  EXPECT_EQ(back->profile_id, QString());  // not read into the record
  EXPECT_TRUE(QDateTime::fromString(back->created_at, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
      << back->created_at.toStdString();

  // Updating through the manager writes the renamed columns again.
  ASSERT_TRUE(debts_->update_item(debt.id, {{QStringLiteral("product_type"), QStringLiteral("Kolye")},
                                            {QStringLiteral("is_paid"), true},
                                            {QStringLiteral("payment_date"), QStringLiteral("10.03.2024")}}));
  // The update was given the record's field names, not the column names, so reading the debt again
  // shows that the change reached the renamed columns.
  const auto paid = debts_->find_by_id(debt.id);
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->product_type, QStringLiteral("Kolye"));
  EXPECT_TRUE(paid->is_paid);
  EXPECT_EQ(paid->payment_date, QStringLiteral("10.03.2024"));
}

TEST_F(CrmDatabaseTest, DebtPersonIdForUnknownAndEmptyNames) {
  DebtRecord unknown{.record_type = QStringLiteral("Payable"), .person_full_name = QStringLiteral("Kimse"),
                     .transaction_date = QStringLiteral("01.02.2024"), .debt_type = QStringLiteral("Cash")};
  DebtRecord nameless{.record_type = QStringLiteral("Payable"), .person_full_name = QString(),
                      .transaction_date = QStringLiteral("01.02.2024"), .debt_type = QStringLiteral("Cash")};
  debts_->add_item(unknown);
  debts_->add_item(nameless);
  const auto a = db().fetch_one(QStringLiteral("SELECT person_id FROM debt_records WHERE id = %s"), {unknown.id});
  const auto b = db().fetch_one(QStringLiteral("SELECT person_id FROM debt_records WHERE id = %s"), {nameless.id});
  ASSERT_TRUE(a && b);
  // A name that matches nobody leaves the link NULL, while an empty name stores an empty string.
  // Both would read as "" through toString(), so only the isNull() checks tell the two apart.
  EXPECT_TRUE(a->value("person_id").isNull());
  EXPECT_FALSE(b->value("person_id").isNull());
  EXPECT_EQ(b->value("person_id").toString(), QString());
}

TEST_F(CrmDatabaseTest, DebtRowsWrittenByOthersMapSafely) {
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // Leaves due_date out and stores NULL as the paid amount, which the manager's own records do not
  // do. Reading must turn the first into an empty string and the second into 0.0.
  db().execute(QStringLiteral(
                   "INSERT INTO debt_records (id, profile_id, person_full_name, record_type, "
                   "transaction_date, debt_category, original_amount, currency, product_name, "
                   "product_quantity, paid_amount_base, is_paid, status) VALUES "
                   "(%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, NULL, 1, %s)"),
               {id, data_->profile_id, QStringLiteral("Ali"), QStringLiteral("Receivable"),
                QDate(2024, 3, 7), QStringLiteral("Product"),
                QVariant::fromValue(core::Decimal::from_string("0")), QStringLiteral("EUR"),
                QStringLiteral("Bilezik"), QVariant::fromValue(core::Decimal::from_string("3.0000")),
                QStringLiteral("Paid")});
  const auto debt = debts_->find_by_id(id);
  ASSERT_TRUE(debt);
  EXPECT_EQ(debt->debt_type, QStringLiteral("Product"));
  EXPECT_EQ(debt->product_type, QStringLiteral("Bilezik"));
  EXPECT_DOUBLE_EQ(debt->product_quantity, 3.0);
  EXPECT_DOUBLE_EQ(debt->paid_amount_base, 0.0);
  EXPECT_TRUE(debt->is_paid);
  EXPECT_EQ(debt->transaction_date, QStringLiteral("07.03.2024"));
  EXPECT_EQ(debt->due_date, QString());
}

TEST_F(CrmDatabaseTest, DebtQueriesLeaveOutDeletedAndPaid) {
  // Adds one cash debt of 100 and returns it with its id; only person, type, date and the paid
  // flag vary, as these are what the queries filter and sort by.
  auto make = [&](const QString& person, const QString& type, const QString& date, bool paid) {
    DebtRecord d{.record_type = type, .person_full_name = person, .transaction_date = date,
                 .debt_type = QStringLiteral("Cash"), .original_amount = 100.0, .is_paid = paid};
    debts_->add_item(d);
    return d;
  };
  // The later debt is added before the earlier one, so a list in order of insertion would not pass
  // for one in order of date.
  const DebtRecord late = make("Ali Veli", "Receivable", "05.03.2024", false);
  const DebtRecord early = make("Ali Veli", "Receivable", "01.03.2024", false);
  const DebtRecord payable = make("Ali Veli", "Payable", "02.03.2024", false);
  make("Ali Veli", "Receivable", "03.03.2024", true);
  const DebtRecord removed = make("Ali Veli", "Receivable", "04.03.2024", false);
  make("Ayşe Kaya", "Receivable", "01.01.2024", false);
  ASSERT_TRUE(debts_->delete_item(removed.id));

  auto ids = [](const crm::DebtManager::RecordList& list) {
    QStringList out;
    for (const auto& d : list) out << d.id;
    return out;
  };
  const auto receivables = debts_->get_debts_by_type(QStringLiteral("Receivable"));
  // The fourth of these is the paid debt: the query by type leaves out deleted debts only, while
  // the pending query leaves out paid ones too.
  EXPECT_EQ(receivables.size(), 4u);  // Ali's three live ones and Ayşe's; the deleted one is gone
  EXPECT_EQ(receivables.front().person_full_name, QStringLiteral("Ayşe Kaya"));

  // Open debts: unpaid and not deleted, oldest first; a deleted debt does not count as open.
  EXPECT_EQ(ids(debts_->get_pending_debts_by_person(QStringLiteral("Ali Veli"))),
            QStringList({early.id, payable.id, late.id}));
  EXPECT_EQ(ids(debts_->get_pending_debts_by_person(QStringLiteral("Ali Veli"), QString())),
            QStringList({early.id, payable.id, late.id}));
  EXPECT_EQ(ids(debts_->get_pending_debts_by_person(QStringLiteral("Ali Veli"), QStringLiteral("Payable"))),
            QStringList({payable.id}));
  // The name is compared as a whole here; the beginnings accepted in person lookups play no part.
  EXPECT_TRUE(debts_->get_pending_debts_by_person(QStringLiteral("Ali Vel")).empty());
}

// ---- customer ledger ----

TEST_F(CrmDatabaseTest, HistoryWrittenThroughTheManagerReadsBack) {
  CustomerHistoryEvent event{.person_full_name = QStringLiteral("Ali Veli"),
                             .event_date = QStringLiteral("2024-03-07T14:05:09"),
                             .event_type = QStringLiteral("NAKİT GİRİŞ (TAHSİLAT)"),
                             .description = QStringLiteral("Peşinat"),
                             .credit_original = 400.0,
                             .currency = QStringLiteral("TRY"),
                             .transaction_amount = 400.0};
  history_->add_item(event);
  const auto lines = history_->get_all_by_person(QStringLiteral("Ali Veli"));
  ASSERT_EQ(lines.size(), 1u);
  // The seconds are dropped on reading: 14:05:09 comes back as 14:05.
  EXPECT_EQ(lines[0].event_date, QStringLiteral("07.03.2024 14:05"));
  EXPECT_EQ(lines[0].event_type, QStringLiteral("NAKİT GİRİŞ (TAHSİLAT)"));
  EXPECT_DOUBLE_EQ(lines[0].credit_original, 400.0);
  EXPECT_EQ(lines[0].currency, QStringLiteral("TRY"));
  EXPECT_FALSE(lines[0].related_id.has_value());

  // The ledger has no soft delete: removing a line removes its row.
  ASSERT_TRUE(history_->delete_item(event.id));
  EXPECT_FALSE(db().fetch_one(QStringLiteral("SELECT id FROM customer_history_events WHERE id = %s"), {event.id}));
  EXPECT_TRUE(history_->get_all_by_person(QStringLiteral("Ali Veli")).empty());
}

TEST_F(CrmDatabaseTest, HistoryFilteredByWholeDays) {
  const QString other_profile = branch_id_;
  // This line ends one second before the 7th begins, and the one at midnight on the 8th follows
  // just after it ends; together they fix both edges of the day. Two lines share 12:00:00 and
  // differ only in creation time, to test how ties are ordered.
  add_history_row("Ali Veli", "2024-03-06 23:59:59", "2024-03-06 23:59:59", "TRY", "1", "0");
  add_history_row("Ali Veli", "2024-03-07 00:00:00", "2024-03-07 00:00:01", "TRY", "1", "0");
  add_history_row("Ali Veli", "2024-03-07 12:00:00", "2024-03-07 12:00:02", "TRY", "1", "0");
  add_history_row("Ali Veli", "2024-03-07 12:00:00", "2024-03-07 12:00:05", "TRY", "1", "0");
  add_history_row("Ali Veli", "2024-03-07 23:59:59", "2024-03-07 23:59:59", "TRY", "1", "0");
  add_history_row("Ali Veli", "2024-03-08 00:00:00", "2024-03-08 00:00:00", "TRY", "1", "0");
  add_history_row("Ayşe Kaya", "2024-03-07 10:00:00", "2024-03-07 10:00:00", "TRY", "1", "0");
  add_history_row("Ali Veli", "2024-03-07 10:00:00", "2024-03-07 10:00:00", "TRY", "1", "0", other_profile);

  // Joins the event time, kept in the description, with the creation time cut to whole seconds and
  // written with a blank instead of "T", so lines of equal event time can be told apart.
  auto stamps = [](const crm::CustomerHistoryManager::RecordList& list) {
    QStringList out;
    for (const auto& e : list) out << e.description + QLatin1Char('|') + e.created_at.left(19).replace('T', ' ');
    return out;
  };
  // The same date at both ends means that whole day. Four of the eight lines qualify: the
  // neighbouring days, the other person and the other profile are left out.
  const auto day = history_->get_history_filtered(QStringLiteral("Ali Veli"), QDate(2024, 3, 7), QDate(2024, 3, 7));
  EXPECT_EQ(stamps(day), QStringList({"2024-03-07 23:59:59|2024-03-07 23:59:59",
                                      "2024-03-07 12:00:00|2024-03-07 12:00:05",
                                      "2024-03-07 12:00:00|2024-03-07 12:00:02",
                                      "2024-03-07 00:00:00|2024-03-07 00:00:01"}));
  EXPECT_EQ(history_->get_history_filtered(QStringLiteral("Ali Veli"), QDate(2024, 3, 6), QDate(2024, 3, 8)).size(), 6u);
  EXPECT_TRUE(history_->get_history_filtered(QStringLiteral("Ali Veli"), QDate(2024, 3, 9), QDate(2024, 3, 9)).empty());
  // An invalid date is refused with an error; it is not read as an open end of the range.
  EXPECT_THROW(history_->get_history_filtered(QStringLiteral("Ali Veli"), QDate(), QDate(2024, 3, 9)),
               core::ValidationError);

  // The full ledger runs oldest first, the reverse of the filtered view, and ties follow suit:
  // entries 2 and 3 are the two noon lines, now with the earlier creation time first.
  const auto all = history_->get_all_by_person(QStringLiteral("Ali Veli"));
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(stamps({all[2], all[3]}), QStringList({"2024-03-07 12:00:00|2024-03-07 12:00:02",
                                                   "2024-03-07 12:00:00|2024-03-07 12:00:05"}));
  EXPECT_EQ(all.front().event_date, QStringLiteral("06.03.2024 23:59"));
}

TEST_F(CrmDatabaseTest, BalanceSqlLeavesOutKarmaAndLinesWithoutCurrency) {
  const QString other_profile = branch_id_;
  add_history_row("Ali Veli", "2024-03-01 10:00:00", "2024-03-01 10:00:00", "TRY", "1000.0000", "0");
  add_history_row("Ali Veli", "2024-03-02 10:00:00", "2024-03-02 10:00:00", "TRY", "0", "400.0000");
  add_history_row("Ali Veli", "2024-03-03 10:00:00", "2024-03-03 10:00:00", "USD", "0", "25.5000");
  add_history_row("Ali Veli", "2024-03-04 10:00:00", "2024-03-04 10:00:00", "Karma", "500.0000", "0");
  add_history_row("Ali Veli", "2024-03-05 10:00:00", "2024-03-05 10:00:00", QVariant(), "700.0000", "0");
  add_history_row("Ali Veli", "2024-03-06 10:00:00", "2024-03-06 10:00:00", "HAS ALTIN", "2.5000", "0");
  add_history_row("Ayşe Kaya", "2024-03-06 10:00:00", "2024-03-06 10:00:00", "TRY", "9999.0000", "0");
  add_history_row("Ali Veli", "2024-03-06 10:00:00", "2024-03-06 10:00:00", "TRY", "9999.0000", "0", other_profile);

  // A balance is debit minus credit in each currency: TRY is 1000 - 400 = 600 and USD is 0 - 25.5
  // = -25.5, so a negative value means that the credits are larger.
  const QMap<QString, double> balance = history_->get_person_balance_sql(QStringLiteral("Ali Veli"));
  EXPECT_EQ(balance.keys(), QStringList({"HAS ALTIN", "TRY", "USD"}));
  EXPECT_DOUBLE_EQ(balance.value("TRY"), 600.0);
  EXPECT_DOUBLE_EQ(balance.value("USD"), -25.5);
  EXPECT_DOUBLE_EQ(balance.value("HAS ALTIN"), 2.5);
  // There is no EUR entry, as the keys above show; the zero is what QMap::value returns for a
  // missing key.
  EXPECT_DOUBLE_EQ(balance.value("EUR"), 0.0);
  EXPECT_TRUE(history_->get_person_balance_sql(QStringLiteral("Kimse")).isEmpty());
}

// ---- copying customers to another profile ----

TEST_F(CrmDatabaseTest, OtherProfilesOffered) {
  add_profile(QStringLiteral("Depo"), 0);
  add_profile(QStringLiteral("Atölye"));
  // The current name is trimmed before it is left out, the inactive "Depo" is not offered, and the
  // rest is sorted by name instead of by creation.
  EXPECT_EQ(crm::other_profile_names(db(), QStringLiteral(" Merkez ")), QStringList({"Atölye", "Şube"}));
  // Without a current name nothing is excluded, so "Merkez" appears too, but the inactive profile
  // still does not.
  EXPECT_EQ(crm::other_profile_names(db(), QString()), QStringList({"Atölye", "Merkez", "Şube"}));
}

TEST_F(CrmDatabaseTest, CopyPersonsSkipsNamesTheTargetHolds) {
  DataManager branch(db(), QStringLiteral("Şube"));
  crm::PersonManager target(branch);
  // These two are the names the target holds beforehand; whether a source name is copied or
  // skipped is decided against them.
  target.add_item(Person{.full_name = QStringLiteral("Ali Veli")});
  target.add_item(Person{.full_name = QStringLiteral("ALİ KAYA")});

  add_person(QStringLiteral("ali veli"));  // clashes: equal after lower-casing
  add_person(QStringLiteral("Ali Veli"));  // clashes
  add_person(QStringLiteral("Ali Kaya"));  // İ lower-cases to i + U+0307: no clash
  add_person(QStringLiteral("Ali Veli "));  // trailing blank: no clash
  add_person(QStringLiteral("Can"));
  add_person(QStringLiteral("CAN"));  // equal to the previous one, but the target had neither
  // The line break in the address and the blanks around the note must survive the copy unchanged.
  Person full{.full_name = QStringLiteral("Ayşe Kaya"), .phone_number = QStringLiteral("0532 000 11 22"),
              .address = QStringLiteral("Çarşı Cad. 5\nKat 2"), .notes = QStringLiteral("  not  ")};
  persons_->add_item(full);
  const Person gone = add_person(QStringLiteral("Silinmiş"));
  ASSERT_TRUE(persons_->delete_item(gone.id));

  // The people added above have already queued events of their own, so the count is taken just
  // before the copy and only the difference is compared.
  const qint64 events_before = db().fetch_one(QStringLiteral(
      "SELECT COUNT(*) AS n FROM local_sync_queue WHERE table_name = 'persons' AND action_type = 'ADD'"))
                                   ->value("n").toLongLong();
  const auto result = crm::copy_persons_to_profile(*persons_, QStringLiteral("Şube"));
  ASSERT_TRUE(result);
  // Seven live people are in the source. "ali veli" and "Ali Veli" are skipped; "Ali Kaya", "Ali
  // Veli " with its blank, "Can", "CAN" and "Ayşe Kaya" are added. The deleted person counts as
  // neither.
  EXPECT_EQ(result->added_count, 5);
  EXPECT_EQ(result->skipped_count, 2);
  EXPECT_EQ(crm::customer_copy_summary(QStringLiteral("Şube"), *result),
            QStringLiteral("İşlem Tamamlandı.\n\nHedef Profil: Şube\nEklenen Müşteri: 5\nAtlanan (Zaten Var): 2"));

  QStringList names = target.get_person_names();
  // Both lists are sorted by the same Qt comparison, because the order in which the database
  // returns names follows its collation and may differ from it.
  names.sort();
  QStringList expected = {"Ali Kaya", "ALİ KAYA", "Ali Veli", "Ali Veli ", "Ayşe Kaya", "Can", "CAN"};
  expected.sort();
  EXPECT_EQ(names, expected);
  const auto copied = target.find_by_attribute(QStringLiteral("phone_number"), QStringLiteral("0532 000 11 22"));
  ASSERT_TRUE(copied);
  // The copy is a new person with an id and a profile of its own, not a second reference to the
  // source row.
  EXPECT_NE(copied->id, full.id);
  EXPECT_EQ(copied->address, full.address);
  EXPECT_EQ(copied->notes, QStringLiteral("  not  "));
  const auto row = db().fetch_one(QStringLiteral("SELECT profile_id FROM persons WHERE id = %s"), {copied->id});
  EXPECT_EQ(row->value("profile_id").toString(), branch.profile_id);
  const qint64 events_after = db().fetch_one(QStringLiteral(
      "SELECT COUNT(*) AS n FROM local_sync_queue WHERE table_name = 'persons' AND action_type = 'ADD'"))
                                  ->value("n").toLongLong();
  // Each copied person queues one ADD event, and the skipped ones queue none.
  EXPECT_EQ(events_after - events_before, 5);
  // The source profile is untouched.
  EXPECT_EQ(persons_->get_all().size(), 7u);

  // A second run finds every name already there.
  const auto again = crm::copy_persons_to_profile(*persons_, QStringLiteral("Şube"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->added_count, 0);
  // All seven are skipped now, including "Ali Kaya" and "Ali Veli ", since the first run put those
  // exact names into the target.
  EXPECT_EQ(again->skipped_count, 7);
}

TEST_F(CrmDatabaseTest, CopyPersonsWithNothingToCopyOrNoTarget) {
  // With nobody to copy the result is empty, which a caller can tell from a finished copy that
  // added 0.
  EXPECT_FALSE(crm::copy_persons_to_profile(*persons_, QStringLiteral("Şube")).has_value());
  // A person has to be present here, as an empty source gives the empty result tested above and
  // would not show what an unknown target does.
  add_person(QStringLiteral("Ali Veli"));
  EXPECT_ANY_THROW(crm::copy_persons_to_profile(*persons_, QStringLiteral("Yok")));
}

}  // namespace
