// The device window on the virtual-time device: what it paints, where the mouse goes, the buttons and arrows.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "controls.h"
#include "devicewindow.h"
#include "face.h"
#include "game.h"
#include "recordingbuttons.h"
#include "splashwindow.h"
#include "testdevice.h"
#include "testhost.h"
#include "viewsettings.h"
#include "widgetstyle.h"
#include "windowsystem.h"

namespace chompo {
namespace {

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

void Mouse(QWidget& window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(window.mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&window, &event);
}
void Press(QWidget& w, QPoint at, Qt::MouseButton b) { Mouse(w, QEvent::MouseButtonPress, at, b, b); }
void Move(QWidget& w, QPoint at, Qt::MouseButtons held) { Mouse(w, QEvent::MouseMove, at, Qt::NoButton, held); }
void Release(QWidget& w, QPoint at, Qt::MouseButton b) { Mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton); }

// At a point of the screen, wherever the window has gone meanwhile.
void MouseOnScreen(QWidget& window, QEvent::Type type, QPoint global, Qt::MouseButton button,
                   Qt::MouseButtons held) {
  Mouse(window, type, global - window.mapToGlobal(QPoint(0, 0)), button, held);
}

void Key(QWidget& window, QEvent::Type type, int key, bool repeat = false) {
  QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
  QApplication::sendEvent(&window, &event);
}

// A picture as the window draws it: the double-size drawing on a high-density screen.
QImage Picture(PictureId id) {
  return LoadPicture(QString::fromLatin1(FacePictureResource(id)))
      .toImage()
      .convertToFormat(QImage::Format_ARGB32);
}

class DeviceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev.Create();  // no splash here: these tests are about the device alone
  }
  // With its alpha: opaque pixels compare equal to the pictures' own, the transparent ones are 0.
  QImage Shot() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
  // Window pixels to screen pixels: 2 on a high-density screen.
  int Scale() const { return qApp->devicePixelRatio() > 1.0 ? 2 : 1; }
  QRect Scaled(const QRect& r) const { return QRect(r.topLeft() * Scale(), r.size() * Scale()); }

  TestDevice dev;
  Controls controls;
  DeviceWindow window{dev.face, controls};
};

// A picture drawn at the wrong place, stretched, from the wrong asset or in the wrong order shows in the pixels.
TEST_F(DeviceWindowTest, EachElementShowsItsPictureAtItsRectangleUnderWhatLiesAbove) {
  ASSERT_TRUE(window.PicturesLoaded());
  for (int i = 0; i < dev.face.Count(); ++i) {
    Element& e = dev.face.At(i);
    if (e.Spec().kind != ElementKind::Picture || e.Picture() == kNoPicture) continue;
    const bool was = e.Visible();
    e.SetVisible(true);
    const QImage shot = Shot();
    const QImage picture = Picture(e.Picture());
    const int k = Scale();
    ASSERT_EQ(picture.size(), QSize(e.Bounds().width, e.Bounds().height) * k) << e.Name();
    int compared = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const int sx = e.Bounds().left + x / k, sy = e.Bounds().top + y / k;
        // The photograph is cut to the outline: transparent beyond it, as checked below.
        if (e.Picture() == kPicBase && !window.Outline().contains(QPoint(sx, sy))) continue;
        bool covered = false;  // by a later element that draws there
        for (int j = i + 1; j < dev.face.Count() && !covered; ++j) {
          covered = dev.face.At(j).Draws() && dev.face.At(j).Bounds().Contains(sx, sy);
        }
        if (covered) continue;
        ++compared;
        ASSERT_EQ(shot.pixel(e.Bounds().left * k + x, e.Bounds().top * k + y), picture.pixel(x, y))
            << e.Name() << " at " << x << "," << y;
      }
    }
    EXPECT_GT(compared, 0) << e.Name() << " is never seen";
    e.SetVisible(was);
  }
}

// Outside the outline the desktop must show through on a window system that composes with alpha; inside, no
// pixel may let it through. With every element lit that is ever shown (the glyph sources never are), so none
// can draw beyond the outline unseen.
TEST_F(DeviceWindowTest, TransparentOutsideTheOutlineOpaqueInside) {
  for (int i = 0; i < dev.face.Count(); ++i) {
    const std::string name = dev.face.At(i).Name();
    const bool glyph_source = name.rfind("Im_Num", 0) == 0 && name.rfind("Im_NumPos", 0) != 0;
    if (!glyph_source) dev.face.At(i).SetVisible(true);
  }
  const QImage shot = Shot();
  const QRegion outline = window.Outline();
  ASSERT_FALSE(outline.isEmpty());
  const int k = Scale();
  int wrong_outside = 0, wrong_inside = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const int alpha = qAlpha(shot.pixel(x, y));
      if (outline.contains(QPoint(x / k, y / k))) {
        wrong_inside += alpha != 255;
      } else {
        wrong_outside += alpha != 0;
      }
    }
  }
  EXPECT_EQ(wrong_outside, 0);
  EXPECT_EQ(wrong_inside, 0);
}

