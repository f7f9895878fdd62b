// The display list: what a change marks dirty and which element a point hits.
#include <gtest/gtest.h>

#include <vector>

#include "facade.h"

namespace chompo {
namespace {

// Three overlapping elements, bottom to top, and a hint area over part of the top one.
constexpr ElementSpec kSpecs[] = {
    {"Panel", {0, 0, 100, 100}, true, ElementKind::Picture, 0, Cursor::Arrow, nullptr, MouseRole::Drag},
    {"Segment", {10, 10, 30, 30}, false, ElementKind::Picture, 1, Cursor::Arrow, nullptr, MouseRole::None},
    {"Blank", {20, 20, 30, 30}, true, ElementKind::Picture, kNoPicture, Cursor::Hand, nullptr, MouseRole::Button},
    {"Hint", {60, 60, 20, 20}, true, ElementKind::HintArea, kNoPicture, Cursor::Help, "Halt", MouseRole::None},
};

struct ListFixture : ::testing::Test {
  DisplayList list{kSpecs, 4};
  int notices = 0;

  ListFixture() {
    list.SetChangeListener([](void* self) { ++static_cast<ListFixture*>(self)->notices; }, this);
  }
  std::vector<const char*> TakeAll() {
    Rect rects[8];
    std::vector<const char*> names;
    const int n = list.TakeDirty(rects, 8);
    for (int i = 0; i < n; ++i) {
      for (int e = 0; e < list.Count(); ++e) {
        const Rect& b = list.At(e).Bounds();
        if (b.left == rects[i].left && b.top == rects[i].top && b.width == rects[i].width) names.push_back(list.At(e).Name());
      }
    }
    return names;
  }
};

TEST_F(ListFixture, WritingTheSameVisibleValueMarksNothing) {
  // A game handler rewrites segments it already set every tick; that must not repaint.
  list.At(0).SetVisible(true);
  list.At(1).SetVisible(false);
  list.At(2).SetPictureFrom(list.At(2));
  EXPECT_FALSE(list.AnyDirty());
  EXPECT_EQ(notices, 0);
}

TEST_F(ListFixture, AChangeMarksOnlyThatElementAndNotifiesOnce) {
  list.At(1).SetVisible(true);
  list.At(1).SetVisible(false);  // back again within one handler: still one rectangle
  list.At(2).SetPictureFrom(list.At(1));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(TakeAll(), (std::vector<const char*>{kSpecs[1].name, kSpecs[2].name}));
  EXPECT_FALSE(list.AnyDirty());
  list.At(3).SetVisible(false);
  EXPECT_EQ(notices, 2);  // clean to dirty again
  EXPECT_EQ(TakeAll(), (std::vector<const char*>{kSpecs[3].name}));
}

TEST_F(ListFixture, RectanglesBeyondTheCallersCapacityWaitForTheNextCall) {
  // A window with a small buffer must not lose repaints.
  list.At(0).SetVisible(false);
  list.At(1).SetVisible(true);
  list.At(3).SetVisible(false);
  Rect rects[2];
  ASSERT_EQ(list.TakeDirty(rects, 2), 2);
  EXPECT_EQ(rects[0].width, 100);
  EXPECT_EQ(rects[1].left, 10);
  EXPECT_TRUE(list.AnyDirty());
  ASSERT_EQ(list.TakeDirty(rects, 2), 1);
  EXPECT_EQ(rects[0].left, 60);
  EXPECT_FALSE(list.AnyDirty());
}

TEST_F(ListFixture, HitTestTakesTheTopmostShownElement) {
  struct Case {
    int x, y;
    const char* expected;  // nullptr: nothing there
  };
  list.At(1).SetVisible(true);
  const Case cases[] = {
      {15, 15, "Segment"},   // only the segment and the panel lie here
      {25, 25, "Blank"},     // blank but shown: it still takes the mouse
      {65, 65, "Hint"},      // a hint area draws nothing and takes the mouse
      {95, 5, "Panel"},
      {100, 100, nullptr},   // right and bottom edges are outside
  };
  for (const Case& c : cases) {
    const Element* hit = list.HitTest(c.x, c.y);
    EXPECT_STREQ(hit ? hit->Name() : nullptr, c.expected) << c.x << "," << c.y;
  }
  // Hidden elements are passed over, down to what lies below.
  list.At(2).SetVisible(false);
  EXPECT_STREQ(list.HitTest(25, 25)->Name(), "Segment");
  list.At(1).SetVisible(false);
  EXPECT_STREQ(list.HitTest(25, 25)->Name(), "Panel");
}

TEST(ElementDraws, OnlyAShownPictureDraws) {
  DisplayList list{kSpecs, 4};
  EXPECT_TRUE(list.At(0).Draws());
  EXPECT_FALSE(list.At(1).Draws());  // hidden
  EXPECT_FALSE(list.At(2).Draws());  // blank
  EXPECT_FALSE(list.At(3).Draws());  // hint area
  list.At(2).SetPictureFrom(list.At(0));
  EXPECT_TRUE(list.At(2).Draws());
  list.At(0).ClearPicture();
  EXPECT_FALSE(list.At(0).Draws());
}

// More elements than the list holds is a build fault; cutting the face short would lose elements silently.
TEST(DisplayListCapacity, MoreElementsThanItHoldsStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<ElementSpec> specs(DisplayList::kCapacity + 1, kSpecs[0]);
  EXPECT_DEATH(DisplayList(specs.data(), DisplayList::kCapacity + 1), "room for 160");
  DisplayList full(specs.data(), DisplayList::kCapacity);
  EXPECT_EQ(full.Count(), DisplayList::kCapacity);
}

}  // namespace
}  // namespace chompo
