/*
 * Builds an A4 PDF in memory from cells placed in millimetres and writes it to disk in one go at
 * the end. A cursor (x_, y_) carries the layout: draw_cell draws at it and moves it, and
 * multi_cell breaks text into lines and passes them to draw_cell. The painter starts with the
 * first add_page, so the page direction must be set before that, while fonts and draw colour may
 * be chosen earlier and are applied then. Page changes run the footer() of the old page and the
 * header() of the new one. After output the document is closed and drawing throws.
 */
#include "modules/reports/pdf_cell_writer.h"

#include "core/config.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMutex>
#include <QMutexLocker>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <exception>

namespace reports {
namespace {

constexpr int kCellResolution = 720;  // device units per inch: ten per point
// In millimetres; at the cell resolution this is 0.2 * 720 / 25.4, about 5.67 device units.
constexpr double kLineWidth = 0.2;
// Slack for rounding in sums of millimetres, so that text or a cell that fits exactly does not
// cause a line or page break.
constexpr double kEpsilon = 1e-9;
// How large a font file may be read: DejaVu Sans is under 1 MB.
constexpr qint64 kMaxFontBytes = 32 * 1024 * 1024;

bool is_standard_family(const QString& family) { return family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0; }

// Makes lookups ignore letter case: family "DejaVu" with style "b" gives "dejavu|B".
QString font_key(const QString& family, const QString& style) {
  return family.toLower() + QLatin1Char('|') + style.toUpper();
}

// Registers the font data once per process (the same bytes under the same Qt family every time).
QString register_font_data(const QByteArray& data) {
  static QMutex mutex;
  static QHash<QByteArray, QString> families;
  const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
  // Held through the registration too, so two threads with the same bytes cannot both register
  // them. The hash is computed beforehand to keep the lock short. A failure is not remembered, so
  // a later call tries again.
  QMutexLocker lock(&mutex);
  if (const auto it = families.constFind(digest); it != families.constEnd()) return *it;
  const int id = QFontDatabase::addApplicationFontFromData(data);
  const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
  if (names.isEmpty()) return QString();
  families.insert(digest, names.first());
  return names.first();
}

// The code points of `text` with the index each starts at.
template <class Fn>
void for_each_code_point(const QString& text, Fn&& fn) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = text.at(i);
    // A surrogate without its partner is passed on alone as one unit, so the loop moves forward on
    // broken text too.
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      fn(QChar::surrogateToUcs4(c, text.at(i + 1)), i, qsizetype(2));
      i += 2;
    } else {
      fn(char32_t(c.unicode()), i, qsizetype(1));
      ++i;
    }
  }
}

}  // namespace

PdfCellWriter::PdfCellWriter() {
  // The buffer must be open before the writer starts to use it. Page margins are zero so that
  // device() counts from the paper's edge; kMargin is applied through the cursor instead.
  buffer_.open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(&buffer_);
  writer_->setResolution(kCellResolution);
  writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  FontChoice standard;
  standard.family = QStringLiteral("Arial");
  // Uses apply_font and not set_font, so selected_ stays empty until a caller chooses a font, and
  // add_page can tell the difference.
  apply_font(standard);
}

PdfCellWriter::~PdfCellWriter() {
  // Ends a document that never reached output while the writer and buffer still exist.
  if (painter_ && painter_->isActive()) painter_->end();
}

// Millimetres to device units: 25.4 mm give 720.
double PdfCellWriter::device(double mm) const { return mm * kCellResolution / 25.4; }

QString register_font_file(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw core::RidodaError(QStringLiteral("Yazı tipi dosyası okunamadı: ") + file.errorString());
  // Tested before reading, so an oversized file is not loaded into memory; the read has the same
  // limit.
  if (file.size() > kMaxFontBytes) throw core::RidodaError(QStringLiteral("Yazı tipi dosyası çok büyük."));
  const QString qt_family = register_font_data(file.read(kMaxFontBytes));
  if (qt_family.isEmpty()) throw core::RidodaError(QStringLiteral("Dosya geçerli bir TrueType yazı tipi değil."));
  return qt_family;
}

