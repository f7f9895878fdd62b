// The seventeen read-out glyphs against their stored reference pictures, and their lit segments against the
// common seven-segment shapes.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <string>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(117, 116, 111);
const QString kReferenceDir = CHOMPO_GLYPH_REFERENCE_DIR;

// The glyphs as the face lists them, so a glyph added there without a reference fails here.
QStringList GlyphNames() {
  struct Entry {
    const char* file;
    const char* maker;
  };
#define FACE_PICTURE(id, file, maker) {file, #maker},
  const Entry entries[] = {
#include "facepictures.h"
  };
#undef FACE_PICTURE
  QStringList names;
  for (const Entry& e : entries)
    if (std::string(e.maker) == "glyph") names.push_back(QString(e.file).chopped(4));
  return names;
}

// A reference picture: rows of '#' (lit) and '.' (panel), as the hand-drawn bitmaps are written; lines
// starting with "//" are notes. Empty when the file is missing or malformed, with the reason in *error.
QStringList ReadReference(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = "cannot read " + path;
    return {};
  }
  QStringList rows;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith("//")) continue;
    if (line.contains(QRegularExpression("[^#.]")) || (!rows.isEmpty() && line.size() != rows[0].size())) {
      *error =
          QString("%1: row %2 is not %3 of '#' and '.'").arg(path).arg(rows.size()).arg(rows.value(0).size());
      return {};
    }
    rows.push_back(line);
  }
  if (rows.isEmpty()) *error = path + ": no picture rows";
  return rows;
}

// The picture in the references' own form, to paste over a reference once a change is meant.
std::string AsText(const QImage& image) {
  std::string text;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      text += c == kBlack ? '#' : c == kGrey ? '.' : '?';
    }
    text += '\n';
  }
  return text;
}

// The first pixel, row by row, where the picture is not the reference; (-1, -1) when there is none.
QPoint FirstDifference(const QImage& image, const QStringList& reference) {
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col)
      if (image.pixel(col, row) != (reference[row][col] == '#' ? kBlack : kGrey)) return {col, row};
  return {-1, -1};
}

QImage Load(const QString& resource) {
  return QImage(resource).convertToFormat(QImage::Format_RGB32);
}

// A wrong segment rule, a glyph drawn with the wrong segments or a lost @2x twin shows as a changed picture.
TEST(Glyphs, EachMatchesItsReferencePicture) {
  const QStringList names = GlyphNames();
  ASSERT_EQ(names.size(), 17);
  for (const QString& name : names) {
    const QString path = kReferenceDir + "/" + name + ".txt";
    QString error;
    const QStringList want = ReadReference(path, &error);
    if (want.isEmpty()) {
      ADD_FAILURE() << qPrintable(error);
      continue;
    }
    const QImage image = Load(":/face/" + name + ".png");
    ASSERT_FALSE(image.isNull()) << qPrintable(name);
    if (image.size() != QSize(want[0].size(), want.size())) {
      ADD_FAILURE() << qPrintable(name) << " is " << image.width() << " x " << image.height()
                    << ", the reference " << want[0].size() << " x " << want.size();
      continue;
    }
    // The first differing pixel names the fault; the whole picture follows, for a change that is meant.
    const QPoint at = FirstDifference(image, want);
    if (at.x() >= 0) {
      const QRgb c = image.pixel(at);
      ADD_FAILURE() << qPrintable(name) << " differs from " << qPrintable(path) << " first at row " << at.y()
                    << ", column " << at.x() << ": the reference has it "
                    << (want[at.y()][at.x()] == '#' ? "lit" : "panel grey") << ", the build made it "
                    << (c == kBlack  ? "lit"
                        : c == kGrey ? "panel grey"
                                     : qPrintable(QColor(c).name()))
                    << ". The build's picture:\n"
                    << AsText(image);
    }
    EXPECT_EQ(Load(":/face/" + name + "@2x.png"),
              image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation))
        << qPrintable(name) << "@2x is not the picture with every pixel doubled";
  }
  // A reference left behind by a glyph that is gone would be checked by nothing.
  for (const QString& file : QDir(kReferenceDir).entryList({"*.txt"}, QDir::Files))
    EXPECT_TRUE(names.contains(file.chopped(4))) << qPrintable(file) << " is the reference of no glyph";
}

// Which glyphs light each segment, written per segment from the common seven-segment shapes (and the lives
// sign's one to three bars). One pixel in the middle of each segment is read, so this holds even if the
// references were redrawn from a faulty generator.
struct SegmentCase {
  char segment;
  int row, col;
  const char* litIn;
};

const SegmentCase kSegments[] = {
    {'a', 0, 5, "num0 num2 num3 num5 num6 num7 num8 num9 numA numP vite3"},
    {'b', 5, 10, "num0 num1 num2 num3 num4 num7 num8 num9 numA numP numD"},
    {'c', 14, 10, "num0 num1 num3 num4 num5 num6 num7 num8 num9 numA numO numD"},
    {'d', 19, 5, "num0 num2 num3 num5 num6 num8 num9 numO numD vite2 vite3"},
    {'e', 14, 0, "num0 num2 num6 num8 numA numP numO numD"},
    {'f', 5, 0, "num0 num4 num5 num6 num8 num9 numA numP"},
    {'g', 10, 5, "num2 num3 num4 num5 num6 num8 num9 numA numP numO numD vite1 vite2 vite3"},
};

TEST(Glyphs, LightTheSegmentsOfTheirShape) {
  for (const QString& name : GlyphNames()) {
    const QImage image = Load(":/face/" + name + ".png");
    ASSERT_EQ(image.size(), QSize(11, 20)) << qPrintable(name);
    for (const SegmentCase& s : kSegments) {
      const bool want = QString(s.litIn).split(' ').contains(name);
      EXPECT_EQ(image.pixel(s.col, s.row) == kBlack, want)
          << qPrintable(name) << " segment " << s.segment << " (row " << s.row << ", column " << s.col
          << ") should be " << (want ? "lit" : "dark");
    }
  }
}

}  // namespace