// A hidden or blank element must not leave its own pixels behind: what lies below shows.
TEST_F(DeviceWindowTest, HiddenAndBlankElementsShowWhatLiesBelow) {
  dev.E("Puls_Ama").SetVisible(false);
  const QImage shot = Shot();
  const QImage base = Picture(kPicBase);
  const QRect ama = Scaled(ToQRect(dev.E("Puls_Ama").Bounds()));
  EXPECT_EQ(shot.copy(ama), base.copy(ama));
  // Read-out position 1 is blank at start: the printed display face shows through.
  const QRect pos1 = ToQRect(dev.E("Im_NumPos1").Bounds());
  EXPECT_EQ(shot.copy(Scaled(pos1)), Picture(kPicBase2).copy(Scaled(pos1.translated(-61, -136))));
}

// In the opposite order the bar's grey would cut two rows out of the ghost.
TEST_F(DeviceWindowTest, LitGhostCoversTheBarOfItsCellButNotItsEndDots) {
  dev.E("Im_Punti11").SetVisible(true);
  dev.E("Im_Gh11").SetVisible(true);
  const QImage shot = Shot();
  const QRect ghost = Scaled(ToQRect(dev.E("Im_Gh11").Bounds()));
  EXPECT_EQ(shot.copy(ghost), Picture(kPicGhost));
  const QImage bar = Picture(kPicBar18);
  const QRect bar_rect = Scaled(ToQRect(dev.E("Im_Punti11").Bounds()));
  for (int x : {0, 1, 16, 17}) {  // the end squares lie left and right of the ghost
    const int px = x * Scale();
    EXPECT_EQ(shot.pixel(bar_rect.left() + px, bar_rect.top()), bar.pixel(px, 0)) << x;
    EXPECT_EQ(qGray(bar.pixel(px, 0)), 0) << x;
  }
}

// Repainting the whole window for one segment would cost every step; forgetting one would leave a ghost behind.
TEST_F(DeviceWindowTest, RepaintsExactlyTheChangedRectanglesOnceTheHandlerIsDone) {
  QApplication::processEvents();
  window.FlushDirty();
  dev.E("Im_Omino58").SetVisible(true);
  dev.E("Im_Omino57").SetVisible(true);
  dev.E("Im_Omino57").SetVisible(false);  // shown and hidden in one handler: still repainted, never seen lit
  QRegion expected = QRegion(ToQRect(dev.E("Im_Omino58").Bounds())) + ToQRect(dev.E("Im_Omino57").Bounds());
  EXPECT_EQ(window.FlushDirty(), expected);

  // The face asks for the repaint itself, after the handler: the queued flush takes the rectangles.
  dev.E("Im_Mela").SetVisible(true);
  QApplication::processEvents();
  EXPECT_TRUE(window.FlushDirty().isEmpty());
  EXPECT_FALSE(dev.face.AnyDirty());
}

// The press lands on the topmost shown element: the anchor of the drag tells which one it was.
TEST_F(DeviceWindowTest, PressReachesTheTopmostShownElement) {
  struct Case {
    const char* what;
    QPoint at;
    bool hide_ama;
    QPoint anchor;  // the drag anchor after the press; (-1,-1): left as it was
    bool ama_hidden_after_press;
  };
  const Case cases[] = {
      {"photograph", {184, 330}, false, {184, 330}, false},
      {"display: the top cover takes it", {184, 180}, false, {184 - 61, 180 - 136}, false},
      {"blank read-out position, under the cover", {130, 140}, false, {130 - 61, 140 - 136}, false},
      {"halt hint area", {170, 280}, false, {3, 6}, false},
      {"blue button: no drag", {140, 85}, false, {-1, -1}, true},
      {"hidden blue button is passed over", {140, 85}, true, {140, 85}, true},
  };
  for (const Case& c : cases) {
    dev.E("Puls_Ama").SetVisible(!c.hide_ama);
    const QPoint before = window.DragAnchor();
    Press(window, c.at, Qt::LeftButton);
    EXPECT_EQ(window.DragAnchor(), c.anchor == QPoint(-1, -1) ? before : c.anchor) << c.what;
    EXPECT_EQ(!dev.E("Puls_Ama").Visible(), c.ama_hidden_after_press) << c.what;
    // Release outside every button, so nothing is clicked.
    Move(window, {184, 330}, Qt::LeftButton);
    Release(window, {184, 330}, Qt::LeftButton);
  }
}

