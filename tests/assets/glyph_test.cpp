// The seventeen read-out glyphs, checked pixel by pixel against the seven-segment rules.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(117, 116, 111);

// Whether pixel (row, col) of an 11 x 20 glyph belongs to a segment, straight from the drawing rules:
// bars a, g, d of two rows, the inner row one pixel shorter at each end; sides two columns wide, only the
// outer column on their first and last rows.
bool InSegment(char s, int row, int col) {
  auto bar = [&](int outerRow, int innerRow, int outerFirst) {
    return (row == outerRow && col >= outerFirst && col <= 10 - outerFirst) ||
           (row == innerRow && col >= outerFirst + 1 && col <= 9 - outerFirst);
  };
  auto side = [&](int first, int outerCol, int innerCol) {
    if (row < first || row > first + 6) return false;
    return col == outerCol || (col == innerCol && row != first && row != first + 6);
  };
  switch (s) {
    case 'a':
      return bar(0, 1, 1);
    case 'g':
      return bar(10, 11, 2);
    case 'd':
      return bar(19, 18, 1);
    case 'f':
      return side(2, 0, 1);
    case 'b':
      return side(2, 10, 9);
    case 'e':
      return side(11, 0, 1);
    case 'c':
      return side(11, 10, 9);
  }
  ADD_FAILURE() << "no segment " << s;
  return false;
}

struct GlyphCase {
  const char* resource;
  const char* segments;
};

const GlyphCase kGlyphs[] = {
    {"num0", "abcdef"}, {"num1", "bc"},     {"num2", "abdeg"}, {"num3", "abcdg"},   {"num4", "bcfg"},
    {"num5", "acdfg"},  {"num6", "acdefg"}, {"num7", "abc"},   {"num8", "abcdefg"}, {"num9", "abcdfg"},
    {"numA", "abcefg"}, {"numP", "abefg"},  {"numO", "cdeg"},  {"numD", "bcdeg"},   {"vite1", "g"},
    {"vite2", "dg"},    {"vite3", "adg"},
};

TEST(Glyphs, EveryPixelMatchesItsSegments) {
  // Segment d's rows mirror a's with a one-pixel taper: row 18 cols 2..8, row 19 cols 1..9.
  ASSERT_TRUE(InSegment('d', 18, 2) && InSegment('d', 18, 8) && !InSegment('d', 18, 1));
  ASSERT_TRUE(InSegment('d', 19, 1) && InSegment('d', 19, 9) && !InSegment('d', 19, 0));
  for (const GlyphCase& g : kGlyphs) {
    const QImage image =
        QImage(QString(":/face/%1.png").arg(g.resource)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(11, 20)) << g.resource;
    int wrong = 0;
    for (int row = 0; row < 20; ++row) {
      for (int col = 0; col < 11; ++col) {
        bool lit = false;
        for (const char* s = g.segments; *s; ++s) lit = lit || InSegment(*s, row, col);
        const QRgb want = lit ? kBlack : kGrey;
        if (image.pixel(col, row) != want && ++wrong <= 3)
          ADD_FAILURE() << g.resource << " pixel row " << row << " col " << col << " should be "
                        << (lit ? "black" : "grey");
      }
    }
    EXPECT_EQ(wrong, 0) << g.resource;
    const QImage doubled =
        QImage(QString(":/face/%1@2x.png").arg(g.resource)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(doubled, image.scaled(22, 40, Qt::IgnoreAspectRatio, Qt::FastTransformation)) << g.resource;
  }
}

}  // namespace
