// The face's pictures drawn at run time for a zoom, from their sources, and the outline scaled with them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QSize>
#include <vector>

namespace chompo {

// Where the drawings the face is made from are kept.
inline constexpr const char* kDeviceDrawing = ":/art/device.svg";
inline constexpr const char* kDisplayDrawing = ":/art/display.svg";

// A one-bit picture's pixel grid at a scale: every source pixel becomes a solid block of whole pixels, bounded
// by the same rounding as the face's edges. Nothing is smoothed, so a lit segment stays black on grey. One more
// row and column repeat the last ones: where an element's scaled rectangle rounds a pixel wider than the
// picture, the picture still covers it.
QImage RenderPixelGrid(const QImage& grid, double scale);
// A drawing at a size, on black, antialiased; a null image if it does not parse or no SVG reader is installed.
QImage RenderDrawing(const QByteArray& svg, QSize size);
// The device drawing with its resting blue and lit red button groups shown, the source of the button pictures.
QByteArray WithAlternativeButtons(QByteArray svg);
// The outline's rectangles at a scale.
QRegion ScaleOutline(const QRegion& outline, double scale);

// Every face picture (by PictureId) drawn at zoom times the screen's pixel ratio and marked with that ratio,
// so it paints at zoom times its own size in window pixels. outline: the face's, at 100 %. A picture whose
// source is missing is null.
std::vector<QPixmap> RenderFacePictures(double zoom, qreal device_pixel_ratio, const QRegion& outline);

}  // namespace chompo
