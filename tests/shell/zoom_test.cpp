// The zoomed device: the steps and their fit on the screen, sizes and outline, crisp pictures, hit areas, the
// stored view settings and their keys.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "controls.h"
#include "devicewindow.h"
#include "face.h"
#include "faceart.h"
#include "game.h"
#include "testdevice.h"
#include "viewsettings.h"
#include "windowsystem.h"
#include "zoom.h"

namespace chompo {
namespace {

// The zoom walks its steps, the volume its range, and each stops at its ends; a value between steps or beyond
// the range is taken as the nearest one the setting has.
TEST(ViewValues, EachSettingStepsWithinItsValuesAndStopsAtTheEnds) {
  struct Case {
    ViewSetting setting;
    int from, next, previous, nearest;
  };
  const Case cases[] = {
      {ViewSetting::kZoom, 100, 125, 100, 100},    {ViewSetting::kZoom, 125, 150, 100, 125},
      {ViewSetting::kZoom, 150, 200, 125, 150},    {ViewSetting::kZoom, 200, 250, 150, 200},
      {ViewSetting::kZoom, 250, 300, 200, 250},    {ViewSetting::kZoom, 300, 300, 250, 300},
      {ViewSetting::kZoom, 175, 200, 150, 150},    {ViewSetting::kZoom, 90, 100, 100, 100},
      {ViewSetting::kZoom, 400, 300, 300, 300},    {ViewSetting::kVolume, 1, 2, 1, 1},
      {ViewSetting::kVolume, 5, 6, 4, 5},          {ViewSetting::kVolume, kTopVolume, kTopVolume, 7, kTopVolume},
      {ViewSetting::kVolume, 0, 1, 1, 1},          {ViewSetting::kVolume, 12, kTopVolume, kTopVolume, kTopVolume},
      {ViewSetting::kMute, 0, 1, 0, 0},            {ViewSetting::kMute, 2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const ViewSettingRow& row = ViewSettings::kRows[static_cast<int>(c.setting)];
    EXPECT_EQ(row.values.Next(c.from), c.next) << row.key << " " << c.from;
    EXPECT_EQ(row.values.Previous(c.from), c.previous) << row.key << " " << c.from;
    EXPECT_EQ(row.values.Nearest(c.from), c.nearest) << row.key << " " << c.from;
  }
}

// A zoom that would put part of the device beyond the screen is cut to the largest step that fits.
TEST(ZoomSteps, AZoomTooLargeForTheScreenIsCappedToTheLargestStepThatFits) {
  struct Case {
    int wanted, width, height, expected;
  };
  const Case cases[] = {
      {300, 3840, 2160, 300},  // 1104 x 1728 fits
      {300, 2560, 1400, 200},  // 250 % is 1440 high
      {200, 1920, 1040, 150},  // a 1080 screen with a panel: 1152 does not fit, 864 does
      {150, 1024, 768, 125},   // 720 high fits, 864 does not
      {125, 800, 600, 100},    // nothing above 100 fits; 100 stays even so
      {250, 300, 300, 100},
      {125, 4000, 4000, 125},  // never above what was asked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittingZoom(c.wanted, kFaceWidth, kFaceHeight, c.width, c.height), c.expected)
        << c.wanted << " on " << c.width << "x" << c.height;
  }
}

// Hit-testing and painting must agree on which face pixel a window pixel shows, at every step.
TEST(ZoomSteps, EveryWindowPixelMapsBackToTheFacePixelWhoseScaledSpanHoldsIt) {
  for (int step : kZoomSteps) {
    const double scale = step / 100.0;
    for (int p = 0; p < 1800; ++p) {
      const int f = UnscaleEdge(p, scale);
      ASSERT_LE(ScaleEdge(f, scale), p) << step << " " << p;
      ASSERT_GT(ScaleEdge(f + 1, scale), p) << step << " " << p;
    }
  }
}

TEST(ZoomSteps, StoredViewSettingsOutsideTheirValuesReadAsTheDefaults) {
  struct Case {
    const char* zoom;
    const char* flag;
    int expected_zoom;
    bool expected_flag;
  };
  const Case cases[] = {{"150", "1", 150, true},  {"300", "0", 300, false}, {"175", "2", 100, false},
                        {"0", "-1", 100, false},  {"big", "yes", 100, false}, {"-125", "1", 100, true}};
  for (const Case& c : cases) {
    MemoryStore store;
    store.SetText("Zoom", c.zoom);
    store.SetText("OnTop", c.flag);
    store.SetText("Mute", c.flag);
    const StoredView view = ReadViewSettings(store);
    EXPECT_EQ(view[ViewSetting::kZoom], c.expected_zoom) << c.zoom;
    EXPECT_EQ(view[ViewSetting::kOnTop], c.expected_flag) << c.flag;
    EXPECT_EQ(view[ViewSetting::kMute], c.expected_flag) << c.flag;
  }
  MemoryStore empty;
  const StoredView view = ReadViewSettings(empty);
  EXPECT_EQ(view[ViewSetting::kZoom], 100);
  EXPECT_EQ(view[ViewSetting::kOnTop], 0);
  EXPECT_EQ(view[ViewSetting::kMute], 0);
  EXPECT_EQ(view[ViewSetting::kVolume], kTopVolume);
  EXPECT_EQ(view[ViewSetting::kFade], 0);
  EXPECT_EQ(view[ViewSetting::kCaptions], 0);
  const struct {
    const char* stored;
    int volume;
  } volumes[] = {{"1", 1}, {"5", 5}, {"8", 8}, {"0", kTopVolume}, {"9", kTopVolume}, {"loud", kTopVolume}};
  for (const auto& c : volumes) {
    MemoryStore store;
    store.SetText("Volume", c.stored);
    EXPECT_EQ(ReadViewSettings(store)[ViewSetting::kVolume], c.volume) << c.stored;
  }
}

QImage Grab(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The drawing as the reference renderer draws it at a size, on black.
QImage Reference(const char* resource, QSize size) {
  QFile file(QString::fromLatin1(resource));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << resource;
  QSvgRenderer renderer(file.readAll());
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

// Mean difference per channel of two images over the pixels of a rectangle that lie inside the outline.
double MeanDifference(const QImage& a, const QImage& b, const QRect& r, const QRegion& outline) {
  long long sum = 0, count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (!outline.contains(QPoint(x, y))) continue;
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      ++count;
    }
  }
  return count ? double(sum) / (3.0 * count) : 1e9;
}

class ZoomedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev.Create();
    window.FormActivate();  // the first activation is spent here
    controls.SetCommandHandler([this](Action action) { view.Perform(action); });
    view.SetFitArea(QSize(4000, 4000));
  }
  void Click(QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), QPointF(window.mapToGlobal(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&window, &event);
    }
  }
  void Key(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers), release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &release);
  }
  QRect Bounds(const char* name) { return window.Scaled(dev.E(name).Bounds()); }

  TestDevice dev;
  Controls controls;
  DeviceWindow window{dev.face, controls};
  ViewSettings view{window};
};

