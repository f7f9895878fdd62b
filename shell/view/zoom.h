// The device window's zoom: its steps, the fit on the screen, and the arithmetic that scales the face's pixels.
#pragma once

#include "facade.h"

namespace chompo {

// The zoom steps in percent, smallest first; 100 is the face's own size.
inline constexpr int kZoomSteps[] = {100, 125, 150, 200, 250, 300};

// Whether percent is one of the steps.
bool IsZoomStep(int percent);
// The largest step up to percent at which a window of face_width x face_height fits in available_width x
// available_height; 100 when none does, so the face is never shrunk below its own size.
int FittingZoom(int percent, int face_width, int face_height, int available_width, int available_height);

// A face coordinate at a scale, rounded half up. Edges are scaled rather than sizes, so rectangles that touch
// at 100 % still touch, and an element's pixels meet the pixels of the pictures around it.
int ScaleEdge(int v, double scale);
// The face coordinate whose scaled span [ScaleEdge(f), ScaleEdge(f + 1)) holds the scaled coordinate p.
int UnscaleEdge(int p, double scale);
Rect ScaleRect(const Rect& r, double scale);

}  // namespace chompo
