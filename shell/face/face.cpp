// The element table of the device window.
#include "face.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "rules.h"

namespace chompo {

namespace {

// Builds the fixed list of elements that make up the device window. On the first call of
// FaceElements, BuildTable fills one static Table, and the order of its Add calls is the stacking
// order, so moving a call changes what covers what. Segment and item positions come from kCells,
// while the order arrays decide only which comes first. Compile-time checks hold the item cells to
// the rules' own lists; a bad cell, a name too long or a full table aborts at run time. The two
// picture arrays are generated from the list in facepictures.h and indexed by PictureId.
constexpr const char* kPictureResources[kFacePictureCount] = {
#define FACE_PICTURE(id, file, maker) ":/face/" file,
#include "facepictures.h"
#undef FACE_PICTURE
};

// The makers as facepictures.h spells them.
namespace makers {
// FACE_PICTURE pastes its third argument after makers::, so a maker spelled in the list but not
// defined here stops the build.
constexpr PictureMaker bitmap = PictureMaker::kBitmap;
constexpr PictureMaker glyph = PictureMaker::kGlyph;
constexpr PictureMaker device = PictureMaker::kDevice;
constexpr PictureMaker drawing = PictureMaker::kDrawing;
}  // namespace makers

constexpr PictureMaker kPictureMakers[kFacePictureCount] = {
#define FACE_PICTURE(id, file, maker) makers::maker,
#include "facepictures.h"
#undef FACE_PICTURE
};

// One board cell: where its man segment, ghost segment and item lie (no item: an empty rectangle).
struct CellLayout {
  // Row in the tens digit, column in the ones: 27 is row 2, column 7.
  int cell;
  int man_left, man_top;
  int ghost_left, ghost_top;
  // Width 0 marks a cell without an item; the compile-time checks below rely on it.
  Rect item_bounds;
};

// Row + column even: the mouth is almost closed; odd: wide open.
constexpr CellLayout kCells[] = {
    {11, 72, 165, 87, 164, {83, 169, 18, 2}},   {12, 104, 165, 115, 164, {}},
    {17, 248, 165, 260, 164, {271, 168, 5, 5}}, {18, 278, 165, 289, 164, {}},
    {21, 72, 179, 84, 178, {}},                 {22, 104, 179, 116, 178, {127, 183, 2, 2}},
    {23, 133, 179, 144, 178, {}},               {24, 162, 179, 174, 178, {185, 183, 2, 2}},
    {25, 191, 179, 202, 178, {}},               {26, 219, 179, 231, 178, {242, 183, 2, 2}},
    {27, 248, 179, 259, 178, {}},               {28, 278, 179, 290, 178, {300, 183, 2, 2}},
    {31, 72, 193, 87, 192, {83, 197, 18, 2}},   {32, 104, 193, 115, 192, {}},
    {33, 133, 193, 145, 192, {}},               {36, 219, 193, 230, 192, {}},
    {37, 248, 193, 263, 192, {259, 197, 17, 2}}, {38, 278, 193, 289, 192, {}},
    {41, 72, 206, 84, 205, {}},                 {42, 104, 206, 116, 205, {127, 210, 2, 2}},
    {43, 133, 206, 144, 205, {}},               {44, 162, 206, 174, 205, {185, 210, 2, 2}},
    {45, 191, 206, 202, 205, {}},               {46, 219, 206, 231, 205, {242, 210, 2, 2}},
    {47, 248, 206, 259, 205, {}},               {48, 278, 206, 290, 205, {300, 210, 2, 2}},
    {51, 72, 219, 85, 218, {97, 221, 5, 5}},   {52, 104, 219, 115, 218, {}},
    {53, 133, 219, 145, 218, {156, 223, 2, 2}}, {54, 162, 219, 173, 218, {}},
    {55, 191, 219, 203, 218, {214, 223, 2, 2}}, {56, 219, 219, 230, 218, {}},
    {57, 248, 219, 263, 218, {259, 223, 17, 2}}, {58, 278, 219, 289, 218, {}},
};

// Returns null for a cell not in kCells. It is constexpr so that the static_asserts can use it
// too.
constexpr const CellLayout* FindCell(int cell) {
  for (const auto& c : kCells) {
    if (c.cell == cell) return &c;
  }
  return nullptr;
}

// The run-time lookup for BuildTable's helpers: a cell number missing from kCells ends the program
// instead of giving an element a made-up position.
const CellLayout& Cell(int cell) {
  const CellLayout* found = FindCell(cell);
  if (!found) {
    std::fprintf(stderr, "face table: no cell %d\n", cell);
    std::abort();
  }
  return *found;
}

// The order the segments are made in: later ones lie above earlier ones.
constexpr int kManOrder[] = {11, 31, 51, 22, 42, 33, 53, 24, 44, 55, 26, 46, 17, 37, 57, 28, 48,
                             21, 41, 12, 32, 52, 23, 43, 54, 25, 45, 36, 56, 27, 47, 18, 38, 58};
// Cells 11, 31, 37 and 57 are left out on purpose: BuildTable adds their ghosts together with the
// bars.
constexpr int kGhostOrder[] = {22, 42, 33, 53, 24, 44, 55, 26, 46, 17, 28, 48, 51, 21, 41,
                               12, 32, 52, 23, 43, 54, 25, 45, 36, 56, 27, 47, 18, 38, 58};
constexpr int kStarOrder[] = {17, 51};
constexpr int kBarOrder[] = {11, 31, 57, 37};
constexpr int kDotOrder[] = {22, 42, 53, 24, 44, 55, 26, 46, 28, 48};

// The items lie where the rules put them, each on a cell with room for one: the face only orders them.
template <std::size_t N, std::size_t M>
constexpr bool SameItemCells(const int (&order)[N], const int (&rules)[M]) {
  // Equal lengths plus membership make the two lists the same set, provided order names no cell
  // twice.
  if (N != M) return false;
  for (int cell : order) {
    bool found = false;
    for (int r : rules) found = found || r == cell;
    const CellLayout* layout = FindCell(cell);
    if (!found || !layout || layout->item_bounds.width == 0) return false;
  }
  return true;
}
static_assert(SameItemCells(kStarOrder, kCelleStelle));
static_assert(SameItemCells(kBarOrder, kCelleBarre));
static_assert(SameItemCells(kDotOrder, kCellePunti));
// Catches the opposite slip: a cell given an item rectangle that no list uses. The count is 2
// stars + 4 bars + 10 dots = 16.
constexpr bool NoOtherItemRoom() {
  int rooms = 0;
  for (const auto& c : kCells) rooms += c.item_bounds.width > 0;
  return rooms == int(std::size(kCelleStelle) + std::size(kCelleBarre) + std::size(kCellePunti));
}
static_assert(NoOtherItemRoom(), "every cell with room for an item holds one");

// BuildTable adds 125 elements plus one for each of the kCifreLettura read-out places, so 140
// leaves room for 15 places.
constexpr int kMaxElements = 140;
// Includes the terminating zero, so a name has at most 15 characters.
constexpr int kNameLength = 16;

// Each spec's name points into names of the same Table. A copied Table would still point at the
// strings of the first, so it must stay where it was built.
struct Table {
  ElementSpec specs[kMaxElements];
  char names[kMaxElements][kNameLength];
  int count = 0;

