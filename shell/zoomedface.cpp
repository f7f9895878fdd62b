// The face drawn for a zoom: drawings rendered at the size they are shown, pixel grids by whole blocks.
#include "zoomedface.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <QPainter>

#include "face.h"
#include "zoom.h"

namespace chompo {

namespace {

QByteArray ReadResource(const char* path) {
  QFile file(QString::fromLatin1(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSize ScaleSize(QSize size, double scale) { return {ScaleEdge(size.width(), scale), ScaleEdge(size.height(), scale)}; }

// Removes display="none" from the opening tag of the element with this id.
void ShowGroup(QByteArray* svg, const QByteArray& id) {
  const qsizetype at = svg->indexOf("id=\"" + id + "\"");
  if (at < 0) return;
  const qsizetype open = svg->lastIndexOf('<', at), close = svg->indexOf('>', at);
  QByteArray tag = svg->mid(open, close - open);
  const qsizetype length = tag.size();
  tag.replace("display=\"none\"", "").replace("display='none'", "").replace("display:none", "");
  svg->replace(open, length, tag);
}

// Black outside the outline, as the photograph is cut when the build makes it.
void CutToOutline(QImage* image, const QRegion& outline) {
  QPainter painter(image);
  painter.setClipRegion(QRegion(image->rect()) - outline);
  painter.fillRect(image->rect(), Qt::black);
}

// The rectangle of the face element that first shows this picture.
Rect ElementOf(PictureId id) {
  int count = 0;
  const ElementSpec* specs = FaceElements(&count);
  for (int i = 0; i < count; ++i) {
    if (specs[i].picture == id) return specs[i].bounds;
  }
  return {};
}

}  // namespace

QImage RenderPixelGrid(const QImage& grid, double scale) {
  const QImage source = grid.convertToFormat(QImage::Format_RGB32);
  const QSize size = ScaleSize(source.size(), scale) + QSize(1, 1);
  QImage out(size, QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    const int from_y = std::min(UnscaleEdge(y, scale), source.height() - 1);
    const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(from_y));
    QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) to[x] = from[std::min(UnscaleEdge(x, scale), source.width() - 1)];
  }
  return out;
}

QImage RenderDrawing(const QByteArray& svg, QSize size) {
  // Through Qt's SVG image plug-in, loaded at the first zoom: at 100 % the program never loads the SVG library.
  QBuffer buffer;
  buffer.setData(svg);
  QImageReader reader(&buffer, "svg");
  reader.setScaledSize(size);
  const QImage drawn = reader.read();
  if (drawn.isNull()) return {};
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.drawImage(0, 0, drawn);
  return image;
}

QByteArray WithAlternativeButtons(QByteArray svg) {
  ShowGroup(&svg, "buttons-resting-blue");
  ShowGroup(&svg, "buttons-lit-red");
  return svg;
}

QRegion ScaleOutline(const QRegion& outline, double scale) {
  QRegion scaled;
  for (const QRect& r : outline) {
    const Rect s = ScaleRect({r.x(), r.y(), r.width(), r.height()}, scale);
    scaled += QRect(s.left, s.top, s.width, s.height);
  }
  return scaled;
}

std::vector<QPixmap> RenderFacePictures(double zoom, qreal device_pixel_ratio, const QRegion& outline) {
  const double scale = zoom * device_pixel_ratio;
  std::vector<QPixmap> pictures(kFacePictureCount);
  auto keep = [&](PictureId id, const QImage& image) {
    if (image.isNull()) return;
    pictures[id] = QPixmap::fromImage(image);
    pictures[id].setDevicePixelRatio(device_pixel_ratio);
  };

  const QByteArray device = ReadResource(kDeviceDrawing);
  const QSize face_size = ScaleSize(QSize(kFaceWidth, kFaceHeight), scale);
  if (!device.isEmpty()) {
    QImage photograph = RenderDrawing(device, face_size);
    if (!photograph.isNull()) {
      CutToOutline(&photograph, ScaleOutline(outline, scale));
      keep(kPicBase, photograph);
    }
    // The pressed-looking and lit buttons are cut from a second rendering with their groups shown.
    const QImage buttons = RenderDrawing(WithAlternativeButtons(device), face_size);
    for (PictureId id = kPicAma; id <= kPicLeft && !buttons.isNull(); ++id) {
      const Rect r = ScaleRect(ElementOf(id), scale);
      keep(id, buttons.copy(r.left, r.top, r.width, r.height));
    }
  }
  const QByteArray display = ReadResource(kDisplayDrawing);
  if (!display.isEmpty()) {
    const Rect r = ScaleRect(ElementOf(kPicBase2), scale);
    keep(kPicBase2, RenderDrawing(display, QSize(r.width, r.height)));
  }
  for (PictureId id = kPicManClosed; id < kFacePictureCount; ++id) {
    const QImage grid(QString::fromLatin1(FacePictureResource(id)));
    if (!grid.isNull()) keep(id, RenderPixelGrid(grid, scale));
  }
  return pictures;
}

}  // namespace chompo
