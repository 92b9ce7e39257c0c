/*
 * Copies an SQL text character by character and calls back at each %s that stands in plain SQL, so
 * that the caller can put a value's text there. A small state machine tracks whether the position
 * is inside a string, a backquoted name or a comment; there %s is copied as ordinary text.
 */
#include "core/database/db_connector.h"

namespace core::detail {

QString scan_placeholders(const QString& sql, const std::function<void(QString& out)>& on_placeholder) {
  enum class Mode { Plain, Apostrophe, Quote, Backquote, LineComment, BlockComment };
  QString out;
  out.reserve(sql.size() + 16);
  Mode mode = Mode::Plain;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql.at(i);
    const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
    switch (mode) {
      case Mode::LineComment:
        out += c;
        if (c == u'\n') mode = Mode::Plain;
        ++i;
        continue;
      case Mode::BlockComment:
        out += c;
        if (c == u'*' && next == u'/') {
          out += next;
          mode = Mode::Plain;
          i += 2;
        } else {
          ++i;
        }
        continue;
      case Mode::Apostrophe:
      case Mode::Quote: {
        out += c;
        const QChar closing = mode == Mode::Apostrophe ? u'\'' : u'"';
        // A backslash takes the next character with it, so in 'it\'s %s' the escaped apostrophe
        // does not end the string and %s stays text.
        if (c == u'\\' && i + 1 < n) {
          out += next;
          i += 2;
          continue;
        }
        if (c == closing) mode = Mode::Plain;
        ++i;
        continue;
      }
      case Mode::Backquote:
        out += c;
        if (c == u'`') mode = Mode::Plain;
        ++i;
        continue;
      case Mode::Plain:
        break;
    }
    if (c == u'\'') {
      mode = Mode::Apostrophe;
    } else if (c == u'"') {
      mode = Mode::Quote;
    } else if (c == u'`') {
      mode = Mode::Backquote;
    } else if (c == u'-' && next == u'-') {
      // Two dashes open a comment only before a blank, a tab, a line break or the end of the text;
      // 5--3 stays arithmetic.
      const QChar after = i + 2 < n ? sql.at(i + 2) : QChar();
      if (i + 2 >= n || after == u' ' || after == u'\t' || after == u'\r' || after == u'\n') {
        out += c;
        out += next;
        mode = Mode::LineComment;
        i += 2;
        continue;
      }
    } else if (c == u'#') {
      mode = Mode::LineComment;
    } else if (c == u'/' && next == u'*') {
      out += c;
      out += next;
      mode = Mode::BlockComment;
      i += 2;
      continue;
    } else if (c == u'%' && next == u's') {
      // The callback gets the output built so far and may append to it; the two characters of %s
      // are skipped, not copied.
      on_placeholder(out);
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace core::detail