void write_whole_file(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and puts it in place on commit. After a short write
  // commit is not reached, and a file already at that path stays as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw core::RidodaError(QStringLiteral("Dosya yazılamıyor: ") + path + QStringLiteral(" (") + file.errorString() +
                            QLatin1Char(')'));
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw core::RidodaError(QStringLiteral("Dosya yazılamadı: ") + path + QStringLiteral(" (") + file.errorString() +
                            QLatin1Char(')'));
}

void PdfCellWriter::add_font(const QString& family, const QString& style, const QString& path) {
  const QString key = font_key(family, style);
  // The first registration of a family and style wins; a later path for the same pair is not even
  // opened. A failed registration throws before the insert, so the pair stays unknown.
  if (registered_.contains(key)) return;
  registered_.insert(key, register_font_file(path));
}

// Failure is logged and returned as false, not thrown, which leaves the choice of another font to
// the caller. The log text closes a bracket after the path, so failure_prefix has to open it.
bool PdfCellWriter::add_dejavu_font(const QString& missing_warning, const QString& failure_prefix) {
  // Looked for on every call: a font file put in place while the document is built is taken up.
  const std::optional<QString> path = core::resolve_font_path();
  if (!path) {
    qCWarning(lc_config).noquote() << missing_warning;
    return false;
  }
  try {
    add_font(QStringLiteral("DejaVu"), QString(), *path);
    // The same file serves as bold, because set_font refuses a style that has not been registered.
    // The bytes are recognised by their hash and not registered twice.
    add_font(QStringLiteral("DejaVu"), QStringLiteral("B"), *path);
    return true;
  } catch (const std::exception& e) {
    qCCritical(lc_config).noquote() << failure_prefix + *path + QStringLiteral("): ") + QString::fromUtf8(e.what());
    return false;
  }
}

void PdfCellWriter::set_font(const QString& family, const QString& style, std::optional<double> size_pt) {
  FontChoice choice;
  choice.family = family;
  choice.style = style.toUpper();
  // Without a size the last selected one is kept, or the constructor's default when nothing was
  // selected yet.
  choice.size_pt = size_pt.value_or(selected_ ? selected_->size_pt : font_.size_pt);
  // Tested before any member changes, so after a throw the previous font is still in force.
  if (!is_standard_family(family) && !registered_.contains(font_key(family, choice.style)))
    throw core::RidodaError(QStringLiteral("Tanımsız yazı tipi: ") + family + QLatin1Char(' ') + choice.style);
  selected_ = choice;
  apply_font(choice);
}

// Switches the font in use without touching selected_; add_page relies on that to put a font back.
void PdfCellWriter::apply_font(const FontChoice& choice) {
  font_ = choice;
  standard_font_ = is_standard_family(choice.family);
  const QString key = font_key(choice.family, choice.style);
  if (standard_font_) {
    qfont_ = QFont(QStringLiteral("Arial"));
    qfont_.setStyleHint(QFont::SansSerif);
    qfont_.setBold(choice.style.contains(QLatin1Char('B')));
  } else {
    // Each style draws the outlines of the file it was registered from: a bold style registered
    // from a regular file looks regular.
    qfont_ = QFont(registered_.value(key));
    qfont_.setWeight(QFont::Normal);
  }
  qfont_.setPointSizeF(choice.size_pt);
  qfont_.setKerning(false);  // drawn widths then match the per-character sums the breaking uses
  // Points at the width table of this font, style and size, for example "dejavu|B|12". It must be
  // set with every font change, or char_width would mix the widths of two fonts.
  widths_ = &width_cache_[key + QLatin1Char('|') + QString::number(choice.size_pt)];
  if (painter_ && painter_->isActive()) painter_->setFont(qfont_);
}

// Looked at by draw_cell before it draws, so a change takes effect from the next cell. rect and
// line do not break pages.
void PdfCellWriter::set_auto_page_break(bool on, double margin) {
  auto_page_break_ = on;
  bottom_margin_ = margin;
}

void PdfCellWriter::set_landscape() {
  if (page_ > 0) throw core::RidodaError(QStringLiteral("PDF sayfası başladıktan sonra yönü değiştirilemez."));
  writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
  // These must match the layout given to the writer: cell widths and negative positions are worked
  // out from them.
  page_width_ = 297.0;
  page_height_ = 210.0;
}