TEST_F(DeviceWindowTest, LeftDragMovesTheWindowByThePointerOffsetOtherButtonsDoNot) {
  window.show();
  PlaceOnPrimaryScreen(window);  // as Play does: from here on the window is the user's to move
  window.move(100, 100);
  ASSERT_EQ(window.pos(), QPoint(100, 100));

  Press(window, {184, 330}, Qt::LeftButton);
  Move(window, {214, 335}, Qt::LeftButton);  // 30 right, 5 down
  EXPECT_EQ(window.pos(), QPoint(130, 105));
  Release(window, {184, 330}, Qt::LeftButton);  // back under the pressed point: the window's own coordinates

  Move(window, {200, 360}, Qt::NoButton);
  EXPECT_EQ(window.pos(), QPoint(130, 105)) << "a move with no button held";

  Press(window, {184, 330}, Qt::RightButton);
  Move(window, {214, 335}, Qt::RightButton);
  EXPECT_EQ(window.pos(), QPoint(130, 105)) << "only the left button drags";
  EXPECT_TRUE(window.isVisible());
  Release(window, {214, 335}, Qt::RightButton);
  window.hide();
}

// A left press is a click until the pointer has gone the drag distance: a window system asked to move on the
// press may get the request after a quick release and leave the device following the pointer.
TEST_F(DeviceWindowTest, OnlyADragPastTheDragDistanceAsksTheWindowSystemToMoveAndOnlyOnce) {
  const int d = QGuiApplication::styleHints()->startDragDistance();
  ASSERT_GT(d, 1);
  int requests = 0;
  window.SetSystemMove([&requests] { ++requests; });
  window.show();
  window.move(100, 100);
  const QPoint photo = window.mapToGlobal(QPoint(184, 330));
  const QPoint ama = window.mapToGlobal(QPoint(140, 85));
  struct Case {
    const char* what;
    QPoint at;
    Qt::MouseButton button;
    std::vector<QPoint> steps;  // from the press, the button held
    int requests;
  };
  const Case cases[] = {
      {"a tap", photo, Qt::LeftButton, {}, 0},
      {"short of the drag distance", photo, Qt::LeftButton, {{d - 2, 1}, {1, 0}, {0, -1}}, 0},
      {"just at it", photo, Qt::LeftButton, {{d - 1, 0}, {d - 1, 1}}, 1},
      {"far and on", photo, Qt::LeftButton, {{3, 1}, {40, 12}, {90, -30}, {0, 0}}, 1},
      {"with the right button", photo, Qt::RightButton, {{40, 12}}, 0},
      {"from a blue button", ama, Qt::LeftButton, {{40, 12}}, 0},
  };
  for (const Case& c : cases) {
    requests = 0;
    MouseOnScreen(window, QEvent::MouseButtonPress, c.at, c.button, c.button);
    for (const QPoint step : c.steps) MouseOnScreen(window, QEvent::MouseMove, c.at + step, Qt::NoButton, c.button);
    const QPoint last = c.at + (c.steps.empty() ? QPoint() : c.steps.back());
    MouseOnScreen(window, QEvent::MouseButtonRelease, last, c.button, Qt::NoButton);
    EXPECT_EQ(requests, c.requests) << c.what;
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << c.what << ": the window system moves it, not the program";
    // Whatever the case left behind, a motion after the release is no drag.
    MouseOnScreen(window, QEvent::MouseMove, last + QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(requests, c.requests) << c.what << ": after the release";
  }
  window.hide();
}

// Where the program moves the window, it starts at the drag distance too, and then the pressed point is back
// under the pointer: the window has gone exactly as far as the pointer.
TEST_F(DeviceWindowTest, TheProgramsOwnMoveStartsAtTheDragDistanceAndKeepsThePressedPointUnderThePointer) {
  if (!ProgramMovesWindows()) GTEST_SKIP() << "the window system moves windows here";
  const int d = QGuiApplication::styleHints()->startDragDistance();
  ASSERT_GT(d, 1);
  window.show();
  PlaceOnPrimaryScreen(window);
  struct Case {
    const char* what;
    std::vector<QPoint> steps;  // from the press
    QPoint moved;
  };
  const Case cases[] = {
      {"a tap", {}, {0, 0}},
      {"short of the drag distance", {{d - 2, 1}, {-1, 0}}, {0, 0}},
      {"past it in one step", {{37, -13}}, {37, -13}},
      {"creeping past it", {{1, 0}, {d - 2, 1}, {d, 1}, {d + 7, -4}}, {d + 7, -4}},
      {"out and back", {{60, 25}, {-15, 40}, {0, 0}}, {0, 0}},
  };
  for (const Case& c : cases) {
    window.move(100, 100);
    const QPoint press = window.mapToGlobal(QPoint(184, 330));
    MouseOnScreen(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint step : c.steps) {
      MouseOnScreen(window, QEvent::MouseMove, press + step, Qt::NoButton, Qt::LeftButton);
    }
    const QPoint last = press + (c.steps.empty() ? QPoint() : c.steps.back());
    MouseOnScreen(window, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(100, 100) + c.moved) << c.what;
  }
  window.hide();
}

// The window's order of calls for a blue button, watched through recording handlers.
TEST(DeviceWindowButtons, ClickComesBetweenPressAndReleaseAndOnlyForALeftReleaseInside) {
  TestDevice dev;
  dev.Create();
  Controls controls(kRecordingButtons);
  DeviceWindow window(dev.face, controls);
  const QPoint ama(140, 85), off(184, 330);
  struct Case {
    const char* what;
    Qt::MouseButton button;
    QPoint release_at;
    bool hide_meanwhile;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"left click", Qt::LeftButton, ama, false, {"down(left)", "click", "up"}},
      {"left released outside", Qt::LeftButton, off, false, {"down(left)", "up"}},
      {"hidden while held still gets click and release", Qt::LeftButton, ama, true, {"down(left)", "click", "up"}},
      {"right click", Qt::RightButton, ama, false, {"down(other)", "up"}},
      {"middle click", Qt::MiddleButton, ama, false, {"down(other)", "up"}},
  };
  for (const Case& c : cases) {
    g_button_calls.clear();
    dev.E("Puls_Ama").SetVisible(true);
    Press(window, ama, c.button);
    if (c.hide_meanwhile) dev.E("Puls_Ama").SetVisible(false);
    Move(window, c.release_at, c.button);
    Release(window, c.release_at, c.button);
    EXPECT_EQ(g_button_calls, c.calls) << c.what;
  }
}

