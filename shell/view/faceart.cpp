// The face's art: the built pictures at 100 %; at another zoom, drawings rendered at the size they are shown
// and pixel grids scaled by whole blocks.
#include "faceart.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <string>

#include "face.h"
#include "outline.h"
#include "widgetstyle.h"
#include "zoom.h"

namespace chompo {

namespace {

QByteArray ReadResource(const char* path) {
  QFile file(QString::fromLatin1(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QRegion ReadOutline() {
  std::vector<OutlineBand> bands;
  std::string error;
  const QByteArray data = ReadResource(":/outline/outline.bin");
  if (!ParseOutline(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()),
                    &bands, &error)) {
    return {};
  }
  QRegion outline;
  for (const OutlineBand& band : bands) {
    outline += QRect(band.left, band.top, band.right - band.left, band.bottom - band.top);
  }
  return outline;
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

// The device drawing with its resting blue and lit red button groups shown, the source of the button pictures.
QByteArray WithAlternativeButtons(QByteArray svg) {
  ShowGroup(&svg, "buttons-resting-blue");
  ShowGroup(&svg, "buttons-lit-red");
  return svg;
}

// A drawing at a size, on black, antialiased; a null image if it does not parse or no SVG reader is installed.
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

// A one-bit picture's pixel grid at a scale: every source pixel becomes a solid block of whole pixels, bounded
// by the same rounding as the face's edges. Nothing is smoothed, so a lit segment stays black on grey. One more
// row and column repeat the last ones: where an element's scaled rectangle rounds a pixel wider than the
// picture, the picture still covers it.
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

// Every face picture drawn at zoom times the screen's pixel ratio and marked with that ratio, so it paints at
// zoom times its own size in window pixels. outline: the face's, at 100 %. A picture whose source is missing
// is null.
std::vector<QPixmap> RenderFacePictures(double zoom, qreal device_pixel_ratio, const QRegion& outline) {
  const double scale = zoom * device_pixel_ratio;
  const QSize face_size = ScaleSize(QSize(kFaceWidth, kFaceHeight), scale);
  // The device drawing twice, made at the first picture that needs it: as it rests, and with its buttons lit.
  QByteArray device;
  QImage photograph, buttons;
  auto device_drawing = [&] {
    if (!device.isEmpty()) return;
    device = ReadResource(kDeviceDrawing);
    if (device.isEmpty()) return;
    photograph = RenderDrawing(device, face_size);
    buttons = RenderDrawing(WithAlternativeButtons(device), face_size);
  };

  std::vector<QPixmap> pictures(kFacePictureCount);
  for (PictureId id = 0; id < kFacePictureCount; ++id) {
    const Rect r = ScaleRect(ElementOf(id), scale);
    QImage image;
    switch (FacePictureMaker(id)) {
      case PictureMaker::kDevice:
        device_drawing();
        if (id == kPicBase && !photograph.isNull()) {
          image = photograph;
          CutToOutline(&image, ScaleOutline(outline, scale));
        } else if (!buttons.isNull()) {
          image = buttons.copy(r.left, r.top, r.width, r.height);
        }
        break;
      case PictureMaker::kDrawing:  // the display's face, the one drawing of its own
        image = RenderDrawing(ReadResource(kDisplayDrawing), QSize(r.width, r.height));
        break;
      case PictureMaker::kBitmap:
      case PictureMaker::kGlyph: {
        const QImage grid(QString::fromLatin1(FacePictureResource(id)));
        if (!grid.isNull()) image = RenderPixelGrid(grid, scale);
        break;
      }
    }
    if (image.isNull()) continue;
    pictures[id] = QPixmap::fromImage(image);
    pictures[id].setDevicePixelRatio(device_pixel_ratio);
  }
  return pictures;
}

// The grey the liquid-crystal pictures are made on, as the build makes them: the panel's backing.
constexpr QRgb kPanelGrey = qRgb(117, 116, 111);

// How much of the ink each pixel of a liquid-crystal picture holds: 0 where it shows the backing, 1 where it
// is black. Cut to the size the picture shows at.
std::vector<float> Coverage(const QImage& picture, QSize size) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const int lightest = qGray(kPanelGrey);
  std::vector<float> coverage(static_cast<size_t>(size.width()) * size.height());
  for (int y = 0; y < size.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      coverage[static_cast<size_t>(y) * size.width() + x] =
          std::max(0.0f, 1.0f - static_cast<float>(qGray(line[x])) / lightest);
    }
  }
  return coverage;
}

// Black of these coverages, premultiplied.
QImage BlackOf(const std::vector<float>& coverage, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const float c = std::clamp(coverage[static_cast<size_t>(y) * size.width() + x], 0.0f, 1.0f);
      line[x] = qRgba(0, 0, 0, static_cast<int>(std::lround(c * 255)));
    }
  }
  return image;
}

// The coverage spread by a box of radius on each side, and so larger by it all round.
std::vector<float> Blurred(const std::vector<float>& coverage, QSize size, int radius, QSize* out) {
  const int w = size.width() + 2 * radius, h = size.height() + 2 * radius;
  std::vector<float> wide(static_cast<size_t>(w) * h, 0.0f), blurred(wide.size(), 0.0f);
  const float share = 1.0f / (2 * radius + 1);
  for (int y = 0; y < size.height(); ++y) {  // across, into the rows the source has
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int from = x - 2 * radius; from <= x; ++from) {
        if (from >= 0 && from < size.width()) sum += coverage[static_cast<size_t>(y) * size.width() + from];
      }
      wide[static_cast<size_t>(y + radius) * w + x] = sum * share;
    }
  }
  for (int y = 0; y < h; ++y) {  // then down
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int from = y - radius; from <= y + radius; ++from) {
        if (from >= 0 && from < h) sum += wide[static_cast<size_t>(from) * w + x];
      }
      blurred[static_cast<size_t>(y) * w + x] = sum * share;
    }
  }
  *out = QSize(w, h);
  return blurred;
}

}  // namespace