// Starting the painter opens the first page, which is why add_page calls newPage only for later
// ones. Pen and font set before this point were only stored and are applied here.
void PdfCellWriter::begin_document() {
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) throw core::RidodaError(QStringLiteral("PDF belgesi başlatılamadı."));
  QPen pen(draw_color_);
  pen.setWidthF(device(kLineWidth));
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  painter_->setFont(qfont_);
}

void PdfCellWriter::add_page() {
  if (closed_) throw core::RidodaError(QStringLiteral("PDF belgesi kapandı."));
  // Remembered before footer() and header() run, as either may select its own font; the body then
  // continues with the font it had. The draw colour is not restored in this way.
  const std::optional<FontChoice> before = selected_;
  if (page_ == 0) {
    begin_document();
  } else {
    // The footer is drawn before newPage, while the old page is still current, and before page_
    // goes up, so it sees the number of the page it closes. The flag stops draw_cell from breaking
    // the page inside it, which would call add_page again.
    in_footer_ = true;
    footer();
    in_footer_ = false;
    if (!writer_->newPage()) throw core::RidodaError(QStringLiteral("PDF sayfası eklenemedi."));
  }
  ++page_;
  x_ = kMargin;
  y_ = kMargin;
  if (before) apply_font(*before);
  in_header_ = true;
  header();
  in_header_ = false;
  if (before) {
    selected_ = before;
    apply_font(*before);
  }
}

// Width in millimetres, measured once per character, font and size. The metrics are taken for the
// PDF writer and not for a screen: an advance of 72 units is 72 * 25.4 / 720 = 2.54 mm.
double PdfCellWriter::char_width(char32_t code_point) {
  if (const auto it = widths_->constFind(code_point); it != widths_->constEnd()) return *it;
  const QFontMetricsF metrics(qfont_, writer_.get());
  const double mm = metrics.horizontalAdvance(QString::fromUcs4(&code_point, 1)) * 25.4 / kCellResolution;
  widths_->insert(code_point, mm);
  return mm;
}

void PdfCellWriter::check_encodable(const QString& text) const {
  if (!standard_font_) return;
  for_each_code_point(text, [](char32_t cp, qsizetype, qsizetype) {
    // With the standard font the limit is U+00FF: "ü" (U+00FC) passes, "ş" (U+015F) throws.
    // Registered fonts are not tested.
    if (cp > 0xFF)
      throw core::RidodaError(QStringLiteral("'") + QString::fromUcs4(&cp, 1) +
                              QStringLiteral("' karakteri standart yazı tipiyle yazılamıyor; DejaVuSans.ttf yazı "
                                             "tipi dosyası gerekli."));
  });
}

double PdfCellWriter::get_string_width(const QString& text) {
  check_encodable(text);
  double width = 0;
  for_each_code_point(text, [&](char32_t cp, qsizetype, qsizetype) { width += char_width(cp); });
  return width;
}

// Lets a caller find the width at which multi_cell need not cut inside a word; the cell margins on
// both sides come on top. The maximum is updated with each character, so the last word counts
// without a space after it.
double PdfCellWriter::get_widest_word_width(const QString& text) {
  check_encodable(text);
  double widest = 0;
  double word = 0;
  for_each_code_point(text, [&](char32_t cp, qsizetype, qsizetype) {
    if (cp == U'\r') return;  // dropped by multi_cell
    if (cp == U' ' || cp == U'\n') {
      word = 0;
      return;
    }
    word += char_width(cp);
    widest = std::max(widest, word);
  });
  return widest;
}

void PdfCellWriter::cell(double w, double h, const QString& text, int border, int ln, const QString& align) {
  draw_cell(w, h, text, border == 1 ? QStringLiteral("LTRB") : QString(), ln, align);
}

void PdfCellWriter::require_page() const {
  if (page_ == 0 || closed_) throw core::RidodaError(QStringLiteral("PDF belgesinde açık sayfa yok."));
}

// Text is black whatever the draw colour of the lines is.
void PdfCellWriter::draw_text(double x, double baseline, const QString& text) {
  const QPen line_pen = painter_->pen();
  painter_->setPen(QPen(Qt::black));
  painter_->drawText(QPointF(device(x), device(baseline)), text);
  painter_->setPen(line_pen);
}