// With the game's own handlers: the pressed look while held, the game started by the click.
TEST_F(DeviceWindowTest, LeftClickOnAmaLooksPressedWhileHeldAndStartsAGame) {
  Press(window, {140, 85}, Qt::LeftButton);
  EXPECT_FALSE(dev.Shown("Puls_Ama"));
  EXPECT_FALSE(G.InGioco);
  Release(window, {140, 85}, Qt::LeftButton);
  EXPECT_TRUE(dev.Shown("Puls_Ama"));
  EXPECT_TRUE(G.InGioco);
}

TEST_F(DeviceWindowTest, RightClickNeverPressesTheButtonAndOpensTheMenu) {
  SplashWindow splash;
  window.SetMenu(splash.Menu());
  Press(window, {140, 85}, Qt::RightButton);
  EXPECT_TRUE(dev.Shown("Puls_Ama"));
  Release(window, {140, 85}, Qt::RightButton);
  EXPECT_TRUE(dev.Shown("Puls_Ama"));
  EXPECT_FALSE(G.InGioco);
  ASSERT_NE(window.Menu(), nullptr);
  EXPECT_TRUE(window.Menu()->isVisible());
  window.Menu()->hide();
}

TEST_F(DeviceWindowTest, ArrowsLightWhileTheirKeyIsHeldAndAnyReleaseDarkensThemAll) {
  struct Step {
    QEvent::Type type;
    int key;
    bool repeat;
    const char* lit;  // U L R D for the lit arrow buttons after the step
  };
  const Step steps[] = {
      {QEvent::KeyPress, Qt::Key_Up, false, "U"},
      {QEvent::KeyRelease, Qt::Key_Up, true, "U"},  // a repeat's release is not a release
      {QEvent::KeyPress, Qt::Key_Up, true, "U"},
      {QEvent::KeyRelease, Qt::Key_Up, false, ""},
      {QEvent::KeyPress, Qt::Key_Left, false, "L"},
      {QEvent::KeyPress, Qt::Key_Right, false, "LR"},
      {QEvent::KeyRelease, Qt::Key_Right, false, ""},  // both go out
      {QEvent::KeyPress, Qt::Key_Down, false, "D"},
      {QEvent::KeyPress, Qt::Key_A, false, "D"},  // other keys light nothing
      {QEvent::KeyRelease, Qt::Key_A, false, ""},
  };
  for (const Step& s : steps) {
    Key(window, s.type, s.key, s.repeat);
    std::string lit;
    if (dev.Shown("Puls_Up")) lit += 'U';
    if (dev.Shown("Puls_Left")) lit += 'L';
    if (dev.Shown("Puls_Right")) lit += 'R';
    if (dev.Shown("Puls_Down")) lit += 'D';
    EXPECT_EQ(lit, s.lit) << "after key " << s.key << (s.type == QEvent::KeyPress ? " press" : " release");
  }
}

// The man walks one cell on a left arrow during play: the key reaches the game as virtual-key 37.
TEST_F(DeviceWindowTest, LeftArrowWalksTheManDuringPlay) {
  Press(window, {140, 85}, Qt::LeftButton);
  Release(window, {140, 85}, Qt::LeftButton);
  dev.Advance(3500 + 2000 + 2000);  // start screen, level intro, status screen
  ASSERT_TRUE(dev.Shown("Im_Omino58"));
  Key(window, QEvent::KeyPress, Qt::Key_Left);
  Key(window, QEvent::KeyRelease, Qt::Key_Left);
  EXPECT_FALSE(dev.Shown("Im_Omino58"));
  EXPECT_TRUE(dev.Shown("Im_Omino57"));
}

