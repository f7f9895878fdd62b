// The colour pictures: SVG drawings rendered at 1x and 2x, the device photograph cut to its outline,
// and the button pictures cropped from a second rendering with the alternative button tones shown.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

#include "makeart.h"

namespace makeart {

namespace {

const int kDeviceWidth = 368, kDeviceHeight = 576;
const int kJpegQuality = 92;

void Fail(const QString& message) {
  std::fprintf(stderr, "makeart: %s\n", qPrintable(message));
}

struct Crop {
  const char* name;
  QRect rect;
};

// Where the button pictures sit on the device face.
const Crop kButtons[] = {
    {"ama", {134, 80, 28, 16}},  {"pro", {176, 80, 28, 16}},    {"time", {218, 80, 28, 16}},
    {"up", {166, 384, 38, 39}},  {"right", {239, 431, 38, 39}}, {"down", {166, 478, 38, 40}},
    {"left", {94, 431, 38, 39}},
};

// The two groups the drawing keeps hidden: the resting blue buttons and the lit red ones.
const char* const kAlternativeGroups[] = {"buttons-resting-blue", "buttons-lit-red"};

QImage RenderSvg(const QByteArray& svg, QSize size, QString* error) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) {
    *error = "the SVG does not parse";
    return {};
  }
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

// Removes display="none" from the opening tag of the element with this id. False if there is no such element.
bool ShowGroup(QByteArray* svg, const QByteArray& id) {
  const int at = svg->indexOf("id=\"" + id + "\"");
  if (at < 0) return false;
  const int open = svg->lastIndexOf('<', at), close = svg->indexOf('>', at);
  QByteArray tag = svg->mid(open, close - open);
  const QByteArray original = tag;
  tag.replace("display=\"none\"", "").replace("display='none'", "").replace("display:none", "");
  svg->replace(open, original.size(), tag);
  return true;
}

bool SaveJpeg(const QImage& image, const QString& path) {
  if (!image.save(path, "JPEG", kJpegQuality)) {
    Fail("cannot write " + path);
    return false;
  }
  return true;
}

// Renders the drawing; with alternative, the groups of the pressed buttons show too.
QImage Draw(const QString& svgPath, QSize size, bool alternative, QString* error) {
  QFile file(svgPath);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = "cannot read " + svgPath;
    return {};
  }
  QByteArray svg = file.readAll();
  if (alternative) {
    for (const char* id : kAlternativeGroups)
      if (!ShowGroup(&svg, id))
        std::fprintf(stderr, "makeart: warning: %s has no group \"%s\"\n", qPrintable(svgPath), id);
  }
  QImage image = RenderSvg(svg, size, error);
  if (image.isNull()) *error = svgPath + ": " + *error;
  return image;
}

// Paints black every pixel outside the outline, so the photograph and the window's shape agree exactly.
void ClipToOutline(QImage* image, const QVector<QRect>& outline, int scale) {
  for (int y = 0; y < image->height(); ++y) {
    int left = 0, right = 0;
    for (const QRect& band : outline) {
      if (y / scale >= band.top() && y / scale <= band.bottom()) {
        left = band.left() * scale;
        right = (band.right() + 1) * scale;
      }
    }
    QRgb* row = reinterpret_cast<QRgb*>(image->scanLine(y));
    for (int x = 0; x < image->width(); ++x)
      if (x < left || x >= right) row[x] = qRgb(0, 0, 0);
  }
}

}  // namespace

int MakePicture(const QString& svg, int width, int height, const QString& out1x, const QString& out2x) {
  QString error;
  for (int scale : {1, 2}) {
    // The 2x picture is rendered at twice the size, not enlarged from the 1x one.
    const QImage image = Draw(svg, QSize(width, height) * scale, false, &error);
    if (image.isNull()) {
      Fail(error);
      return 1;
    }
    if (!SaveJpeg(image, scale == 1 ? out1x : out2x)) return 1;
  }
  return 0;
}

int MakeDevice(const QString& svg, const QString& outlinePath, const QString& outDir) {
  QString error;
  const QVector<QRect> outline = ReadOutlineBands(outlinePath, &error);
  if (outline.isEmpty()) {
    Fail(error);
    return 1;
  }
  QDir().mkpath(outDir);
  for (int scale : {1, 2}) {
    const QSize size = QSize(kDeviceWidth, kDeviceHeight) * scale;
    const QString suffix = scale == 1 ? ".jpg" : "@2x.jpg";
    QImage face = Draw(svg, size, false, &error);
    QImage buttons = face.isNull() ? QImage() : Draw(svg, size, true, &error);
    if (face.isNull() || buttons.isNull()) {
      Fail(error);
      return 1;
    }
    ClipToOutline(&face, outline, scale);
    if (!SaveJpeg(face, outDir + "/base" + suffix)) return 1;
    for (const Crop& c : kButtons) {
      const QRect r(c.rect.topLeft() * scale, c.rect.size() * scale);
      if (!SaveJpeg(buttons.copy(r), outDir + "/" + c.name + suffix)) return 1;
    }
  }
  return 0;
}

}  // namespace makeart