// The window, its outline and the face inside it grow together, step by step.
TEST_F(ZoomedWindowTest, WindowAndOutlineHaveTheScaledSizeAtEveryStep) {
  struct Case {
    int zoom, width, height;
    QRect outline;  // the outline's bounding rectangle: 7, 5 to 364, 572 at 100 %
  };
  const Case cases[] = {
      {100, 368, 576, QRect(QPoint(7, 5), QPoint(363, 571))},
      {125, 460, 720, QRect(QPoint(9, 6), QPoint(454, 714))},    // 7 * 1.25 = 8.75, 5 * 1.25 = 6.25
      {150, 552, 864, QRect(QPoint(11, 8), QPoint(545, 857))},   // 10.5 and 7.5 round up
      {200, 736, 1152, QRect(QPoint(14, 10), QPoint(727, 1143))},
      {250, 920, 1440, QRect(QPoint(18, 13), QPoint(909, 1429))},
      {300, 1104, 1728, QRect(QPoint(21, 15), QPoint(1091, 1715))},
  };
  const QRegion original = window.Outline();
  ASSERT_FALSE(original.isEmpty());
  for (const Case& c : cases) {
    window.SetZoom(c.zoom);
    EXPECT_EQ(window.Zoom(), c.zoom);
    EXPECT_EQ(window.size(), QSize(c.width, c.height)) << c.zoom;
    EXPECT_EQ(window.Outline().boundingRect(), c.outline) << c.zoom;
    EXPECT_EQ(window.Outline().rectCount(), original.rectCount()) << c.zoom;
    ASSERT_TRUE(window.PicturesLoaded()) << c.zoom;
    // The photograph is cut exactly where the outline is: lit just inside its left edge, dark just outside.
    const QImage shot = Grab(window);
    for (const QRect& band : window.Outline()) {
      const int y = band.center().y();
      EXPECT_EQ(shot.pixel(band.left() - 1, y), qRgb(0, 0, 0)) << c.zoom << " row " << y;
      EXPECT_NE(shot.pixel(band.left(), y), qRgb(0, 0, 0)) << c.zoom << " row " << y;
    }
  }
}