// Hovering: the hand on the blue buttons, the help arrow on the hint areas, each with its own hint text.
TEST_F(DeviceWindowTest, HoverShowsEachElementsCursorAndHint) {
  window.move(0, 0);
  window.show();
  struct Case {
    QPoint at;
    Qt::CursorShape cursor;
    const char* hint;  // nullptr: none
  };
  const Case cases[] = {
      {{140, 85}, Qt::PointingHandCursor, "Click to start Amateur Mode"},
      {{222, 85}, Qt::PointingHandCursor, "Click to view current time"},
      {{170, 280}, Qt::WhatsThisCursor, "Button disabled"},
      {{90, 85}, Qt::WhatsThisCursor, "Switch disabled"},
      {{180, 400}, Qt::WhatsThisCursor, "Press and hold up-arrow key"},  // lit picture hidden or not
      {{184, 330}, Qt::ArrowCursor, nullptr},
      {{184, 180}, Qt::ArrowCursor, nullptr},
  };
  for (bool lit : {false, true}) {
    dev.E("Puls_Up").SetVisible(lit);
    for (const Case& c : cases) {
      Move(window, c.at, Qt::NoButton);
      EXPECT_EQ(window.cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
      QHelpEvent help(QEvent::ToolTip, c.at, window.mapToGlobal(c.at));
      QApplication::sendEvent(&window, &help);
      if (c.hint) {
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(c.hint)) << c.at.x() << "," << c.at.y();
      } else {
        EXPECT_FALSE(help.isAccepted()) << "a tip where there is none, at " << c.at.x() << "," << c.at.y();
      }
    }
  }
  QToolTip::hideText();
  window.hide();
}

// On a high-density screen the double-size drawings are used, at the same logical size (run with
// QT_SCALE_FACTOR=2 as well as without).
TEST_F(DeviceWindowTest, PicturesKeepTheirLogicalSizeAtAnyDensity) {
  const qreal ratio = qApp->devicePixelRatio() > 1.0 ? 2.0 : 1.0;
  for (const char* path : {":/face/base.jpg", ":/face/ghost.png", ":/splash/splash.jpg"}) {
    const QPixmap p = LoadPicture(QString::fromLatin1(path));
    EXPECT_EQ(p.devicePixelRatio(), ratio) << path;
    EXPECT_EQ(p.deviceIndependentSize().toSize() * ratio, p.size()) << path;
  }
  EXPECT_EQ(LoadPicture(QStringLiteral(":/face/ghost.png")).deviceIndependentSize().toSize(),
            QSize(9, 11));
  EXPECT_EQ(window.size(), QSize(368, 576));
}

