// The device face: every element of the device window, in the order it is created (later lies above earlier).
#pragma once

#include "facade.h"

namespace chompo {

// The face's picture assets (listed in facepictures.h); an element's PictureId is one of these.
enum FacePicture : PictureId {
#define FACE_PICTURE(id, file, maker) id,
#include "facepictures.h"
#undef FACE_PICTURE
  kFacePictureCount
};

// The resource path of a face picture, for example ":/face/base.jpg".
const char* FacePictureResource(PictureId picture);

// What a face picture is made from, as facepictures.h says.
enum class PictureMaker {
  kBitmap,   // a pixel grid of the display's segments
  kGlyph,    // a pixel grid of the read-out
  kDevice,   // the device drawing: the photograph, and the buttons cut from it
  kDrawing,  // a drawing of its own: the display's face
};
PictureMaker FacePictureMaker(PictureId picture);

// The element table of the device window, built once; count receives the number of elements.
const ElementSpec* FaceElements(int* count);
inline const ElementSpec* FaceElements() {
  int count = 0;
  return FaceElements(&count);
}
inline int FaceElementCount() {
  int count = 0;
  FaceElements(&count);
  return count;
}

// The device window's client area.
inline constexpr int kFaceWidth = 368;
inline constexpr int kFaceHeight = 576;

}  // namespace chompo