// Zooming must leave nothing behind: back at 100 % the window shows the built pictures, pixel for pixel.
TEST_F(ZoomedWindowTest, BackAt100PercentTheWindowIsPixelForPixelWhatItWasBefore) {
  const QImage before = Grab(window);
  const QRegion outline = window.Outline();
  window.SetZoom(200);
  ASSERT_NE(Grab(window).size(), before.size());
  window.SetZoom(100);
  EXPECT_EQ(window.size(), QSize(368, 576));
  EXPECT_EQ(window.Outline(), outline);
  EXPECT_TRUE(Grab(window) == before);
}

// A stretched 100 % photograph would be soft at its edges; the zoomed face is the drawing rendered at 200 %.
TEST_F(ZoomedWindowTest, At200PercentThePhotographIsTheDrawingRenderedAtThatSizeNotAStretchedPicture) {
  window.SetZoom(200);
  const QImage shot = Grab(window);
  const QImage reference = Reference(kDeviceDrawing, QSize(736, 1152));
  const QImage stretched = Grab(*std::make_unique<DeviceWindow>(dev.face, controls))
                               .scaled(736, 1152, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The left edge of the body beside the maze's lower half and the HALT button's rim: nothing lies on them.
  for (const QRect& area : {QRect(14, 560, 60, 60), QRect(330, 540, 80, 80)}) {
    const double drawn = MeanDifference(shot, reference, area, window.Outline());
    const double soft = MeanDifference(stretched, reference, area, window.Outline());
    // Measured: 0 for the drawing, 4.8 and 6.1 for the stretched picture.
    EXPECT_LT(drawn, 0.5) << "area at " << area.x() << "," << area.y();
    EXPECT_GT(soft, 3.0) << "area at " << area.x() << "," << area.y();
  }
}

// A lit segment stays black on the panel grey at every step, with no grey ramp at its edges, and at 200 % each
// pixel of the glyph is a 2 x 2 block.
TEST_F(ZoomedWindowTest, LitSegmentsStaySharpAtEveryStep) {
  Element& position = dev.E("Im_NumPos8");
  position.SetPictureFrom(dev.E("Im_Num8"));
  const QImage glyph = QImage(QString::fromLatin1(FacePictureResource(kPicNum8))).convertToFormat(QImage::Format_RGB32);
  const QRgb grey = qRgb(117, 116, 111), black = qRgb(0, 0, 0);
  for (int step : kZoomSteps) {
    window.SetZoom(step);
    const QImage shot = Grab(window);
    const QRect r = Bounds("Im_NumPos8");
    int lit = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = shot.pixel(x, y);
        ASSERT_TRUE(p == grey || p == black) << step << " at " << x << "," << y;
        lit += p == black;
        if (step == 200) {
          ASSERT_EQ(p, glyph.pixel((x - r.left()) / 2, (y - r.top()) / 2)) << x << "," << y;
        }
      }
    }
    // The blocks keep the glyph's share of lit pixels (92 of 220 for the 8).
    EXPECT_NEAR(double(lit) / (r.width() * r.height()), 92.0 / 220.0, 0.03) << step;
  }
}

