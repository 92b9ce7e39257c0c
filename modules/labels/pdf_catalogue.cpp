/*
 * Adds one entry to a PDF's catalogue by appending to its bytes, and writes text as a PDF string.
 * add_catalogue_entry works from the end of the file: the last startxref gives the newest
 * cross-reference section, its trailer names the catalogue object, and the /Prev offsets are
 * followed until a section places that object. The dictionary found there is copied with the new
 * entry into an appended object, followed by a one-object section and a trailer. Cross-reference
 * data is read in its plain table form only. A failed check throws through fail(), so the caller
 * never receives a half-built file.
 */
#include "modules/labels/pdf_catalogue.h"

#include "core/errors.h"

#include <QRegularExpression>

#include <optional>

namespace labels {
namespace {

// Previous sections a trailer may point back to before the catalogue must have been found.
constexpr int kMaxSections = 64;

[[noreturn]] void fail(const char* what) {
  throw core::RidodaError(QStringLiteral("PDF kataloğu güncellenemedi: ") + QString::fromLatin1(what));
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

qsizetype skip_space(const QByteArray& pdf, qsizetype at) {
  while (at < pdf.size() && is_space(pdf.at(at))) ++at;
  return at;
}

// The decimal number at `at` (after white space); moves `at` past it.
std::optional<qint64> read_number(const QByteArray& pdf, qsizetype& at) {
  at = skip_space(pdf, at);
  // At most 18 digits are taken: a qint64 holds any such number, so the conversion below cannot
  // overflow.
  const qsizetype start = at;
  while (at < pdf.size() && at - start < 18 && pdf.at(at) >= '0' && pdf.at(at) <= '9') ++at;
  if (at == start) return std::nullopt;
  return pdf.mid(start, at - start).toLongLong();
}

// The dictionary "<< ... >>" starting at `open`: the index just past its closing ">>". Literal and
// hex strings inside are skipped so their brackets do not count.
qsizetype dictionary_end(const QByteArray& pdf, qsizetype open) {
  int depth = 0;
  for (qsizetype i = open; i < pdf.size(); ++i) {
    const char c = pdf.at(i);
    if (c == '(') {
      int parens = 1;
      for (++i; i < pdf.size() && parens > 0; ++i) {
        if (pdf.at(i) == '\\') ++i;
        else if (pdf.at(i) == '(') ++parens;
        else if (pdf.at(i) == ')') --parens;
      }
      // The inner loop ends one past the closing bracket; stepping back lets the outer ++i land on
      // the next unread character.
      --i;
    } else if (c == '<' && i + 1 < pdf.size() && pdf.at(i + 1) == '<') {
      ++depth;
      ++i;
    } else if (c == '>' && i + 1 < pdf.size() && pdf.at(i + 1) == '>') {
      ++i;
      // Both characters of a pair are consumed, so ">>>>" closes two levels and not three.
      if (--depth == 0) return i + 1;
    } else if (c == '<') {
      const qsizetype close = pdf.indexOf('>', i);
      if (close < 0) break;
      i = close;
    }
  }
  fail("sözlük kapanmıyor");
}

struct Trailer {
  QByteArray dictionary;  // "<< ... >>"
  // Stays -1 when the trailer has no "/Root n g R" reference; the caller tests for that.
  qint64 root_number = -1;
  qint64 root_generation = 0;
  std::optional<qint64> prev;
};

Trailer parse_trailer(const QByteArray& pdf, qsizetype at) {
  const qsizetype open = pdf.indexOf("<<", at);
  if (open < 0) fail("trailer sözlüğü yok");
  Trailer trailer;
  trailer.dictionary = pdf.mid(open, dictionary_end(pdf, open) - open);
  // Latin-1 maps each byte to one character, so binary bytes in the dictionary survive the
  // conversion.
  const QString text = QString::fromLatin1(trailer.dictionary);
  static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d{1,10})\\s+(\\d{1,5})\\s+R"));
  static const QRegularExpression prev(QStringLiteral("/Prev\\s+(\\d{1,18})"));
  if (const auto m = root.match(text); m.hasMatch()) {
    trailer.root_number = m.captured(1).toLongLong();
    trailer.root_generation = m.captured(2).toLongLong();
  }
  if (const auto m = prev.match(text); m.hasMatch()) trailer.prev = m.captured(1).toLongLong();
  return trailer;
}

// Walks the cross-reference section at `offset`: the offset it gives object `number`, if any, and
// the index where its trailer keyword begins.
std::optional<qint64> find_in_section(const QByteArray& pdf, qint64 offset, qint64 number, qsizetype& trailer_at) {
  qsizetype at = skip_space(pdf, offset);
  if (!pdf.mid(at, 4).startsWith("xref")) fail("çapraz başvuru tablosu yok");
  at += 4;
  std::optional<qint64> found;
  for (;;) {
    at = skip_space(pdf, at);
    if (pdf.mid(at, 7) == "trailer") {
      trailer_at = at;
      return found;
    }
    // A subsection starts with its first object number and its entry count, then holds 20 bytes
    // per entry. With "1 6", object 4 is the entry 60 bytes in.
    const auto first = read_number(pdf, at);
    const auto count = read_number(pdf, at);
    if (!first || !count || *count < 0) fail("çapraz başvuru bölümü okunamadı");
    at = skip_space(pdf, at);
    if (at + *count * 20 > pdf.size()) fail("çapraz başvuru tablosu kesik");
    if (number >= *first && number < *first + *count) {
      const QByteArray entry = pdf.mid(at + (number - *first) * 20, 20);
      // An entry is ten offset digits, a space, five generation digits, a space and the type
      // letter, which puts the letter at index 17. A free entry leaves `found` as it was. The walk
      // goes on after a hit because the trailer follows the last subsection.
      if (entry.size() == 20 && entry.at(17) == 'n') found = entry.left(10).toLongLong();
    }
    at += *count * 20;
  }
}

}  // namespace

QByteArray pdf_literal_string(const QString& text) {
  // Balanced brackets may stand as they are; otherwise every bracket is escaped.
  int depth = 0;
  // The depth must also never fall below zero: ")(" ends at 0 but is not balanced, so both
  // brackets get escaped, while "a(b)" stays as it is.
  bool balanced = true;
  for (const QChar c : text) {
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')') && --depth < 0) balanced = false;
  }
  balanced = balanced && depth == 0;
  QByteArray out("(");
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '\\' || (!balanced && (u == '(' || u == ')'))) out += '\\';
    out += u <= 0xFF ? char(u) : '?';
  }
  out += ')';
  return out;
}

