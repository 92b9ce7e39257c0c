/*
 * Checks key derivation, the stored hash text, the older digests and the two setting normalisers
 * as plain functions, without a database. Where the salt is given, the result is compared with a
 * fixed text; where it is drawn, the test checks the form and then verifies the password against
 * it. The stored form is the salt in hex, a "$" and the key in hex, and the malformed cases are
 * cut from one good value of that form.
 */
#include "core/auth/auth_repository.h"
#include "core/auth/password_hash.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace core::auth;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// 32 hex digits are a salt of 16 bytes and 64 are a key of 32 bytes, so a stored value has 32 + 1
// + 64 = 97 characters. Only lower case is accepted here, although verification also takes upper
// case.
const QRegularExpression kStoredForm(QStringLiteral("^[0-9a-f]{32}\\$[0-9a-f]{64}$"));

}  // namespace

// RFC 7914, section 11: the two PBKDF2-HMAC-SHA256 vectors.
TEST(AuthHash, Pbkdf2KnownAnswers) {
  // 64 bytes are two SHA-256 blocks, so this also covers how the blocks are numbered and joined,
  // which a key of 32 bytes would not reach.
  EXPECT_EQ(pbkdf2_sha256("passwd", "salt", 1, 64),
            hex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
  EXPECT_EQ(pbkdf2_sha256("Password", "NaCl", 80000, 64),
            hex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
  // The stored form's own parameters: 100000 iterations, 32 bytes.
  EXPECT_EQ(pbkdf2_sha256("password", "salt"),
            hex("0394a2ede332c9a13eb82e9b24631604c31df978b4e2f0fbd2c549944f9d79a5"));
}

TEST(AuthHash, GivenSaltGivesFixedTextOverUtf8) {
  // The salt bytes 0 to 15 appear as 000102...0f before the "$". "Ş" takes two bytes in UTF-8, so
  // the 8 characters are hashed as 9 bytes; any other encoding would give a different key.
  QByteArray salt;
  for (int i = 0; i < 16; ++i) salt.append(static_cast<char>(i));
  const QString expected = QStringLiteral(
      "000102030405060708090a0b0c0d0e0f$601e96d66d9e953f0391c208be471c14bd23b8dbb3a15898903250d00354e856");
  EXPECT_EQ(make_password_hash(QStringLiteral("Şifre123"), salt), expected);
  EXPECT_EQ(make_password_hash(QStringLiteral("Şifre123"), salt), expected);
}

TEST(AuthHash, FreshSaltsDiffer) {
  const QString a = make_password_hash(QStringLiteral("gizli"));
  const QString b = make_password_hash(QStringLiteral("gizli"));
  // An empty salt counts as none: a fresh one is drawn.
  const QString c = make_password_hash(QStringLiteral("gizli"), QByteArray());
  for (const QString& h : {a, b, c}) {
    EXPECT_EQ(h.size(), 97);
    EXPECT_TRUE(kStoredForm.match(h).hasMatch()) << h.toStdString();
    EXPECT_TRUE(verify_pbkdf2_hash(QStringLiteral("gizli"), h));
    // The trailing blank makes it another password: nothing is trimmed before hashing.
    EXPECT_FALSE(verify_pbkdf2_hash(QStringLiteral("gizli "), h));
  }
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
}

TEST(AuthHash, MalformedStoredValuesNeverMatch) {
  // Every case below is tried with the right password, so a refusal can come only from the form of
  // the stored text. The cuts count on the 97 characters: left(96) leaves 63 key digits, left(95)
  // leaves 62, and mid(33) skips the 32 salt digits together with the "$".
  const QString good = make_password_hash(QStringLiteral("pw"));
  struct Case {
    QString stored;
    bool expected;
  } cases[] = {
      {good, true},
      {good.toUpper(), true},                                   // hex of either case decodes
      {QString(), false},
      {QStringLiteral("$"), false},                             // empty key never has 32 bytes
      {good + QStringLiteral("$00"), false},                    // a second "$"
      {good.left(96), false},                                   // odd-length key
      {good.left(95), false},                                   // key of 31 bytes
      {good.left(31) + good.mid(32), false},                    // odd-length salt
      {QStringLiteral("zz") + good.mid(2), false},              // no hex
      {good.mid(33), false},                                    // no "$" at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(verify_pbkdf2_hash(QStringLiteral("pw"), c.stored), c.expected) << c.stored.toStdString();
}

TEST(AuthHash, EmptySaltAndEmptyPassword) {
  // Verification accepts a stored value with nothing before the "$" and derives the key with an
  // empty salt. Creating a hash differs: there an empty salt is replaced by a fresh one.
  EXPECT_TRUE(verify_pbkdf2_hash(QStringLiteral("x"),
                                 QStringLiteral("$db22662b865e03ccaba6d0c51acc57b8365b72fee6baa929a5618fe377b29d09")));
  // The empty password is hashed like any other.
  const QString h = make_password_hash(QString());
  EXPECT_TRUE(verify_pbkdf2_hash(QString(), h));
  EXPECT_FALSE(verify_pbkdf2_hash(QStringLiteral(" "), h));
}

TEST(AuthHash, LegacyDigestsCompareExactly) {
  const QString md5 = QStringLiteral("ff170e1b84b05183c67ae78519b35506");  // "gizli"
  EXPECT_TRUE(is_legacy_hash(md5));
  EXPECT_TRUE(verify_legacy_hash(QStringLiteral("gizli"), md5));
  EXPECT_FALSE(verify_legacy_hash(QStringLiteral("Gizli"), md5));
  // The digest is compared as text, so its case matters. In the current form the hex is decoded
  // first, and upper case passes.
  EXPECT_FALSE(verify_legacy_hash(QStringLiteral("gizli"), md5.toUpper()));
  // 32 characters with a "$" are the current form, not a digest.
  const QString with_dollar = QStringLiteral("0123456789abcdef$0123456789abcde");
  // 16 + 1 + 15 characters make the length of an MD5 digest, so the length alone must not decide
  // the form.
  EXPECT_EQ(with_dollar.size(), 32);
  EXPECT_FALSE(is_legacy_hash(with_dollar));
}

// A shared prefix is not enough: "abc" and "abcd" agree in three bytes and still differ. Two empty
// arrays count as equal.
TEST(AuthHash, ConstantTimeEqualsLengthsAndBytes) {
  EXPECT_TRUE(constant_time_equals("abc", "abc"));
  EXPECT_FALSE(constant_time_equals("abc", "abd"));
  EXPECT_FALSE(constant_time_equals("abc", "abcd"));
  EXPECT_TRUE(constant_time_equals(QByteArray(), QByteArray()));
}

// QByteArray::fromHex skips characters that are not hex, while this decoder gives no value for
// them or for an odd number of digits. Empty text decodes to an empty array, not to a missing
// value, so a caller that needs a certain length has to check it.
TEST(AuthHash, StrictHexDecoding) {
  EXPECT_EQ(decode_hex_strict(QStringLiteral("0aFf")), std::optional<QByteArray>(hex("0aff")));
  EXPECT_FALSE(decode_hex_strict(QStringLiteral("0a0")));
  EXPECT_FALSE(decode_hex_strict(QStringLiteral("0g")));
  EXPECT_FALSE(decode_hex_strict(QStringLiteral(" 0a")));
  EXPECT_EQ(decode_hex_strict(QString()), std::optional<QByteArray>(QByteArray()));
}

// Text is trimmed and read without regard to case. A number is true when it is not zero, whether
// it comes as a number or as text, so "0.5" is true. Anything not recognised is false, including a
// quoted "1".
TEST(AuthSettings, NormalizeBool) {
  struct Case {
    QVariant value;
    bool expected;
  } cases[] = {
      {QVariant(), false},
      {true, true},
      {false, false},
      {1, true},
      {0, false},
      {2.5, true},
      {0.0, false},
      {QStringLiteral("true"), true},
      {QStringLiteral("Yes"), true},
      {QStringLiteral("  on "), true},
      {QStringLiteral("y"), true},
      {QStringLiteral("2"), true},         // the JSON number 2
      {QStringLiteral("0.5"), true},
      {QStringLiteral("0"), false},
      {QStringLiteral("off"), false},
      {QStringLiteral("null"), false},
      {QStringLiteral("None"), false},
      {QStringLiteral(""), false},
      {QStringLiteral("   "), false},
      {QStringLiteral("[1]"), false},      // a JSON list
      {QStringLiteral("\"1\""), false},    // a JSON text
      {QStringLiteral("not json"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(_normalize_bool_setting(c.value), c.expected) << c.value.toString().toStdString();
}

// Quotes are removed only when the whole text is one JSON string, and the content is trimmed again
// afterwards. The text "a" "b" begins and ends with a quote but is two strings, so it stays as it
// is. Expecting QString() also covers empty results, since Qt treats null and empty strings as
// equal in a comparison.
TEST(AuthSettings, NormalizeString) {
  struct Case {
    QVariant value;
    QString expected;
  } cases[] = {
      {QVariant(), QString()},
      {QStringLiteral("  abc$def  "), QStringLiteral("abc$def")},
      {QStringLiteral("\" abc$def \""), QStringLiteral("abc$def")},
      {QStringLiteral("\""), QStringLiteral("\"")},
      {QStringLiteral("\"broken"), QStringLiteral("\"broken")},
      {QStringLiteral("\"a\" \"b\""), QStringLiteral("\"a\" \"b\"")},
      {QStringLiteral(""), QString()},
      {42, QStringLiteral("42")},
  };
  for (const Case& c : cases) EXPECT_EQ(_normalize_string_setting(c.value), c.expected) << c.value.toString().toStdString();
}