// On a screen of 1.5 or 2 device pixels per window pixel, a zoomed face is drawn for zoom times that ratio:
// still two colours in a segment, still the drawing itself in the photograph. (Run again under QT_SCALE_FACTOR.)
TEST_F(ZoomedWindowTest, TheZoomMultipliesWithTheScreensPixelRatio) {
  const qreal ratio = window.devicePixelRatioF();
  const double scale = 1.5 * ratio;
  window.SetZoom(150);
  dev.E("Im_NumPos8").SetPictureFrom(dev.E("Im_Num8"));
  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(ScaleEdge(kFaceWidth, scale), ScaleEdge(kFaceHeight, scale)));
  const Rect digit = ScaleRect(dev.E("Im_NumPos8").Bounds(), scale);
  int lit = 0;
  for (int y = digit.top; y < digit.top + digit.height - 1; ++y) {
    for (int x = digit.left; x < digit.left + digit.width - 1; ++x) {
      const QRgb p = shot.pixel(x, y);
      ASSERT_TRUE(p == qRgb(117, 116, 111) || p == qRgb(0, 0, 0)) << x << "," << y;
      lit += p == qRgb(0, 0, 0);
    }
  }
  EXPECT_NEAR(double(lit) / ((digit.width - 1) * (digit.height - 1)), 92.0 / 220.0, 0.04);
  const QImage reference = Reference(kDeviceDrawing, shot.size());
  const QRect body(ScaleEdge(7, scale), ScaleEdge(280, scale), ScaleEdge(30, scale), ScaleEdge(30, scale));
  EXPECT_LT(MeanDifference(shot, reference, body, ScaleOutline(window.Outline(), ratio)), 0.5);
}

// A repaint covers only an element's own scaled rectangle: a picture drawn past it would stay on the screen
// after the element is hidden. Steps whose edges round (125 %, 250 %) are where that would happen.
TEST_F(ZoomedWindowTest, EachElementDrawsWithinItsScaledRectangleOnly) {
  for (int step : {125, 250}) {
    window.SetZoom(step);
    for (int i = 0; i < dev.face.Count(); ++i) {
      Element& e = dev.face.At(i);
      if (e.Spec().kind != ElementKind::Picture || e.Picture() == kNoPicture || e.Picture() == kPicBase) continue;
      // Only the element's surroundings are drawn and compared: a whole window twice per element is slow.
      const QRect r = window.Scaled(e.Bounds());
      const QRect around = r.adjusted(-3, -3, 3, 3) & window.rect();
      const bool was = e.Visible();
      e.SetVisible(false);
      const QImage without = window.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
      e.SetVisible(true);
      const QImage with = window.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
      e.SetVisible(was);
      for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
          if (r.contains(x, y)) continue;
          const QPoint p = QPoint(x, y) - around.topLeft();
          ASSERT_EQ(with.pixel(p), without.pixel(p)) << e.Name() << " at " << step << " %, " << x << "," << y;
        }
      }
    }
  }
}

// At 150 % the AMA button is where the picture shows it: a click there starts a game, the old place does not.
TEST_F(ZoomedWindowTest, At150PercentAClickOnTheScaledAmaStartsAGame) {
  window.SetZoom(150);
  const QRect ama = Bounds("Puls_Ama");
  EXPECT_EQ(ama, QRect(201, 120, 42, 24));
  Click(QPoint(141, 81));  // the middle of AMA at 100 %: at 150 % a plain part of the photograph
  EXPECT_FALSE(G.InGioco);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(ama.center()), QPointF(window.mapToGlobal(ama.center())),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
  EXPECT_FALSE(dev.Shown("Puls_Ama"));  // the pressed look
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(ama.center()), QPointF(window.mapToGlobal(ama.center())),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &release);
  EXPECT_TRUE(dev.Shown("Puls_Ama"));
  EXPECT_TRUE(G.InGioco);
  EXPECT_EQ(G.NumFantasmi, 2);
}

// The drag anchor is taken in window pixels, so the pressed point of the zoomed device stays under the pointer.
TEST_F(ZoomedWindowTest, At150PercentTheDragAnchorIsInWindowPixels) {
  window.SetZoom(150);
  // 30, 21 into the display's frame, which drags; its corner lies at 91.5, 204 scaled.
  const QPoint at = Bounds("Im_Base2Top").topLeft() + QPoint(30, 21);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(window.mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
  EXPECT_EQ(window.DragAnchor(), QPoint(30, 21));
}

void Wheel(QWidget& window, int delta, Qt::KeyboardModifiers modifiers) {
  const QPointF at(100, 300);
  QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&window, &event);
}

