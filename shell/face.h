// The device face: every element of the device window, in the order it is created (later lies above earlier).
#pragma once

#include "facade.h"

namespace chompo {

// The face's picture assets; an element's PictureId is one of these.
enum FacePicture : PictureId {
  kPicBase, kPicBase2, kPicAma, kPicPro, kPicTime,
  kPicUp, kPicRight, kPicDown, kPicLeft,
  kPicManClosed, kPicManOpen, kPicGhost, kPicDot, kPicBar18, kPicBar17, kPicStar,
  kPicCage1, kPicCage2, kPicCage3, kPicApple, kPicOver, kPicPm,
  kPicNum0, kPicNum1, kPicNum2, kPicNum3, kPicNum4, kPicNum5, kPicNum6, kPicNum7, kPicNum8, kPicNum9,
  kPicNumA, kPicNumD, kPicNumO, kPicNumP, kPicVite1, kPicVite2, kPicVite3,
  kFacePictureCount
};

// The resource path of a face picture, for example ":/face/base.jpg".
const char* FacePictureResource(PictureId picture);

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