TEST(DeviceWindowPlacement, CentresAndMovesTheTopOnlyOnScreensTallerThan600) {
  struct Case {
    QSize screen;
    QPoint expected;
  };
  const Case cases[] = {
      {{1024, 768}, {328, 96}}, {{1025, 601}, {328, 12}}, {{800, 600}, {216, -3}}, {{300, 500}, {-34, -3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Placement(c.screen, {-400, -3}, QSize(368, 576)), c.expected) << c.screen.width() << "x"
                                                                             << c.screen.height();
  }
}

// The outline is the window's shape: its bounds and its telling bands.
TEST_F(DeviceWindowTest, OutlineIsTheDevicesBodyOnly) {
  const QRegion outline = window.Outline();
  EXPECT_EQ(outline.boundingRect(), QRect(QPoint(7, 5), QPoint(363, 571)));
  EXPECT_EQ(outline.rectCount(), 186);
  EXPECT_TRUE(outline.contains(QPoint(184, 330)));
  EXPECT_FALSE(outline.contains(QPoint(10, 10)));
  EXPECT_TRUE(outline.contains(QPoint(7, 169)));
  EXPECT_FALSE(outline.contains(QPoint(6, 169)));
  window.show();
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_EQ(window.windowHandle()->mask(), outline);
  window.hide();
}

// With the fade on, a segment darkens along one curve and clears along the other, at any zoom, from the face's
// own pictures; the repaint timer runs only while something fades, and by default nothing fades at all.
TEST_F(DeviceWindowTest, WithTheFadeOnASegmentDarkensAndClearsAlongItsCurvesAndTheTimerStopsWhenSettled) {
  VirtualClock clock;
  clock.Advance(1000);
  window.SetFadeClock(clock);
  Element& e = *G.Omino[5][8];
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    window.SetZoom(zoom);
    window.SetFade(false);
    e.SetVisible(false);
    window.FlushDirty();
    const QImage clear = Shot();
    e.SetVisible(true);
    window.FlushDirty();
    EXPECT_FALSE(window.FadeTicking()) << "off by default";
    const QImage dark = Shot();
    // The pixel the segment changes most, in its own rectangle.
    const QRect bounds = Scaled(window.Scaled(e.Bounds()));
    QPoint at;
    int most = 0;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
      for (int x = bounds.left(); x <= bounds.right(); ++x) {
        const int d = std::abs(qGray(clear.pixel(x, y)) - qGray(dark.pixel(x, y)));
        if (d > most) most = d, at = QPoint(x, y);
      }
    }
    ASSERT_GT(most, 60);
    auto expect_darkness = [&](double darkness, const char* when) {
      const QRgb seen = Shot().pixel(at), c = clear.pixel(at), k = dark.pixel(at);
      const auto channels = {std::pair{qRed(seen), qRed(c) + (qRed(k) - qRed(c)) * darkness},
                             std::pair{qGreen(seen), qGreen(c) + (qGreen(k) - qGreen(c)) * darkness},
                             std::pair{qBlue(seen), qBlue(c) + (qBlue(k) - qBlue(c)) * darkness}};
      for (const auto& [value, expected] : channels) EXPECT_NEAR(value, expected, 3) << when << " " << darkness;
    };

    e.SetVisible(false);
    window.FlushDirty();
    window.SetFade(true);
    EXPECT_FALSE(window.FadeTicking()) << "the face as it stands is settled";
    expect_darkness(0, "settled clear");
    const struct {
      bool shown;
      int time;
      double (*curve)(double);
      const char* what;
    } fades[] = {{true, SegmentFade::kDefaultOn, SegmentFade::Darkening, "darkening"},
                 {false, SegmentFade::kDefaultOff, SegmentFade::Clearing, "clearing"}};
    for (const auto& fade : fades) {
      clock.Advance(100);
      const std::int64_t start = clock.Now();
      e.SetVisible(fade.shown);
      window.FlushDirty();
      EXPECT_TRUE(window.FadeTicking()) << fade.what;
      // Whole milliseconds along both fades.
      for (double u : {0.0, 0.2, 0.6, 1.0}) {
        clock.Advance(start + std::lround(u * fade.time) - clock.Now());
        expect_darkness(fade.curve(u), fade.what);
      }
      window.FadeFrame();
      EXPECT_FALSE(window.FadeTicking()) << fade.what << " settled";
    }
  }
  // A blue button is no liquid crystal: pressed, it shows at once, as without the fade.
  controls.ButtonDown(BlueButton::kAma, true);
  window.FlushDirty();
  EXPECT_FALSE(window.FadeTicking());
  const QImage pressed = Shot();
  window.SetFade(false);
  EXPECT_EQ(pressed, Shot());
  controls.ButtonUp(BlueButton::kAma, false);
}