TEST_F(ZoomedWindowTest, CtrlKeysAndCtrlWheelStepTheZoomAndTheStoreKeepsEachStep) {
  view.Restore(dev.store);
  struct Step {
    const char* what;
    std::function<void()> act;
    int zoom;
  };
  const Step steps[] = {
      {"Ctrl+Plus", [&] { Key(Qt::Key_Plus, Qt::ControlModifier); }, 125},
      {"Ctrl+= (plus without Shift)", [&] { Key(Qt::Key_Equal, Qt::ControlModifier); }, 150},
      {"Ctrl+Minus", [&] { Key(Qt::Key_Minus, Qt::ControlModifier); }, 125},
      {"Ctrl+wheel up one notch", [&] { Wheel(window, 120, Qt::ControlModifier); }, 150},
      {"half a notch", [&] { Wheel(window, 60, Qt::ControlModifier); }, 150},
      {"the other half", [&] { Wheel(window, 60, Qt::ControlModifier); }, 200},
      {"wheel without Ctrl", [&] { Wheel(window, 240, Qt::NoModifier); }, 200},
      {"plus without Ctrl", [&] { Key(Qt::Key_Plus, Qt::NoModifier); }, 200},
      {"Ctrl+wheel down", [&] { Wheel(window, -120, Qt::ControlModifier); }, 150},
      {"Ctrl+0", [&] { Key(Qt::Key_0, Qt::ControlModifier); }, 100},
      {"Ctrl+Minus at the smallest step", [&] { Key(Qt::Key_Minus, Qt::ControlModifier); }, 100},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(window.Zoom(), step.zoom) << step.what;
    EXPECT_EQ(window.size().width(), ScaleEdge(kFaceWidth, step.zoom / 100.0)) << step.what;
    EXPECT_EQ(dev.store.ReadInteger("Zoom", 100), step.zoom) << step.what;
  }
  // No step beyond what the screen holds: 150 % is 864 high.
  view.SetFitArea(QSize(1024, 800));
  for (int i = 0; i < 4; ++i) Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window.Zoom(), 125);
  EXPECT_FALSE(G.InGioco);
  EXPECT_FALSE(dev.Shown("Puls_Up"));
}

// The device grows about its centre and is kept on the screen; Ctrl+0 puts it back where it was before the
// first step, unless it was dragged meanwhile.
TEST_F(ZoomedWindowTest, ZoomKeepsTheDeviceOnTheScreenAndCtrl0ReturnsItWhereItWas) {
  window.show();
  const QRect screen = window.screen()->availableGeometry();
  ASSERT_GE(screen.height(), 576) << "the test screen holds the device at 100 %";
  const QPoint home(screen.left() + 100, screen.top() + 10);
  window.move(home);
  Key(Qt::Key_Plus, Qt::ControlModifier);
  ASSERT_EQ(window.Zoom(), 125);
  EXPECT_LE(std::abs(window.geometry().center().x() - QRect(home, QSize(368, 576)).center().x()), 1)
      << "grown about its centre (460 - 368 = 92 wider: 46 to each side)";
  const QRect inside = screen.adjusted(0, 0, std::max(0, 460 - screen.width()), std::max(0, 720 - screen.height()));
  EXPECT_TRUE(inside.contains(window.geometry())) << "moved inside the screen's free area";
  Key(Qt::Key_Plus, Qt::ControlModifier);
  Key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(window.pos(), home) << "Ctrl+0 returns it where it was";

  Key(Qt::Key_Plus, Qt::ControlModifier);
  const QPoint dragged = window.pos() + QPoint(7, 0);
  window.move(dragged);
  const QPoint centre = window.geometry().center();
  Key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_NE(window.pos(), home) << "dragged since: the old place is no longer where it was";
  EXPECT_LE(std::abs(window.geometry().center().x() - centre.x()), 1) << "shrunk about its centre instead";
  window.hide();
}

