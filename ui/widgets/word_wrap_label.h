#pragma once

// A label whose text wraps only at spaces (or at a separator of the caller's choice, such as the
// " | " between amounts) and at line breaks. Qt's own word wrap may break a figure after its first
// group ("2," over "950.12"); here a figure, like every other word, stays whole on one line. It
// asks for its text on one line and takes as many lines as its width leaves it, down to the width
// of its widest segment. A separator at a line's end is not drawn. Plain text only.

#include <QLabel>
#include <QStringList>

namespace ui_widgets {

class WordWrapLabel : public QLabel {
 public:
  explicit WordWrapLabel(const QString& text = QString(), QWidget* parent = nullptr);

  // Where lines may break: " " unless the caller chooses another separator.
  void set_break_at(const QString& separator);
  const QString& break_at() const { return break_at_; }

  // The lines the text takes in `width` pixels, and those it shows at its present width.
  QStringList lines_at(int width) const;
  QStringList shown_lines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Frame, padding and margin around the text.
  QSize extra_size() const;
  QRect text_area() const;
  int text_height(int lines) const;
  QStringList segments_of(const QString& paragraph) const;

  QString break_at_ = QStringLiteral(" ");
};

}  // namespace ui_widgets