  void Add(const char* name, Rect bounds, bool visible, PictureId picture, MouseRole mouse,
           ElementKind kind = ElementKind::Picture, Cursor cursor = Cursor::Arrow, const char* hint = nullptr) {
    // A table too small or a name too long would silently lose elements or rename them.
    if (count == kMaxElements || std::strlen(name) >= kNameLength) {
      std::fprintf(stderr, "face table: no room for %s\n", name);
      std::abort();
    }
    // The name is copied because AddNamed passes a local buffer that is gone once it returns.
    std::snprintf(names[count], kNameLength, "%s", name);
    specs[count] = {names[count], bounds, visible, kind, picture, cursor, hint, mouse};
    ++count;
  }
  void AddNamed(const char* prefix, int number, Rect bounds, bool visible, PictureId picture, MouseRole mouse) {
    char name[2 * kNameLength];  // room for a name too long, so that Add refuses it rather than cut it short
    std::snprintf(name, sizeof name, "%s%d", prefix, number);
    Add(name, bounds, visible, picture, mouse);
  }
  // Visible but without a picture: the area shows its hint and the help cursor, and its mouse role
  // is still to drag.
  void AddHint(const char* name, Rect bounds, const char* hint) {
    Add(name, bounds, true, kNoPicture, MouseRole::Drag, ElementKind::HintArea, Cursor::Help, hint);
  }
};

Rect ManBounds(int cell) { return {Cell(cell).man_left, Cell(cell).man_top, 9, 9}; }
Rect GhostBounds(int cell) { return {Cell(cell).ghost_left, Cell(cell).ghost_top, 9, 11}; }
// Cell 11 gives 1 + 1 = 2, even, so closed; cell 12 gives 3, so open.
PictureId ManPicture(int cell) { return (cell / 10 + cell % 10) % 2 == 0 ? kPicManClosed : kPicManOpen; }
// Meant for bar cells only: 11 and 31 have width 18, and whatever is not 18 gets the 17-pixel
// picture.
PictureId BarPicture(int cell) { return Cell(cell).item_bounds.width == 18 ? kPicBar18 : kPicBar17; }

// Expects an empty table and must run once, since it only appends.
void BuildTable(Table& t) {
  t.Add("CoolForm1", {0, 0, kFaceWidth, kFaceHeight}, false, kNoPicture, MouseRole::None);
  t.Add("Im_Base", {0, 0, kFaceWidth, kFaceHeight}, true, kPicBase, MouseRole::Drag);
  // Im_Base2Top, added last, has this same rectangle; change both together.
  t.Add("Im_Base2", {61, 136, 244, 93}, true, kPicBase2, MouseRole::None);
  t.Add("Puls_Ama", {134, 80, 28, 16}, true, kPicAma, MouseRole::Button, ElementKind::Picture, Cursor::Hand,
        "Click to start Amateur Mode");
  t.Add("Puls_Pro", {176, 80, 28, 16}, true, kPicPro, MouseRole::Button, ElementKind::Picture, Cursor::Hand,
        "Click to start Professional Mode");
  t.Add("Puls_Time", {218, 80, 28, 16}, true, kPicTime, MouseRole::Button, ElementKind::Picture, Cursor::Hand,
        "Click to view current time");

  // kManOrder names the even cells first, so the wide-open segments lie above the almost closed
  // ones.
  for (int cell : kManOrder) t.AddNamed("Im_Omino", cell, ManBounds(cell), false, ManPicture(cell), MouseRole::Drag);

  for (int i = 0; i < kCifreLettura; ++i) {
    // Places are 19 pixels apart and named from 1: i = 2 is Im_NumPos3 at left 165. They start
    // without a picture, and their 11 by 20 size matches the glyph sources below.
    t.AddNamed("Im_NumPos", i + 1, {127 + 19 * i, 138, 11, 20}, true, kNoPicture, MouseRole::Drag);
  }

  for (int cell : kGhostOrder) t.AddNamed("Im_Gh", cell, GhostBounds(cell), false, kPicGhost, MouseRole::None);

  for (int cell : kStarOrder) {
    t.AddNamed("Im_Stella", cell, Cell(cell).item_bounds, false, kPicStar, MouseRole::Drag);
  }
  // Each bar lies directly below its cell's ghost, so a lit ghost covers the bar's grey middle.
  for (int cell : kBarOrder) {
    // In cell 11 the bar covers x 83 to 100 and the ghost 87 to 95, so 4 pixels of bar stick out
    // on the left and 5 on the right.
    t.AddNamed("Im_Punti", cell, Cell(cell).item_bounds, false, BarPicture(cell), MouseRole::Drag);
    t.AddNamed("Im_Gh", cell, GhostBounds(cell), false, kPicGhost, MouseRole::None);
  }
  for (int cell : kDotOrder) t.AddNamed("Im_Punti", cell, Cell(cell).item_bounds, false, kPicDot, MouseRole::Drag);

  // The three cage parts and the apple fill the gap in row 3, where kCells has no cells 34 and 35.
  t.Add("Im_GhHome1", {160, 192, 10, 10}, false, kPicCage1, MouseRole::Drag);
  t.Add("Im_GhHome2", {174, 192, 8, 10}, false, kPicCage2, MouseRole::Drag);
  t.Add("Im_GhHome3", {187, 192, 10, 10}, false, kPicCage3, MouseRole::Drag);
  t.Add("Im_Mela", {201, 192, 10, 10}, false, kPicApple, MouseRole::Drag);
  t.Add("Im_Over", {93, 150, 28, 7}, false, kPicOver, MouseRole::Drag);
  t.Add("Im_PM", {107, 139, 14, 7}, false, kPicPm, MouseRole::Drag);

  // Glyph sources: never shown, only copied into the read-out.
  for (int d = 0; d < 10; ++d) {
    // Needs kPicNum0 to kPicNum9 to stay consecutive in facepictures.h: d = 3 gives kPicNum3 at
    // left 68.
    t.AddNamed("Im_Num", d, {8 + 20 * d, 550, 11, 20}, false, static_cast<PictureId>(kPicNum0 + d), MouseRole::None);
  }
  for (int v = 1; v <= 3; ++v) {
    // Counts from 1, hence the - 1: v = 2 gives kPicVite2 at left 28. The three pictures must stay
    // consecutive as well.
    t.AddNamed("Im_NumVite", v, {8 + 20 * (v - 1), 520, 11, 20}, false, static_cast<PictureId>(kPicVite1 + v - 1),
               MouseRole::None);
  }
  t.Add("Im_NumA", {8, 490, 11, 20}, false, kPicNumA, MouseRole::None);
  t.Add("Im_NumD", {28, 490, 11, 20}, false, kPicNumD, MouseRole::None);
  t.Add("Im_NumO", {48, 490, 11, 20}, false, kPicNumO, MouseRole::None);
  t.Add("Im_NumP", {68, 490, 11, 20}, false, kPicNumP, MouseRole::None);

  t.AddHint("Sh_Halt", {167, 274, 34, 34}, "Button disabled");
  t.AddHint("Sh_Switch", {81, 81, 31, 16}, "Switch disabled");
  t.AddHint("Sh_Set", {270, 84, 9, 9}, "Button disabled");
  // The arrow pictures start hidden, and each one's hint area is added after it, so the hint area
  // stays on top when the picture is shown.
  t.Add("Puls_Up", {166, 384, 38, 39}, false, kPicUp, MouseRole::None);
  t.AddHint("Sh_Up", {166, 384, 38, 39}, "Press and hold up-arrow key");
  t.Add("Puls_Right", {239, 431, 38, 39}, false, kPicRight, MouseRole::None);
  t.Add("Puls_Down", {166, 478, 38, 40}, false, kPicDown, MouseRole::None);
  t.Add("Puls_Left", {94, 431, 38, 39}, false, kPicLeft, MouseRole::None);
  t.AddHint("Sh_Left", {94, 432, 38, 39}, "Press and hold left-arrow key");
  t.AddHint("Sh_Right", {239, 431, 38, 39}, "Press and hold right-arrow key");
  t.AddHint("Sh_Down", {166, 478, 38, 40}, "Press and hold down-arrow key");

  // Lies over the whole display and takes every mouse event there, so a press anywhere on it drags.
  t.Add("Im_Base2Top", {61, 136, 244, 93}, true, kNoPicture, MouseRole::Drag);
}

}  // namespace

// An id outside the table gives null, which the caller must expect.
const char* FacePictureResource(PictureId picture) {
  return picture >= 0 && picture < kFacePictureCount ? kPictureResources[picture] : nullptr;
}

// Unlike FacePictureResource, treats an id outside the table as a programming error and aborts.
PictureMaker FacePictureMaker(PictureId picture) {
  if (picture < 0 || picture >= kFacePictureCount) {
    std::fprintf(stderr, "face pictures: no picture %d\n", static_cast<int>(picture));
    std::abort();
  }
  return kPictureMakers[picture];
}

// count must not be null. The returned array lives until the program ends, and later calls return
// the same one.
const ElementSpec* FaceElements(int* count) {
  // Built in place: the specs point at the table's own name strings.
  static Table table;
  // The static initialiser runs BuildTable on the first call only; running it on each call would
  // append the elements again until Add aborts.
  static const bool built = (BuildTable(table), true);
  (void)built;
  *count = table.count;
  return table.specs;
}

}  // namespace chompo