// A step up the screen has no room for is refused over the device, where the player sees why, at each press and
// in one window; a step that is taken, or one down, or a press at the top step, says nothing.
TEST_F(ZoomedWindowTest, AStepUpTheScreenCannotHoldIsRefusedOverTheDevice) {
  struct Case {
    const char* what;
    QSize area;
    int from;
    int key;
    int zoom;
    bool refused;
  };
  const Case cases[] = {
      {"125 % fits 768", {1024, 768}, 100, Qt::Key_Plus, 125, false},
      {"150 % is 864 high", {1024, 768}, 125, Qt::Key_Plus, 125, true},
      {"pressed again", {1024, 768}, 125, Qt::Key_Equal, 125, true},
      {"a step down", {1024, 768}, 125, Qt::Key_Minus, 100, false},
      {"125 % is 720 high", {1024, 700}, 100, Qt::Key_Plus, 100, true},
      {"at the top step", {4000, 4000}, 300, Qt::Key_Plus, 300, false},
  };
  window.show();
  for (const Case& c : cases) {
    view.SetFitArea(QSize(4000, 4000));
    view.Set(ViewSetting::kZoom, c.from);
    ASSERT_EQ(window.Zoom(), c.from) << c.what;
    if (auto* shown = window.findChild<QLabel*>(QStringLiteral("zoom refusal"))) shown->hide();
    view.SetFitArea(c.area);
    Key(c.key, Qt::ControlModifier);
    EXPECT_EQ(window.Zoom(), c.zoom) << c.what;
    const QList<QLabel*> refusals = window.findChildren<QLabel*>(QStringLiteral("zoom refusal"));
    EXPECT_LE(refusals.size(), 1) << c.what << ": one window for every refusal";
    const bool shown = !refusals.isEmpty() && refusals[0]->isVisible();
    EXPECT_EQ(shown, c.refused) << c.what;
    if (!shown) continue;
    EXPECT_TRUE(refusals[0]->text().contains(QStringLiteral("No room"))) << refusals[0]->text().toStdString();
    EXPECT_TRUE(window.geometry().contains(refusals[0]->geometry())) << c.what << ": over the device";
  }
  window.hide();
}

// The next start shows the device as it was left, as far as the screen holds it.
TEST_F(ZoomedWindowTest, TheStoredZoomIsRestoredAndCappedToTheScreen) {
  struct Case {
    const char* stored;
    QSize area;
    int zoom;
  };
  const Case cases[] = {{"200", {4000, 4000}, 200}, {"200", {1024, 768}, 125}, {"300", {1920, 1040}, 150},
                        {"125", {800, 600}, 100},   {"90", {4000, 4000}, 100}};
  for (const Case& c : cases) {
    TestDevice other;
    other.Create();
    other.store.SetText("Zoom", c.stored);
    Controls other_controls;
    DeviceWindow restored(other.face, other_controls);
    ViewSettings restored_view(restored);
    restored_view.SetFitArea(c.area);
    restored_view.Restore(other.store);
    EXPECT_EQ(restored.Zoom(), c.zoom) << c.stored << " on " << c.area.width() << "x" << c.area.height();
    EXPECT_EQ(restored.size(), QSize(ScaleEdge(kFaceWidth, c.zoom / 100.0), ScaleEdge(kFaceHeight, c.zoom / 100.0)));
    EXPECT_EQ(other.store.writes, 0) << "restoring stores nothing";
  }
}