// A panel's look that darkened the wrong pixels, cast its shadow the wrong way or by the wrong amount, left a
// shadow behind a segment that went out, or changed anything once off, shows in these pixels.
TEST_F(DeviceWindowTest, PanelLookShowsUnlitInkFaintlyAndCastsTheLitOnesShadowAndOffChangesNothing) {
  Element& e = *G.Omino[5][8];
  auto gray = [](const QImage& image, QPoint at) { return qGray(image.pixel(at)); };
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    window.SetZoom(zoom);
    window.SetPanel(0);
    e.SetVisible(false);
    window.FlushDirty();
    const QImage clear = Shot();
    e.SetVisible(true);
    window.FlushDirty();
    const QImage dark = Shot();
    const QRect bounds = Scaled(window.Scaled(e.Bounds()));
    // The segment's ink: where lit it is black and unlit the backing shows.
    QRect ink;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
      for (int x = bounds.left(); x <= bounds.right(); ++x) {
        if (gray(dark, {x, y}) == 0 && gray(clear, {x, y}) > 60) ink |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_FALSE(ink.isEmpty());
    const double scale = zoom / 100.0 * Scale();
    const int offset = static_cast<int>(std::lround(DeviceWindow::kShadowOffset * scale));
    const int blur = static_cast<int>(std::lround(kShadowBlur * scale));

    for (int step = 1; step <= DeviceWindow::kPanelSteps; ++step) {
      SCOPED_TRACE(step);
      const DeviceWindow::PanelLook look = DeviceWindow::PanelLookOf(step);
      window.SetPanel(step);
      e.SetVisible(false);
      const QRegion repainted = window.FlushDirty();
      EXPECT_TRUE(repainted.contains(window.ShadowArea(e.Bounds()))) << "a shadow going out is repainted";
      const QImage unlit = Shot();
      e.SetVisible(true);
      window.FlushDirty();
      const QImage lit = Shot();
      int ghosts = 0, shadows = 0;
      QRect darkened;  // outside the segment's own rectangle, where only its shadow changes anything
      for (int y = bounds.top() - 8; y <= bounds.bottom() + 8 * Scale() * zoom / 100; ++y) {
        for (int x = bounds.left() - 8; x <= bounds.right() + 8 * Scale() * zoom / 100; ++x) {
          const QPoint at(x, y);
          if (ink.contains(at) && gray(dark, at) == 0 && gray(clear, at) > 60 && gray(unlit, at) != 0) {
            // The unlit ink over the backing, as strong as asked.
            EXPECT_NEAR(qRed(unlit.pixel(at)), qRed(clear.pixel(at)) * (1 - look.ghost), 2) << x << "," << y;
            EXPECT_NEAR(qGreen(unlit.pixel(at)), qGreen(clear.pixel(at)) * (1 - look.ghost), 2) << x << "," << y;
            ++ghosts;
          }
          if (!bounds.contains(at) && gray(lit, at) < gray(unlit, at)) darkened |= QRect(x, y, 1, 1);
          // Where the whole blur around the point the ink was cast from is ink, and the point is not: the full
          // shadow, over what shows there with the segment lit.
          if (gray(dark, at) == 0 || unlit.pixel(at) != clear.pixel(at)) continue;
          bool solid = true;
          for (int dy = -blur; dy <= blur && solid; ++dy) {
            for (int dx = -blur; dx <= blur && solid; ++dx) {
              const QPoint from = at - QPoint(offset, offset) + QPoint(dx, dy);
              solid = ink.contains(from) && gray(dark, from) == 0;
            }
          }
          if (!solid) continue;
          EXPECT_NEAR(gray(lit, at), gray(dark, at) * (1 - look.shadow), 2) << x << "," << y;
          ++shadows;
        }
      }
      EXPECT_GT(ghosts, 4);
      EXPECT_GT(shadows, 0);
      // The shadow reaches right and down of the ink by the glass's offset and its blur, and no further; a wide
      // blur's faintest row may round to nothing.
      ASSERT_FALSE(darkened.isEmpty());
      const int faint = blur > 1 ? 1 : 0;
      EXPECT_LE(darkened.right(), ink.right() + offset + blur);
      EXPECT_GE(darkened.right(), ink.right() + offset + blur - faint);
      EXPECT_LE(darkened.bottom(), ink.bottom() + offset + blur);
      EXPECT_GE(darkened.bottom(), ink.bottom() + offset + blur - faint);
      EXPECT_GE(darkened.left(), ink.left() + offset - blur);
      EXPECT_GE(darkened.top(), ink.top() + offset - blur);
    }
    // Off again, the face is the one it was before the look was ever on, pixel for pixel.
    window.SetPanel(0);
    EXPECT_EQ(Shot(), dark);
    e.SetVisible(false);
    EXPECT_EQ(window.FlushDirty(), QRegion(window.Scaled(e.Bounds())));
    EXPECT_EQ(Shot(), clear);
  }
}

// A real panel shows every segment of the read-out faintly: a blank position as a faint 8, a lit glyph with its
// unlit segments faint and its lit ones black. With the look off, both as they always were.
TEST_F(DeviceWindowTest, PanelLookShowsEveryUnlitSegmentOfTheReadOutFaintly) {
  Element& blank = dev.E("Im_NumPos1");
  Element& one = dev.E("Im_NumPos2");
  ASSERT_EQ(blank.Picture(), kNoPicture);
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    window.SetZoom(zoom);
    window.SetPanel(0);
    // Where the glyphs' segments lie at this zoom: black with the 8 and the 1 shown.
    blank.SetPictureFrom(dev.E("Im_Num8"));
    one.SetPictureFrom(dev.E("Im_Num1"));
    window.FlushDirty();
    const QImage eights = Shot();
    blank.ClearPicture();
    window.FlushDirty();
    const QImage off = Shot();
    const QRect blank_rect = Scaled(window.Scaled(blank.Bounds())), one_rect = Scaled(window.Scaled(one.Bounds()));
    const QPoint to_one = one_rect.topLeft() - blank_rect.topLeft();
    for (int step = 1; step <= DeviceWindow::kPanelSteps; ++step) {
      SCOPED_TRACE(step);
      const double ghost = DeviceWindow::PanelLookOf(step).ghost;
      window.SetPanel(step);
      const QImage on = Shot();
      int faint = 0, kept = 0, lit = 0;
      for (int y = blank_rect.top(); y <= blank_rect.bottom(); ++y) {
        for (int x = blank_rect.left(); x <= blank_rect.right(); ++x) {
          const QPoint at(x, y), at_one = at + to_one;
          // The 8 lights every segment, the same in every position.
          const bool segment = qGray(eights.pixel(at)) == 0;
          for (const QPoint p : {at, at_one}) {
            if (segment && qGray(off.pixel(p)) == 0) {
              EXPECT_EQ(qGray(on.pixel(p)), 0) << "a lit segment stays black " << p.x() << "," << p.y();
              ++lit;
            } else if (segment) {
              EXPECT_NEAR(qRed(on.pixel(p)), qRed(off.pixel(p)) * (1 - ghost), 2) << p.x() << "," << p.y();
              EXPECT_NEAR(qGreen(on.pixel(p)), qGreen(off.pixel(p)) * (1 - ghost), 2) << p.x() << "," << p.y();
              ++faint;
            } else if (p == at) {  // beside the lit 1 its shadow falls
              EXPECT_EQ(on.pixel(p), off.pixel(p)) << "between the segments " << x << "," << y;
              ++kept;
            }
          }
        }
      }
      EXPECT_GT(faint, lit) << "the blank 8 and the 1's unlit segments";
      EXPECT_GT(lit, 0);
      EXPECT_GT(kept, 0);
    }
    window.SetPanel(0);
    EXPECT_EQ(Shot(), off);
    one.ClearPicture();
    window.FlushDirty();
  }
}

