// One-bit pictures: pixel art drawn by hand as text, and the seven-segment glyphs built from their segments.
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "makeart.h"

namespace makeart {

namespace {

void Fail(const QString& message) {
  std::fprintf(stderr, "makeart: %s\n", qPrintable(message));
}

QImage BlankOneBit(int width, int height) {
  QImage image(width, height, QImage::Format_Mono);
  image.setColorTable({kPanelGrey, kLit});
  image.fill(0);
  return image;
}

// A glyph segment as the pixel runs it lights: (row, first column, last column).
struct Run {
  int row, first, last;
};

// Segments a..g of an 11 x 20 glyph. The bars taper by one pixel on their inner row; the sides are two
// columns wide but only the outer column on their end rows, so neighbouring segments meet at a corner.
QVector<Run> Segment(char letter) {
  auto side = [](int top, int outer, int inner) {
    QVector<Run> runs;
    for (int row = top; row <= top + 6; ++row) {
      const bool end = row == top || row == top + 6;
      const int a = end ? outer : qMin(outer, inner), b = end ? outer : qMax(outer, inner);
      runs.push_back({row, a, b});
    }
    return runs;
  };
  switch (letter) {
    case 'a':
      return {{0, 1, 9}, {1, 2, 8}};
    case 'g':
      return {{10, 2, 8}, {11, 3, 7}};
    case 'd':
      return {{18, 2, 8}, {19, 1, 9}};
    case 'f':
      return side(2, 0, 1);
    case 'b':
      return side(2, 10, 9);
    case 'e':
      return side(11, 0, 1);
    case 'c':
      return side(11, 10, 9);
  }
  return {};
}

struct Glyph {
  const char* name;
  const char* segments;
};

const Glyph kGlyphs[] = {
    {"num0", "abcdef"}, {"num1", "bc"},     {"num2", "abdeg"}, {"num3", "abcdg"},   {"num4", "bcfg"},
    {"num5", "acdfg"},  {"num6", "acdefg"}, {"num7", "abc"},   {"num8", "abcdefg"}, {"num9", "abcdfg"},
    {"numA", "abcefg"}, {"numP", "abefg"},  {"numO", "cdeg"},  {"numD", "bcdeg"},   {"vite1", "g"},
    {"vite2", "gd"},    {"vite3", "agd"},
};

}  // namespace

bool SaveOneBit(const QImage& image, const QString& out1x, const QString& out2x) {
  const QImage doubled = image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!image.save(out1x, "PNG") || !doubled.save(out2x, "PNG")) {
    Fail("cannot write " + out1x + " or " + out2x);
    return false;
  }
  return true;
}

int MakeBitmap(const QString& source, const QString& out1x, const QString& out2x) {
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    Fail("cannot read " + source);
    return 1;
  }
  // Rows of '#' (lit) and '.' (panel); blank lines and lines starting with "//" are notes.
  QStringList rows;
  QTextStream in(&file);
  int lineNumber = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    ++lineNumber;
    if (line.isEmpty() || line.startsWith("//")) continue;
    for (QChar c : line) {
      if (c != '#' && c != '.') {
        Fail(QString("%1:%2: only '#' and '.' draw a picture").arg(source).arg(lineNumber));
        return 1;
      }
    }
    if (!rows.isEmpty() && line.size() != rows[0].size()) {
      Fail(QString("%1:%2: row is %3 wide, the first is %4")
               .arg(source)
               .arg(lineNumber)
               .arg(line.size())
               .arg(rows[0].size()));
      return 1;
    }
    rows.push_back(line);
  }
  if (rows.isEmpty()) {
    Fail(source + ": no picture rows");
    return 1;
  }
  QImage image = BlankOneBit(rows[0].size(), rows.size());
  for (int y = 0; y < rows.size(); ++y)
    for (int x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') image.setPixel(x, y, 1);
  return SaveOneBit(image, out1x, out2x) ? 0 : 1;
}

int MakeGlyphs(const QString& outDir) {
  QDir().mkpath(outDir);
  for (const Glyph& glyph : kGlyphs) {
    QImage image = BlankOneBit(11, 20);
    for (const char* s = glyph.segments; *s; ++s)
      for (const Run& run : Segment(*s))
        for (int x = run.first; x <= run.last; ++x) image.setPixel(x, run.row, 1);
    const QString base = outDir + "/" + glyph.name;
    if (!SaveOneBit(image, base + ".png", base + "@2x.png")) return 1;
  }
  return 0;
}

}  // namespace makeart
