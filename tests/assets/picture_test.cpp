// The generated pictures: sizes and @2x twins of every resource, one-bit colours, the drawn shapes the face
// relies on, the photograph cut to the outline, and the button pictures in their own tones.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "outline.h"

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(117, 116, 111);

QImage Load(const QString& resource) {
  return QImage(resource).convertToFormat(QImage::Format_RGB32);
}

struct PictureCase {
  const char* resource;  // without extension
  const char* ext;
  int width, height;
  bool oneBit;
};

const PictureCase kPictures[] = {
    {":/face/base", "jpg", 368, 576, false},    {":/face/base2", "jpg", 244, 93, false},
    {":/face/ama", "jpg", 28, 16, false},       {":/face/pro", "jpg", 28, 16, false},
    {":/face/time", "jpg", 28, 16, false},      {":/face/up", "jpg", 38, 39, false},
    {":/face/right", "jpg", 38, 39, false},     {":/face/left", "jpg", 38, 39, false},
    {":/face/down", "jpg", 38, 40, false},      {":/face/man_closed", "png", 9, 9, true},
    {":/face/man_open", "png", 9, 9, true},     {":/face/ghost", "png", 9, 11, true},
    {":/face/dot", "png", 2, 2, true},          {":/face/bar18", "png", 18, 2, true},
    {":/face/bar17", "png", 17, 2, true},       {":/face/star", "png", 5, 5, true},
    {":/face/cage1", "png", 10, 10, true},      {":/face/cage2", "png", 8, 10, true},
    {":/face/cage3", "png", 10, 10, true},      {":/face/apple", "png", 10, 10, true},
    {":/face/over", "png", 28, 7, true},        {":/face/pm", "png", 14, 7, true},
    {":/splash/splash", "jpg", 87, 136, false}, {":/about/about", "jpg", 249, 196, false},
};

TEST(Pictures, EveryResourceHasItsSizeAndA2xTwin) {
  for (const PictureCase& p : kPictures) {
    const QString name = QString("%1.%2").arg(p.resource, p.ext);
    const QImage image = Load(name);
    const QImage doubled = Load(QString("%1@2x.%2").arg(p.resource, p.ext));
    ASSERT_FALSE(image.isNull()) << qPrintable(name);
    EXPECT_EQ(image.size(), QSize(p.width, p.height)) << qPrintable(name);
    EXPECT_EQ(doubled.size(), QSize(2 * p.width, 2 * p.height)) << qPrintable(name);
    if (!p.oneBit) continue;
    // Segments are opaque two-colour pictures: any third colour would show as a smudge on the panel.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        EXPECT_TRUE(c == kBlack || c == kGrey) << qPrintable(name) << " at " << x << "," << y;
        lit += c == kBlack;
      }
    EXPECT_GT(lit, 0) << qPrintable(name) << " is blank";
    EXPECT_EQ(doubled, image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation))
        << qPrintable(name) << "@2x is not the picture with every pixel doubled";
  }
}

// A bar lies under its cell's ghost: only its 2 x 2 end dots may be black, or it would cut into the ghost.
TEST(Pictures, BarsAreTwoEndDotsWithGreyBetween) {
  for (const char* name : {":/face/bar18.png", ":/face/bar17.png"}) {
    const QImage bar = Load(name);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < bar.width(); ++x) {
        const bool end = x < 2 || x >= bar.width() - 2;
        EXPECT_EQ(bar.pixel(x, y), end ? kBlack : kGrey) << name << " at " << x << "," << y;
      }
  }
  const QImage dot = Load(":/face/dot.png");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dot.pixel(i % 2, i / 2), kBlack);
}

TEST(Pictures, CagedGhostsOneAndThreeAreMirrorImagesAndTwoFacesFront) {
  const QImage one = Load(":/face/cage1.png"), two = Load(":/face/cage2.png"),
               three = Load(":/face/cage3.png");
  EXPECT_EQ(three, one.mirrored(true, false));
  EXPECT_NE(one, three) << "slot 1 and 3 should look opposite ways";
  EXPECT_EQ(two, two.mirrored(true, false)) << "slot 2 should be symmetric";
}

// The man faces left: the mouth opens at the left edge and reaches the middle; the right half is solid.
// Closed, the mouth is a slit two rows high; open, a wedge wider at the edge than at the middle.
TEST(Pictures, ManMouthsOpenToTheLeft) {
  struct MouthCase {
    const char* name;
    bool wide;
  };
  for (const MouthCase& m :
       {MouthCase{":/face/man_closed.png", false}, MouthCase{":/face/man_open.png", true}}) {
    const QImage man = Load(m.name);
    for (int y = 2; y <= 6; ++y)
      for (int x = 5; x < 8; ++x) EXPECT_EQ(man.pixel(x, y), kBlack) << m.name << " at " << x << "," << y;
    int edgeRows = 0, middleRows = 0;
    for (int y = 2; y <= 6; ++y) {
      edgeRows += man.pixel(0, y) == kGrey;
      middleRows += man.pixel(3, y) == kGrey;
    }
    EXPECT_GE(middleRows, 1) << m.name << ": the mouth does not reach the middle";
    if (m.wide) {
      EXPECT_GT(edgeRows, middleRows) << m.name;
    } else {
      EXPECT_EQ(edgeRows, 2) << m.name;
      EXPECT_EQ(middleRows, 2) << m.name;
    }
  }
}

