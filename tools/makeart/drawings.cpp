// The colour pictures: SVG drawings rendered at 1x and 2x, the device photograph cut to its outline,
// and the button pictures cropped from a second rendering with the alternative button tones shown.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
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

// A stand-in used only while a drawing is missing from the source tree, so the build still produces every
// picture. It is plain on purpose: nobody should take it for the finished artwork.
QImage ProvisionalDrawing(const QString& kind, QSize size, const QVector<QRect>& outline, bool alternative) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size.width() / double(kind == "device"    ? kDeviceWidth
                                         : kind == "display" ? 244
                                         : kind == "splash"  ? 87
                                                             : 249);
  p.scale(s, s);
  QFont font("sans-serif");
  font.setBold(true);
  font.setPixelSize(9);
  p.setFont(font);
  if (kind == "device") {
    for (const QRect& band : outline) p.fillRect(band, QColor(226, 214, 182));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44));
    p.drawRoundedRect(QRectF(52, 66, 264, 176), 14, 14);
    p.fillRect(QRect(61, 136, 244, 93), QColor(kPanelGrey));
    p.setBrush(alternative ? QColor(30, 70, 150) : QColor(110, 160, 235));
    for (int x : {134, 176, 218}) p.drawEllipse(QRectF(x, 80, 28, 16));
    p.setBrush(QColor(170, 30, 30));
    p.drawEllipse(QRectF(167, 274, 34, 34));
    p.setBrush(alternative ? QColor(235, 90, 80) : QColor(140, 20, 20));
    for (const Crop& c : kButtons)
      if (c.rect.width() == 38) p.drawEllipse(QRectF(c.rect).adjusted(2, 2, -2, -2));
    p.setPen(QColor(200, 40, 40));
    p.drawText(QRectF(0, 330, kDeviceWidth, 20), Qt::AlignCenter, "PROVISIONAL DRAWING");
  } else if (kind == "display") {
    p.fillRect(QRect(0, 0, 244, 93), QColor(kPanelGrey));
    p.setPen(QColor(30, 40, 120));
    p.drawRect(QRectF(0.5, 0.5, 243, 92));
  } else {
    p.fillRect(QRectF(0, 0, size.width() / s, size.height() / s), QColor(60, 60, 60));
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size.width() / s, size.height() / s), Qt::AlignCenter, "PROVISIONAL");
  }
  return image;
}

// Renders the drawing, or the provisional stand-in when the file does not exist yet.
QImage Draw(const QString& svgPath, QSize size, const QVector<QRect>& outline, bool alternative,
            QString* error) {
  QFile file(svgPath);
  if (!file.exists()) {
    return ProvisionalDrawing(QFileInfo(svgPath).baseName(), size, outline, alternative);
  }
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

void WarnIfProvisional(const QString& svgPath) {
  if (!QFile::exists(svgPath))
    std::fprintf(stderr, "makeart: warning: %s is missing; wrote a provisional drawing\n",
                 qPrintable(svgPath));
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
  WarnIfProvisional(svg);
  QString error;
  for (int scale : {1, 2}) {
    // The 2x picture is rendered at twice the size, not enlarged from the 1x one.
    const QImage image = Draw(svg, QSize(width, height) * scale, {}, false, &error);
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
  WarnIfProvisional(svg);
  QDir().mkpath(outDir);
  for (int scale : {1, 2}) {
    const QSize size = QSize(kDeviceWidth, kDeviceHeight) * scale;
    const QString suffix = scale == 1 ? ".jpg" : "@2x.jpg";
    QImage face = Draw(svg, size, outline, false, &error);
    QImage buttons = face.isNull() ? QImage() : Draw(svg, size, outline, true, &error);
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
