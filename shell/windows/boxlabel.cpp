// A line of text in a box of fixed pixels: the family and size chosen so that every pixel of it stays inside.
#include "boxlabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <string_view>

#include "widgetstyle.h"

namespace chompo {

namespace {

// The smallest size tried below the asked one: smaller than this is no longer the same design.
constexpr int kMostShrink = 3;

// The family asked for is there, not a stand-in the font system chose (any for the desktop's own).
bool Present(const QFont& font, const char* family) {
  return std::string_view(family) == "sans-serif" ||
         QFontInfo(font).family().compare(QString::fromLatin1(family), Qt::CaseInsensitive) == 0;
}

FittedText Place(const QString& text, QSize box, const QFont& font, Qt::Alignment alignment) {
  const QFontMetrics metrics(font);
  QRect ink = metrics.tightBoundingRect(text);  // from the pen's start on the baseline
  const int advance = metrics.horizontalAdvance(text);
  if (font.underline()) ink |= QRect(0, metrics.underlinePos(), advance, std::max(1, metrics.lineWidth()));
  int width = box.width();
  int x = 0;
  if (width <= 0) {
    // As wide as the line: a glyph that overhangs the pen's start moves it right.
    x = std::max(0, -ink.left());
    width = std::max(x + advance, x + ink.right() + 1);
  } else if (alignment & Qt::AlignHCenter) {
    x = (width - advance) / 2;
  } else if (alignment & Qt::AlignRight) {
    x = width - advance;
  }
  // Where a label puts it, at the top; lower or higher only as far as the line's own pixels need.
  int baseline = metrics.ascent();
  baseline = std::max(baseline, -ink.top());
  baseline = std::min(baseline, box.height() - 1 - ink.bottom());
  FittedText fitted;
  fitted.font = font;
  fitted.x = x;
  fitted.baseline = baseline;
  fitted.width = width;
  fitted.ink = ink.translated(x, baseline);
  fitted.whole = QRect(0, 0, width, box.height()).contains(fitted.ink);
  return fitted;
}

}  // namespace

FittedText FitTextInBox(const QString& text, QSize box, int pixels, bool bold, bool underline,
                        Qt::Alignment alignment) {
  FittedText first;
  for (int size = pixels; size >= std::max(1, pixels - kMostShrink); --size) {
    for (const char* family : kTextFamilies) {
      const QFont font = PixelFont(size, bold, underline, family);
      if (!Present(font, family)) continue;
      FittedText fitted = Place(text, box, font, alignment);
      if (fitted.whole) return fitted;
      if (first.font.pixelSize() <= 0) first = fitted;
    }
  }
  return first;  // nothing fits: the asked look, cut as little as placing it can
}

BoxLabel::BoxLabel(const QString& text, QWidget* parent, QRect box, int pixels, bool bold, bool underline,
                   Qt::Alignment alignment)
    : QLabel(text, parent) {
  fitted_ = FitTextInBox(text, box.size(), pixels, bold, underline, alignment);
  setFont(fitted_.font);
  setAlignment(alignment | Qt::AlignTop);
  box.setWidth(fitted_.width);
  setGeometry(box);
}

void BoxLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(fitted_.font);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(fitted_.x, fitted_.baseline, text());
}

}  // namespace chompo
