// The device face's element table: how many, which lie above which, where some of them are, what shows at start.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "face.h"

namespace chompo {
namespace {

const ElementSpec* Specs(int* count) { return FaceElements(count); }

// Index in creation order, or -1.
int At(const char* name) {
  int n = 0;
  const ElementSpec* specs = Specs(&n);
  for (int i = 0; i < n; ++i) {
    if (std::strcmp(specs[i].name, name) == 0) return i;
  }
  return -1;
}

const ElementSpec& Spec(const char* name) {
  int n = 0;
  const ElementSpec* specs = Specs(&n);
  const int i = At(name);
  EXPECT_GE(i, 0) << name;
  return specs[i < 0 ? 0 : i];
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// The window needs every element by a unique name; one element too many or too few is a misnamed one.
TEST(Face, HasOneHundredThirtyThreeUniquelyNamedElements) {
  int n = 0;
  const ElementSpec* specs = Specs(&n);
  EXPECT_EQ(n, 133);
  std::set<std::string> names;
  for (int i = 0; i < n; ++i) EXPECT_TRUE(names.insert(specs[i].name).second) << specs[i].name;
  EXPECT_LE(n, DisplayList::kCapacity);
}

// The overlaps the face relies on, and that nothing else overlaps (so no other order can matter).
TEST(Face, StackingOrderPutsEachOverlapTheRightWayRound) {
  int n = 0;
  const ElementSpec* specs = Specs(&n);
  const int base = At("Im_Base"), base2 = At("Im_Base2"), top = At("Im_Base2Top");
  EXPECT_EQ(At("CoolForm1"), 0);
  EXPECT_EQ(top, n - 1);
  // A lit ghost covers the grey middle of its cell's bar: the bar lies directly below the ghost.
  for (int cell : {11, 31, 37, 57}) {
    const std::string bar = "Im_Punti" + std::to_string(cell), ghost = "Im_Gh" + std::to_string(cell);
    EXPECT_EQ(At(bar.c_str()) + 1, At(ghost.c_str())) << cell;
  }
  // The hint area of each arrow button lies above its lit picture, so the hint shows whether or not it is lit.
  for (const char* arrow : {"Up", "Left", "Right", "Down"}) {
    const std::string lit = std::string("Puls_") + arrow, hint = std::string("Sh_") + arrow;
    EXPECT_LT(At(lit.c_str()), At(hint.c_str())) << arrow;
    EXPECT_TRUE(Overlap(Spec(lit.c_str()).bounds, Spec(hint.c_str()).bounds)) << arrow;
  }
  const Rect display = Spec("Im_Base2").bounds;
  EXPECT_EQ(base, 1) << "only the hidden CoolForm1 may lie below the photograph";
  for (int i = 0; i < n; ++i) {
    if (i != base2 && i > 0 && i != base && Overlap(specs[i].bounds, display)) {
      EXPECT_GT(i, base2) << specs[i].name << " lies below the display face";
    }
  }
  // Apart from the full-window and full-display elements, only bar/ghost and arrow/hint pairs may overlap.
  auto backdrop = [&](int i) { return i == 0 || i == base || i == base2 || i == top; };
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (backdrop(i) || backdrop(j) || !Overlap(specs[i].bounds, specs[j].bounds)) continue;
      const std::string a = specs[i].name, b = specs[j].name;
      const bool bar_ghost = StartsWith(a.c_str(), "Im_Punti") && b == "Im_Gh" + a.substr(8) && j == i + 1;
      const bool arrow_hint = StartsWith(a.c_str(), "Puls_") && b == "Sh_" + a.substr(5);
      EXPECT_TRUE(bar_ghost || arrow_hint) << a << " overlaps " << b;
    }
  }
}

// A few places, hints and cursors straight from the device's layout.
TEST(Face, RectanglesHintsAndCursorsOfTheLayout) {
  const struct {
    const char* name;
    Rect bounds;
    Cursor cursor;
    const char* hint;
  } cases[] = {
      {"Im_Base", {0, 0, 368, 576}, Cursor::Arrow, nullptr},
      {"Im_Base2", {61, 136, 244, 93}, Cursor::Arrow, nullptr},
      {"Puls_Ama", {134, 80, 28, 16}, Cursor::Hand, "Click to start Amateur Mode"},
      {"Puls_Pro", {176, 80, 28, 16}, Cursor::Hand, "Click to start Professional Mode"},
      {"Puls_Time", {218, 80, 28, 16}, Cursor::Hand, "Click to view current time"},
      {"Im_NumPos1", {127, 138, 11, 20}, Cursor::Arrow, nullptr},
      {"Im_NumPos8", {260, 138, 11, 20}, Cursor::Arrow, nullptr},
      {"Im_Omino11", {72, 165, 9, 9}, Cursor::Arrow, nullptr},
      {"Im_Omino58", {278, 219, 9, 9}, Cursor::Arrow, nullptr},
      {"Im_Gh37", {263, 192, 9, 11}, Cursor::Arrow, nullptr},
      {"Im_Punti11", {83, 169, 18, 2}, Cursor::Arrow, nullptr},
      {"Im_Punti37", {259, 197, 17, 2}, Cursor::Arrow, nullptr},
      {"Im_Punti53", {156, 223, 2, 2}, Cursor::Arrow, nullptr},
      {"Im_Stella51", {97, 221, 5, 5}, Cursor::Arrow, nullptr},
      {"Im_GhHome2", {174, 192, 8, 10}, Cursor::Arrow, nullptr},
      {"Im_Mela", {201, 192, 10, 10}, Cursor::Arrow, nullptr},
      {"Im_Over", {93, 150, 28, 7}, Cursor::Arrow, nullptr},
      {"Im_PM", {107, 139, 14, 7}, Cursor::Arrow, nullptr},
      {"Im_Num9", {188, 550, 11, 20}, Cursor::Arrow, nullptr},
      {"Im_NumP", {68, 490, 11, 20}, Cursor::Arrow, nullptr},
      {"Sh_Halt", {167, 274, 34, 34}, Cursor::Help, "Button disabled"},
      {"Sh_Switch", {81, 81, 31, 16}, Cursor::Help, "Switch disabled"},
      {"Sh_Set", {270, 84, 9, 9}, Cursor::Help, "Button disabled"},
      {"Sh_Up", {166, 384, 38, 39}, Cursor::Help, "Press and hold up-arrow key"},
      {"Sh_Left", {94, 432, 38, 39}, Cursor::Help, "Press and hold left-arrow key"},
      {"Puls_Left", {94, 431, 38, 39}, Cursor::Arrow, nullptr},
      {"Sh_Right", {239, 431, 38, 39}, Cursor::Help, "Press and hold right-arrow key"},
      {"Sh_Down", {166, 478, 38, 40}, Cursor::Help, "Press and hold down-arrow key"},
      {"Puls_Down", {166, 478, 38, 40}, Cursor::Arrow, nullptr},
      {"Im_Base2Top", {61, 136, 244, 93}, Cursor::Arrow, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const ElementSpec& s = Spec(k.name);
    EXPECT_EQ(s.bounds.left, k.bounds.left);
    EXPECT_EQ(s.bounds.top, k.bounds.top);
    EXPECT_EQ(s.bounds.width, k.bounds.width);
    EXPECT_EQ(s.bounds.height, k.bounds.height);
    EXPECT_EQ(s.cursor, k.cursor);
    EXPECT_STREQ(s.hint ? s.hint : "(none)", k.hint ? k.hint : "(none)");
  }
  int n = 0, hints = 0;
  const ElementSpec* specs = Specs(&n);
  for (int i = 0; i < n; ++i) hints += specs[i].hint != nullptr;
  EXPECT_EQ(hints, 10);
}

// The man's mouth opens and closes as he walks: closed where row + column is even.
TEST(Face, ManSegmentsAlternateTheirMouth) {
  const struct {
    const char* name;
    PictureId picture;
  } cases[] = {{"Im_Omino11", kPicManClosed}, {"Im_Omino12", kPicManOpen},   {"Im_Omino21", kPicManOpen},
               {"Im_Omino33", kPicManClosed}, {"Im_Omino36", kPicManOpen},   {"Im_Omino51", kPicManClosed},
               {"Im_Omino58", kPicManOpen},   {"Im_Omino28", kPicManClosed}, {"Im_Punti57", kPicBar17},
               {"Im_Punti31", kPicBar18}};
  for (const auto& k : cases) EXPECT_EQ(Spec(k.name).picture, k.picture) << k.name;
}

// At start only the device, its display face, the blue buttons, the read-out positions, the hint areas and the
// cover of the display are shown; every segment and glyph source is hidden and every position blank.
TEST(Face, OnlyTheDeviceAndItsControlsShowAtStart) {
  int n = 0;
  const ElementSpec* specs = Specs(&n);
  std::string shown;
  for (int i = 0; i < n; ++i) {
    if (specs[i].visible) shown += std::string(shown.empty() ? "" : " ") + specs[i].name;
    if (StartsWith(specs[i].name, "Im_NumPos")) {
      EXPECT_EQ(specs[i].picture, kNoPicture) << specs[i].name;
    }
    EXPECT_EQ(specs[i].kind == ElementKind::HintArea, StartsWith(specs[i].name, "Sh_")) << specs[i].name;
  }
  EXPECT_EQ(shown,
            "Im_Base Im_Base2 Puls_Ama Puls_Pro Puls_Time Im_NumPos1 Im_NumPos2 Im_NumPos3 Im_NumPos4 Im_NumPos5 "
            "Im_NumPos6 Im_NumPos7 Im_NumPos8 Sh_Halt Sh_Switch Sh_Set Sh_Up Sh_Left Sh_Right Sh_Down Im_Base2Top");
}

}  // namespace
}  // namespace chompo
