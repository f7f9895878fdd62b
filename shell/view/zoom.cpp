// The device window's zoom steps and the scaled face arithmetic.
#include "zoom.h"

#include <cmath>

namespace chompo {

bool IsZoomStep(int percent) {
  for (int step : kZoomSteps) {
    if (step == percent) return true;
  }
  return false;
}

int FittingZoom(int percent, int face_width, int face_height, int available_width, int available_height) {
  int best = kZoomSteps[0];
  for (int step : kZoomSteps) {
    if (step > percent) break;
    const double scale = step / 100.0;
    if (ScaleEdge(face_width, scale) <= available_width && ScaleEdge(face_height, scale) <= available_height) {
      best = step;
    }
  }
  return best;
}

int ScaleEdge(int v, double scale) { return static_cast<int>(std::floor(v * scale + 0.5)); }

int UnscaleEdge(int p, double scale) {
  // The largest f with floor(f * scale + 0.5) <= p, that is f * scale < p + 0.5.
  int f = static_cast<int>(std::ceil((p + 0.5) / scale)) - 1;
  while (ScaleEdge(f + 1, scale) <= p) ++f;  // guards against a rounding of the division
  while (ScaleEdge(f, scale) > p) --f;
  return f;
}

Rect ScaleRect(const Rect& r, double scale) {
  const int left = ScaleEdge(r.left, scale), top = ScaleEdge(r.top, scale);
  return {left, top, ScaleEdge(r.left + r.width, scale) - left, ScaleEdge(r.top + r.height, scale) - top};
}

}  // namespace chompo