TEST_F(ZoomedWindowTest, CtrlTAndMToggleOnTopAndMuteAndTheStoreKeepsThem) {
  std::vector<bool> heard;
  view.SetHandler(ViewSetting::kMute, [&](int muted) { heard.push_back(muted == 1); });
  view.Restore(dev.store);
  EXPECT_FALSE(view.Value(ViewSetting::kOnTop));
  EXPECT_FALSE(view.Value(ViewSetting::kMute));
  EXPECT_TRUE(heard.empty()) << "nothing changes by default";

  window.show();  // the native window exists from Play on: it is told directly
  Key(Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(view.Value(ViewSetting::kOnTop));
  EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.isVisible());
  EXPECT_STREQ(dev.store.Text("OnTop"), "1");
  Key(Qt::Key_T, Qt::NoModifier);  // T alone is no view key
  EXPECT_TRUE(view.Value(ViewSetting::kOnTop));
  Key(Qt::Key_T, Qt::ControlModifier);
  EXPECT_FALSE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_STREQ(dev.store.Text("OnTop"), "0");

  Key(Qt::Key_M, Qt::NoModifier);
  EXPECT_TRUE(view.Value(ViewSetting::kMute));
  EXPECT_STREQ(dev.store.Text("Mute"), "1");
  Key(Qt::Key_M, Qt::ControlModifier);  // Ctrl+M is no view key
  EXPECT_TRUE(view.Value(ViewSetting::kMute));
  Key(Qt::Key_M, Qt::NoModifier);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_STREQ(dev.store.Text("Mute"), "0");

  // Both come back at the next start.
  dev.store.SetText("OnTop", "1");
  dev.store.SetText("Mute", "1");
  DeviceWindow next(dev.face, controls);
  ViewSettings next_view(next);
  next_view.SetHandler(ViewSetting::kMute, [&](int muted) { heard.push_back(muted == 1); });
  next_view.Restore(dev.store);
  EXPECT_TRUE(next_view.Value(ViewSetting::kOnTop));
  EXPECT_EQ(next.windowHandle(), nullptr) << "restored before Play, before the native window is made";
  next.show();  // as Play shows it: the window is made with the flag
  EXPECT_TRUE(next.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(next_view.Value(ViewSetting::kMute));
  EXPECT_EQ(heard.back(), true);
}

// Volume, fade and captions start as they always were (full, off, off), follow their keys within their
// range, and come back at the next start.
TEST_F(ZoomedWindowTest, VolumeFadeAndCaptionsFollowTheirKeysAndTheStoreKeepsThem) {
  std::vector<int> volumes;
  std::vector<bool> captions;
  view.SetHandler(ViewSetting::kVolume, [&](int step) { volumes.push_back(step); });
  view.SetHandler(ViewSetting::kCaptions, [&](int on) { captions.push_back(on == 1); });
  view.Restore(dev.store);
  EXPECT_EQ(view.Value(ViewSetting::kVolume), kTopVolume);
  EXPECT_FALSE(view.Value(ViewSetting::kFade));
  EXPECT_FALSE(window.Fade());
  EXPECT_FALSE(view.Value(ViewSetting::kCaptions));
  EXPECT_TRUE(volumes.empty() && captions.empty()) << "nothing changes by default";

  Key(Qt::Key_Plus, Qt::ShiftModifier);  // already at the top
  EXPECT_TRUE(volumes.empty());
  for (int i = 0; i < kTopVolume + 2; ++i) Key(Qt::Key_Minus, Qt::NoModifier);
  EXPECT_EQ(view.Value(ViewSetting::kVolume), 1) << "the lowest step is not silence: that is mute's";
  EXPECT_EQ(volumes.size(), static_cast<std::size_t>(kTopVolume - 1));
  Key(Qt::Key_Equal, Qt::NoModifier);
  EXPECT_EQ(view.Value(ViewSetting::kVolume), 2);
  EXPECT_STREQ(dev.store.Text("Volume"), "2");
  Key(Qt::Key_M, Qt::NoModifier);
  EXPECT_EQ(view.Value(ViewSetting::kVolume), 2) << "mute leaves the volume as it is";

  Key(Qt::Key_L, Qt::NoModifier);
  EXPECT_TRUE(window.Fade());
  EXPECT_STREQ(dev.store.Text("Fade"), "1");
  Key(Qt::Key_C, Qt::NoModifier);
  Key(Qt::Key_C, Qt::ControlModifier);  // Ctrl+C is no view key
  EXPECT_EQ(captions, (std::vector<bool>{true}));
  EXPECT_STREQ(dev.store.Text("Captions"), "1");

  DeviceWindow next(dev.face, controls);
  ViewSettings next_view(next);
  int restored_volume = 0;
  next_view.SetHandler(ViewSetting::kVolume, [&](int step) { restored_volume = step; });
  next_view.SetHandler(ViewSetting::kCaptions, [&](int on) { captions.push_back(on == 1); });
  next_view.Restore(dev.store);
  EXPECT_EQ(restored_volume, 2);
  EXPECT_TRUE(next.Fade());
  EXPECT_EQ(captions, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace chompo
