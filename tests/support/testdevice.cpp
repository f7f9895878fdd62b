// The device on virtual time.
#include "testdevice.h"

#include <cstdlib>
#include <cstring>

#include "face.h"

namespace chompo {

// Runs the game on virtual time and reads its face back as text and numbers, so a test can compare
// plain values. The constructor wires clock, sound, host, store and notices to the one global G,
// which the readers then consult, so two devices cannot be in play at once.
TestDevice::TestDevice(const Options& options)
    : host(clock, options.start, options.seed), face(FaceElements(), FaceElementCount()) {
  if (options.clips) {
    sound.AddClip(kBeepClip, 50);
    sound.AddClip(kPointClip, 120);
    sound.AddClip(kBonusClip, 900);
    sound.AddClip(kStartClip, 3000);
    sound.AddClip(kErroreClip, 1600);
  }
  // G outlives the device, so state from an earlier test must go before assembly.
  G = GameState{};
  // With record set, told wins even if options.notices is given.
  Notices& notices = options.record ? told : options.notices ? *options.notices : NoNotices();
  Assemble_Device(face, clock, sound, host, store, notices);
}

Element& TestDevice::E(const char* name) {
  Element* e = face.Find(name);
  // An unknown name ends the whole test program, as a reference cannot be null.
  if (!e) std::abort();
  return *e;
}

char GlyphChar(PictureId picture) {
  if (picture == kNoPicture) return ' ';
  // Needs the ten digit ids to be consecutive: kPicNum0 + 7 gives '7'.
  if (picture >= kPicNum0 && picture <= kPicNum9) return static_cast<char>('0' + picture - kPicNum0);
  switch (picture) {
    case kPicNumA:
      return 'A';
    case kPicNumD:
      return 'd';
    case kPicNumO:
      return 'o';
    case kPicNumP:
      return 'P';
    case kPicVite1:
      return '-';
    case kPicVite2:
      return '=';
    case kPicVite3:
      return '#';
    default:
      return '?';
  }
}

std::string TestDevice::ReadOut() {
  std::string s;
  // Blanks stay as spaces, so the result keeps eight characters and each position its place.
  for (int i = 1; i <= 8; ++i) s += GlyphChar(G.NumPos[i]->Picture());
  return s;
}

std::string TestDevice::Lit() {
  static const char* const kPrefixes[] = {"Im_Omino", "Im_Gh",   "Im_Punti", "Im_Stella",
                                          "Im_Mela",  "Im_Over", "Im_PM"};
  std::string s;
  // Names come in the face's element order, not the order they lit up.
  for (int i = 0; i < face.Count(); ++i) {
    const Element& e = face.At(i);
    if (!e.Visible()) continue;
    for (const char* p : kPrefixes) {
      if (std::strncmp(e.Name(), p, std::strlen(p)) == 0) {
        if (!s.empty()) s += ' ';
        s += e.Name() + 3;  // without "Im_"
        break;
      }
    }
  }
  return s;
}

// Three shown Punti5, two Punti10 and one Stelle weigh 3 + 4 + 1 = 8.
int TestDevice::ShownItemWeight() {
  int weight = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      if (G.Punti5[r][c] && G.Punti5[r][c]->Visible()) weight += 1;
      if (G.Punti10[r][c] && G.Punti10[r][c]->Visible()) weight += 2;
      if (G.Stelle[r][c] && G.Stelle[r][c]->Visible()) weight += 1;
    }
  }
  return weight;
}

}  // namespace chompo
