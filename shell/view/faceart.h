// The face's art: its pictures for the zoom and the screen's pixel ratio, the photograph cut to the outline,
// and the outline at the zoom.
#pragma once

#include <QPixmap>
#include <QRegion>
#include <vector>

#include "facade.h"

namespace chompo {

// Where the drawings the face is made from are kept.
inline constexpr const char* kDeviceDrawing = ":/art/device.svg";
inline constexpr const char* kDisplayDrawing = ":/art/display.svg";

// How far the soft edge of a lit segment's shadow reaches, in face pixels at 100 %.
inline constexpr int kShadowBlur = 1;

// The outline's rectangles at a scale.
QRegion ScaleOutline(const QRegion& outline, double scale);

class FaceArt {
 public:
  // Reads the outline; the pictures wait for the first Prepare.
  FaceArt();

  // The outline as a region of the window at the zoom; empty if the outline data cannot be read.
  const QRegion& Outline() const { return outline_; }
  int Zoom() const { return zoom_; }
  // Another zoom in percent: the outline follows at once, the pictures at the next Prepare.
  void SetZoom(int percent);

  // Makes every picture ready for a screen of this pixel ratio: at 100 % the built pictures, decoded once;
  // at another zoom each drawn from its source at the size it is shown. True if every one was found.
  bool Prepare(qreal device_pixel_ratio);
  // Null before the first Prepare, and for a picture that could not be made.
  const QPixmap& Picture(PictureId picture) const;
  // The photograph, transparent outside the outline: no paint has to clip to the outline's many bands. Null
  // without an outline.
  const QPixmap& CutPhotograph() const { return cut_photograph_; }

  // The panel's look, for a liquid-crystal picture at the zoom: its ink alone, transparent where the picture
  // shows the backing, and the soft shadow the ink casts, black with the ink's coverage blurred by
  // kShadowBlur; the shadow's pixmap starts that blur, scaled to the zoom, above and left of the picture. Made at
  // the first asking after Prepare; null before it.
  const QPixmap& Ink(PictureId picture);
  const QPixmap& Shadow(PictureId picture);

 private:
  std::vector<QPixmap> pictures_;  // by PictureId; empty until prepared
  std::vector<QPixmap> inks_;      // by PictureId, made when first asked; cleared with the pictures
  std::vector<QPixmap> shadows_;
  QPixmap cut_photograph_;
  bool complete_ = false;
  qreal ratio_ = 1.0;      // the pixel ratio a zoomed face was drawn for
  QRegion face_outline_;   // at 100 %
  QRegion outline_;        // at the zoom
  int zoom_ = 100;
};

}  // namespace chompo