// One wrapped line of a justified multi-line cell: the words spread so the last ends at the inner
// right edge. The caller has broken the page and drawn the borders already.
void PdfCellWriter::draw_justified(double w, double h, const QString& text) {
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  double words_width = 0;
  for (const QString& word : words) words_width += get_string_width(word);
  // With w = 50, margins of 1 and five words of 30 in total, the gap is (50 - 2 - 30) / 4 = 4.5. A
  // single word has no gap and starts at the left.
  const double gap = words.size() > 1 ? (w - 2 * cell_margin() - words_width) / double(words.size() - 1) : 0;
  // The same baseline formula as in draw_cell; the two must change together, or justified lines
  // would sit higher or lower than the others.
  const double baseline = y_ + 0.5 * h + 0.3 * font_size_mm();
  double x = x_ + cell_margin();
  for (const QString& word : words) {
    draw_text(x, baseline, word);
    x += get_string_width(word) + gap;
  }
}

void PdfCellWriter::draw_cell(double w, double h, const QString& text, const QString& borders, int ln,
                              const QString& align) {
  require_page();
  if (w == 0) w = page_width_ - kMargin - x_;
  // The break comes before anything is drawn, so border and text land on the same page. x_ is put
  // back so that a table row goes on in its column. It is tested once: a cell taller than a page
  // is still drawn.
  if (auto_page_break_ && !in_header_ && !in_footer_ && y_ + h > page_break_trigger() + kEpsilon) {
    const double x = x_;
    add_page();
    x_ = x;
  }
  if (borders == QLatin1String("LTRB")) {
    painter_->drawRect(QRectF(device(x_), device(y_), device(w), device(h)));
  } else {
    if (borders.contains(QLatin1Char('L'))) painter_->drawLine(QPointF(device(x_), device(y_)), QPointF(device(x_), device(y_ + h)));
    if (borders.contains(QLatin1Char('T')))
      painter_->drawLine(QPointF(device(x_), device(y_)), QPointF(device(x_ + w), device(y_)));
    if (borders.contains(QLatin1Char('R')))
      painter_->drawLine(QPointF(device(x_ + w), device(y_)), QPointF(device(x_ + w), device(y_ + h)));
    if (borders.contains(QLatin1Char('B')))
      painter_->drawLine(QPointF(device(x_), device(y_ + h)), QPointF(device(x_ + w), device(y_ + h)));
  }
  if (!text.isEmpty()) {
    const double width = get_string_width(text);
    // Left and justified text starts at the margin. With w = 40, a margin of 1 and text 10 wide,
    // centred text starts at 15 and right-aligned text at 29. Text that is too long is neither
    // wrapped nor clipped here.
    double dx = cell_margin();
    if (align == QLatin1String("C"))
      dx = (w - width) / 2;
    else if (align == QLatin1String("R"))
      dx = w - cell_margin() - width;
    draw_text(x_ + dx, y_ + 0.5 * h + 0.3 * font_size_mm(), text);
  }
  last_h_ = h;
  // ln 0 moves right to the next cell, 1 goes to the left margin of the next line, and 2 goes
  // straight down with x_ unchanged.
  if (ln > 0) {
    y_ += h;
    if (ln == 1) x_ = kMargin;
  } else {
    x_ += w;
  }
}