QByteArray add_catalogue_entry(const QByteArray& pdf, const QByteArray& name, const QByteArray& value) {
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (startxref < 0) fail("startxref yok");
  qsizetype at = startxref + 9;
  const auto last_xref = read_number(pdf, at);
  if (!last_xref || *last_xref >= pdf.size()) fail("startxref okunamadı");

  qsizetype trailer_at = 0;
  // Object -1 matches no subsection; this call only locates the newest trailer.
  find_in_section(pdf, *last_xref, -1, trailer_at);
  const Trailer trailer = parse_trailer(pdf, trailer_at);
  if (trailer.root_number < 0) fail("katalog başvurusu yok");

  std::optional<qint64> catalogue_offset;
  std::optional<qint64> section = *last_xref;
  // Sections run from newest to oldest and the first hit ends the loop, so an older copy of the
  // catalogue never replaces a newer one. The limit also ends a /Prev chain that loops back on
  // itself.
  for (int n = 0; n < kMaxSections && section && !catalogue_offset; ++n) {
    qsizetype section_trailer = 0;
    catalogue_offset = find_in_section(pdf, *section, trailer.root_number, section_trailer);
    section = parse_trailer(pdf, section_trailer).prev;
  }
  if (!catalogue_offset || *catalogue_offset >= pdf.size()) fail("katalog nesnesi bulunamadı");

  const QByteArray object_header =
      QByteArray::number(trailer.root_number) + ' ' + QByteArray::number(trailer.root_generation) + " obj";
  const qsizetype header_at = skip_space(pdf, *catalogue_offset);
  // The offset must lead to the very object the trailer names, for example "5 0 obj", before its
  // dictionary is copied.
  if (pdf.mid(header_at, object_header.size()) != object_header) fail("katalog nesnesi beklenen yerde değil");
  const qsizetype open = pdf.indexOf("<<", header_at + object_header.size());
  if (open < 0) fail("katalog sözlüğü yok");
  const QByteArray catalogue = pdf.mid(open, dictionary_end(pdf, open) - open);
  const QByteArray key = '/' + name;
  // The lookahead keeps longer names apart: adding "Lang" is not refused because of "/Language".
  if (QRegularExpression(QRegularExpression::escape(QString::fromLatin1(key)) + QStringLiteral("(?![A-Za-z0-9])"))
          .match(QString::fromLatin1(catalogue))
          .hasMatch())
    fail("katalogda bu girdi zaten var");

  QByteArray out = pdf;
  if (!out.endsWith('\n')) out += '\n';
  // Each offset is the size of `out` just before the text it points to is appended, so these steps
  // must keep their order.
  const qint64 object_offset = out.size();
  out += object_header + '\n' + catalogue.chopped(2) + key + ' ' + value + "\n>>\nendobj\n";
  const qint64 xref_offset = out.size();
  // The old /Prev is taken out because a new one is added below. The other keys are carried over;
  // /Size still fits, as the update reuses an existing object number.
  QByteArray trailer_dictionary = trailer.dictionary.chopped(2);
  trailer_dictionary = QString::fromLatin1(trailer_dictionary)
                           .remove(QRegularExpression(QStringLiteral("/Prev\\s+\\d+")))
                           .toLatin1();
  // The padding and the " n \n" ending make the entry exactly 20 bytes (10 + 1 + 5 + 4), the fixed
  // size find_in_section relies on.
  out += "xref\n" + QByteArray::number(trailer.root_number) + " 1\n" +
         QByteArray::number(object_offset).rightJustified(10, '0') + ' ' +
         QByteArray::number(trailer.root_generation).rightJustified(5, '0') + " n \n";
  out += "trailer\n" + trailer_dictionary + "/Prev " + QByteArray::number(*last_xref) + "\n>>\nstartxref\n" +
         QByteArray::number(xref_offset) + "\n%%EOF\n";
  return out;
}

}  // namespace labels