std::vector<chompo::OutlineBand> Outline() {
  QFile file(":/outline/outline.bin");
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  std::vector<chompo::OutlineBand> bands;
  std::string error;
  chompo::ParseOutline(reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), &bands,
                       &error);
  return bands;
}

int Brightest(QRgb c) {
  return qMax(qRed(c), qMax(qGreen(c), qBlue(c)));
}

// Outside the outline the photograph is black, so window shape and picture agree; inside, at the very
// edge, the body is drawn (a drawing that falls short of the outline would show a black rim).
TEST(Pictures, PhotographIsBlackOutsideTheOutlineAndBodyInside) {
  const std::vector<chompo::OutlineBand> bands = Outline();
  ASSERT_EQ(bands.size(), 186u);
  for (int scale : {1, 2}) {
    const QImage photo = Load(scale == 1 ? ":/face/base.jpg" : ":/face/base@2x.jpg");
    ASSERT_EQ(photo.size(), QSize(368, 576) * scale);
    std::vector<int> left(576, 0), right(576, 0);
    for (const chompo::OutlineBand& b : bands)
      for (int y = b.top; y < b.bottom; ++y) left[y] = b.left, right[y] = b.right;
    // Pixels within two (1x) pixels of the outline may carry JPEG blur across the cut; further out JPEG
    // ringing stays within a level of 16, far below anything visible next to the cut-away desktop.
    const int w = photo.width(), h = photo.height(), reach = 2 * scale;
    std::vector<char> nearOutline(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
      const int l = left[y / scale] * scale, r = right[y / scale] * scale;
      if (r <= l) continue;
      for (int yy = qMax(0, y - reach); yy <= qMin(h - 1, y + reach); ++yy)
        for (int x = qMax(0, l - reach); x < qMin(w, r + reach); ++x) nearOutline[size_t(yy) * w + x] = 1;
    }
    int litOutside = 0, darkRim = 0, rim = 0;
    for (int y = 0; y < h; ++y) {
      const int l = left[y / scale] * scale, r = right[y / scale] * scale;
      for (int x = 0; x < w; ++x)
        if (!nearOutline[size_t(y) * w + x] && Brightest(photo.pixel(x, y)) > 16) ++litOutside;
      if (r > l) {
        for (int x : {l + 2 * scale, r - 1 - 2 * scale}) {
          ++rim;
          darkRim += Brightest(photo.pixel(x, y)) < 40;
        }
      }
    }
    EXPECT_EQ(litOutside, 0) << "scale " << scale;
    EXPECT_LT(darkRim, rim / 20) << "scale " << scale << ": the body does not reach the outline";
  }
}

double Luminance(const QImage& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
  return sum / (image.width() * image.height());
}

// The photograph shows blue buttons lit and red buttons dark; the pictures laid over them must differ the
// other way, or pressing a blue button and holding an arrow key would show no change.
TEST(Pictures, ButtonPicturesAreCutAtTheirPlaceInTheOtherTone) {
  struct ButtonCase {
    const char* name;
    QRect place;
    bool darker;
  };
  const ButtonCase buttons[] = {
      {"ama", {134, 80, 28, 16}, true},     {"pro", {176, 80, 28, 16}, true},
      {"time", {218, 80, 28, 16}, true},    {"up", {166, 384, 38, 39}, false},
      {"right", {239, 431, 38, 39}, false}, {"down", {166, 478, 38, 40}, false},
      {"left", {94, 431, 38, 39}, false},
  };
  const QImage photo = Load(":/face/base.jpg");
  for (const ButtonCase& b : buttons) {
    const QImage button = Load(QString(":/face/%1.jpg").arg(b.name));
    ASSERT_EQ(button.size(), b.place.size()) << b.name;
    const double under = Luminance(photo.copy(b.place)), over = Luminance(button);
    if (b.darker)
      EXPECT_LT(over, under - 5) << b.name << " should be darker than the photograph's pressed tone";
    else
      EXPECT_GT(over, under + 5) << b.name << " should be lighter than the photograph's resting tone";
    // Cut at the right place: the picture's corner pixels match the photograph around the button.
    const QRgb a = button.pixel(0, 0), p = photo.pixel(b.place.topLeft());
    EXPECT_LT(qAbs(qGray(a) - qGray(p)), 40) << b.name << " corner differs from the photograph";
  }
}

}  // namespace