QStringList PdfCellWriter::multi_cell(double w, double h, const QString& text, int border, const QString& align,
                                      bool measure_only) {
  if (w == 0) w = page_width_ - kMargin - x_;
  const double max_width = w - 2 * cell_margin();
  QString s = text;
  s.remove(QLatin1Char('\r'));
  // One final line break is dropped, so "a\n" gives one line and not an empty second one.
  if (s.endsWith(QLatin1Char('\n'))) s.chop(1);

  QStringList lines;
  QList<bool> wrapped;  // per line: broken for width, not at a "\n"
  qsizetype start = 0;
  qsizetype last_space = -1;
  double width = 0;
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = s.at(i);
    if (c == QLatin1Char('\n')) {
      lines.append(s.mid(start, i - start));
      wrapped.append(false);
      ++i;
      start = i;
      last_space = -1;
      width = 0;
      continue;
    }
    const qsizetype units = c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate() ? 2 : 1;
    if (c == QLatin1Char(' ')) last_space = i;
    const char32_t cp = units == 2 ? QChar::surrogateToUcs4(c, s.at(i + 1)) : char32_t(c.unicode());
    if (standard_font_ && cp > 0xFF) check_encodable(s.mid(i, units));
    width += char_width(cp);
    // The line ends before its last space, and reading resumes after that space, so the moved word
    // is measured again. If four equal characters fit, "ab cd" overflows at "d" and gives "ab" and
    // "cd". In "abcd ef" the space itself overflows and is swallowed, leaving "abcd" whole.
    if (width > max_width + kEpsilon) {
      if (last_space < 0) {
        // A character wider than the cell still gets a line of its own; without this step the loop
        // would stay at the same position for ever.
        if (i == start) i += units;  // at least one character per line
        lines.append(s.mid(start, i - start));
      } else {
        lines.append(s.mid(start, last_space - start));
        i = last_space + 1;
      }
      wrapped.append(true);
      start = i;
      last_space = -1;
      width = 0;
    } else {
      i += units;
    }
  }
  // The rest is added even when empty, so an empty text still gives one line and one cell of
  // height h.
  lines.append(s.mid(start));
  wrapped.append(false);
  // Measuring ends before the cursor or the page is touched and needs no open page, so a row's
  // height can be found first as line count times h.
  if (measure_only) return lines;

  const double x = x_;
  for (qsizetype k = 0; k < lines.size(); ++k) {
    QString borders;
    if (border == 1) {
      borders = QStringLiteral("LR");
      if (k == 0) borders += QLatin1Char('T');
      if (k == lines.size() - 1) borders += QLatin1Char('B');
    }
    x_ = x;
    if (align == QLatin1String("J") && wrapped[k]) {
      // The empty cell draws the borders and breaks the page if needed, and leaves y_ on the line,
      // so the words follow on the right page. The last line of a paragraph is not marked as
      // wrapped and is drawn unspread by the other branch.
      draw_cell(w, h, QString(), borders, 0, align);
      x_ = x;
      draw_justified(w, h, lines[k]);
      x_ = x;
      y_ += h;
    } else {
      draw_cell(w, h, lines[k], borders, 2, align);
    }
  }
  x_ = kMargin;
  return lines;
}

void PdfCellWriter::rect(double x, double y, double w, double h) {
  require_page();
  painter_->drawRect(QRectF(device(x), device(y), device(w), device(h)));
}

void PdfCellWriter::line(double x1, double y1, double x2, double y2) {
  require_page();
  painter_->drawLine(QPointF(device(x1), device(y1)), QPointF(device(x2), device(y2)));
}

void PdfCellWriter::set_draw_color(int r, int g, int b) {
  // Kept even when no page is open yet; begin_document then builds its pen from it.
  draw_color_ = QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
  if (painter_ && painter_->isActive()) {
    QPen pen = painter_->pen();
    pen.setColor(draw_color_);
    painter_->setPen(pen);
  }
}

// A negative value counts from the right edge: -15 on a page 297 wide gives 282. set_y does the
// same from the bottom.
void PdfCellWriter::set_x(double x) { x_ = x >= 0 ? x : page_width_ + x; }

void PdfCellWriter::set_y(double y) {
  x_ = kMargin;
  y_ = y >= 0 ? y : page_height_ + y;
}

void PdfCellWriter::set_xy(double x, double y) {
  // set_y sends x_ back to the margin, so it has to come before set_x.
  set_y(y);
  set_x(x);
}

void PdfCellWriter::ln(std::optional<double> h) {
  x_ = kMargin;
  // Without a height the step is that of the last cell drawn.
  y_ += h.value_or(last_h_);
}

void PdfCellWriter::output(const QString& path) {
  if (closed_) throw core::RidodaError(QStringLiteral("PDF belgesi zaten yazıldı."));
  // A document without pages still gets one, with its header and footer.
  if (page_ == 0) add_page();
  in_footer_ = true;
  footer();
  in_footer_ = false;
  // Set only after the footer, whose drawing calls would otherwise be refused by require_page.
  // Ending the painter completes the PDF in the buffer, so it must come before the buffer is
  // closed and its bytes are written out.
  closed_ = true;
  if (!painter_->end()) throw core::RidodaError(QStringLiteral("PDF belgesi tamamlanamadı."));
  buffer_.close();
  write_whole_file(path, buffer_.data());
}

}  // namespace reports