QRegion ScaleOutline(const QRegion& outline, double scale) {
  QRegion scaled;
  for (const QRect& r : outline) {
    const Rect s = ScaleRect({r.x(), r.y(), r.width(), r.height()}, scale);
    scaled += QRect(s.left, s.top, s.width, s.height);
  }
  return scaled;
}

FaceArt::FaceArt() : face_outline_(ReadOutline()), outline_(face_outline_) {}

void FaceArt::SetZoom(int percent) {
  if (percent == zoom_) return;
  zoom_ = percent;
  pictures_.clear();
  inks_.clear();
  shadows_.clear();
  cut_photograph_ = QPixmap();
  outline_ = ScaleOutline(face_outline_, zoom_ / 100.0);
}

const QPixmap& FaceArt::Picture(PictureId picture) const {
  static const QPixmap kNone;
  return picture >= 0 && static_cast<size_t>(picture) < pictures_.size() ? pictures_[picture] : kNone;
}

bool FaceArt::Prepare(qreal device_pixel_ratio) {
  // A zoomed face drawn for one pixel ratio is drawn again when the window reaches a screen of another.
  if (zoom_ != 100 && !pictures_.empty() && ratio_ != device_pixel_ratio) {
    pictures_.clear();
    inks_.clear();
    shadows_.clear();
  }
  if (!pictures_.empty()) return complete_;
  if (zoom_ == 100) {
    pictures_.resize(kFacePictureCount);
    for (PictureId id = 0; id < kFacePictureCount; ++id) {
      pictures_[id] = LoadPicture(QString::fromLatin1(FacePictureResource(id)));
    }
  } else {
    // Drawn for the size they are shown at, not stretched: at 100 % the built pictures serve as they are.
    ratio_ = device_pixel_ratio;
    pictures_ = RenderFacePictures(zoom_ / 100.0, ratio_, face_outline_);
    for (PictureId id = 0; id < kFacePictureCount; ++id) {
      if (!pictures_[id].isNull()) continue;
      // Without the SVG reader the built picture is stretched instead: soft, but the face stays whole.
      pictures_[id] = LoadPicture(QString::fromLatin1(FacePictureResource(id)));
      pictures_[id].setDevicePixelRatio(pictures_[id].devicePixelRatio() / (zoom_ / 100.0));
    }
  }
  complete_ = std::none_of(pictures_.begin(), pictures_.end(), [](const QPixmap& p) { return p.isNull(); });
  const QPixmap& base = pictures_[kPicBase];
  if (base.isNull() || outline_.isEmpty()) return complete_;
  QImage cut(base.size(), QImage::Format_ARGB32_Premultiplied);
  cut.setDevicePixelRatio(base.devicePixelRatio());
  cut.fill(Qt::transparent);
  QPainter painter(&cut);
  painter.setClipRegion(outline_);
  painter.drawPixmap(0, 0, base);
  painter.end();
  cut_photograph_ = QPixmap::fromImage(std::move(cut));
  return complete_;
}

const QPixmap& FaceArt::Ink(PictureId picture) {
  static const QPixmap kNone;
  const QPixmap& source = Picture(picture);
  if (source.isNull()) return kNone;
  if (inks_.empty()) {
    inks_.resize(kFacePictureCount);
    shadows_.resize(kFacePictureCount);
  }
  QPixmap& ink = inks_[picture];
  if (!ink.isNull()) return ink;
  // Only as much as the element shows: a zoomed grid has a row and a column more.
  const qreal ratio = source.devicePixelRatio();
  const double scale = zoom_ / 100.0;
  const Rect bounds = ElementOf(picture);
  const QSize shown(std::min(source.width(), static_cast<int>(std::lround(ScaleEdge(bounds.width, scale) * ratio))),
                    std::min(source.height(), static_cast<int>(std::lround(ScaleEdge(bounds.height, scale) * ratio))));
  const std::vector<float> coverage = Coverage(source.toImage(), shown);
  ink = QPixmap::fromImage(BlackOf(coverage, shown));
  ink.setDevicePixelRatio(ratio);
  QSize spread;
  const int radius = std::max(1, static_cast<int>(std::lround(kShadowBlur * scale * ratio)));
  shadows_[picture] = QPixmap::fromImage(BlackOf(Blurred(coverage, shown, radius, &spread), spread));
  shadows_[picture].setDevicePixelRatio(ratio);
  return ink;
}

const QPixmap& FaceArt::Shadow(PictureId picture) {
  static const QPixmap kNone;
  if (Ink(picture).isNull()) return kNone;
  return shadows_[picture];
}

}  // namespace chompo