// Only the display is liquid crystal: the glyphs the read-out copies from are kept below the device's edge and
// must stay unseen with the look on, as must anything else beyond the display.
TEST_F(DeviceWindowTest, PanelLookChangesNothingBeyondTheDisplay) {
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    window.SetZoom(zoom);
    window.SetPanel(0);
    const QImage off = Shot();
    window.SetPanel(DeviceWindow::kPanelSteps);
    const QImage on = Shot();
    const QRect display = Scaled(window.Scaled(dev.E("Im_Base2").Bounds()));
    int changed = 0;
    for (int y = 0; y < on.height(); ++y) {
      for (int x = 0; x < on.width(); ++x) changed += !display.contains(x, y) && on.pixel(x, y) != off.pixel(x, y);
    }
    EXPECT_EQ(changed, 0);
  }
}

// A paint of a few scattered rectangles, as a fade frame has, paints the large pictures band by band: a band put
// in the wrong place or taken from the wrong part of a picture shows against the whole window's pixels.
TEST_F(DeviceWindowTest, APaintOfManyRectanglesGivesTheWholeWindowsPixelsThere) {
  for (int x = 1; x <= kColumns; x += 2) {
    if (G.Omino[kRows][x]) G.Omino[kRows][x]->SetVisible(true);
  }
  for (int zoom : {100, 150, 200}) {
    for (int step : {0, DeviceWindow::kPanelSteps}) {
      SCOPED_TRACE(::testing::Message() << zoom << " % look " << step);
      window.SetZoom(zoom);
      window.SetPanel(step);
      window.FlushDirty();
      const QImage whole = Shot();
      QRegion region;
      for (int x = 1; x <= kColumns; ++x) {
        if (G.Omino[kRows][x]) region += window.ShadowArea(G.Omino[kRows][x]->Bounds());
      }
      region += window.Scaled(dev.E("Im_NumPos3").Bounds());
      region += window.Scaled(dev.E("Puls_Ama").Bounds());
      ASSERT_GT(region.rectCount(), 2);
      QImage part(whole.size(), QImage::Format_ARGB32_Premultiplied);
      part.setDevicePixelRatio(window.devicePixelRatioF());
      part.fill(Qt::transparent);
      // The region lands at the offset given, its top left corner first.
      window.render(&part, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
      part = part.convertToFormat(QImage::Format_ARGB32);
      int compared = 0, wrong = 0;
      for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
          if (!region.contains(QPoint(x / Scale(), y / Scale()))) continue;
          ++compared;
          wrong += part.pixel(x, y) != whole.pixel(x, y);
        }
      }
      EXPECT_GT(compared, 0);
      EXPECT_EQ(wrong, 0);
    }
  }
}

// G steps through the looks and back to off; the step is kept and comes back at the next start, a stored value
// that is none of them reads as off.
TEST_F(DeviceWindowTest, ThePanelKeyStepsThroughTheLooksThenOffAndTheStepIsKept) {
  MemoryStore store;
  ViewSettings view(window);
  view.Restore(store);
  EXPECT_EQ(window.Panel(), 0) << "off by default";
  for (int expected : {1, 2, 3, 0, 1}) {
    EXPECT_TRUE(view.Perform(Action::kPanel));
    EXPECT_EQ(window.Panel(), expected);
    EXPECT_STREQ(store.Text("Panel"), std::to_string(expected).c_str());
  }
  for (const auto& [stored, step] : {std::pair{"3", 3}, std::pair{"0", 0}, std::pair{"4", 0}, std::pair{"x", 0}}) {
    MemoryStore again;
    again.SetText("Panel", stored);
    DeviceWindow other{dev.face, controls};
    ViewSettings restored(other);
    restored.Restore(again);
    EXPECT_EQ(other.Panel(), step) << stored;
  }
}

}  // namespace
}  // namespace chompo
