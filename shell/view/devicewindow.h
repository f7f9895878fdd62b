// The device window: one widget that paints the face's elements, cut to the outline, and hands input on.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "controls.h"
#include "facade.h"
#include "faceart.h"
#include "segmentfade.h"

class QMenu;
class QPainter;

namespace chompo {

class DeviceWindow final : public QWidget {
  Q_OBJECT

 public:
  // Takes the outline as its shape, listens to the face and hands mouse and keys to the controls; the pictures
  // are made at the first paint. The game is assembled on the same face after.
  DeviceWindow(DisplayList& face, Controls& controls, QWidget* parent = nullptr);
  ~DeviceWindow() override;

  // The right button's menu; its shortcuts act while this window has the focus, before its own keys.
  void SetMenu(QMenu* menu);
  QMenu* Menu() const { return menu_; }
  // Run at the first activation, and never again.
  void SetFirstActivation(std::function<void()> action) { first_activation_ = std::move(action); }

  // The activation handler: only the first one does anything.
  void FormActivate();
  bool FirstActivationDone() const { return !awaiting_first_activation_; }
  // Where the last press was, relative to the pressed element: the anchor a left drag keeps under the pointer.
  QPoint DragAnchor() const { return {mouse_x_, mouse_y_}; }
  // Where the window system moves windows, a left drag hands the move to it through this request, once the
  // pointer has gone the desktop's drag distance. Left unset, Qt's request, and only where the program may not
  // move windows itself; a test passes its own to see when one is made.
  void SetSystemMove(std::function<void()> start) { system_move_ = std::move(start); }

  // The outline as a region of the client area at the zoom; empty if the outline data cannot be read.
  QRegion Outline() const { return art_.Outline(); }
  // Creates the window, shaped to the outline, at its first showing.
  void setVisible(bool visible) override;
  // Makes every picture of the face, once; true if every one was found.
  bool PicturesLoaded() { return art_.Prepare(devicePixelRatioF()); }
  // Takes the face's changed rectangles and schedules their repaint; returns the region it scheduled.
  QRegion FlushDirty();

  // The zoom in percent, one of kZoomSteps; 100 shows the face at its own size.
  int Zoom() const { return art_.Zoom(); }
  // Shows the face at that step, window and shape resized; anything else is ignored.
  void SetZoom(int percent);
  // A window rectangle of the face at the zoom.
  QRect Scaled(const Rect& r) const;

  // Liquid-crystal persistence: each element's darkness follows SegmentFade, repainted only while something
  // fades. Off by default: every change shows at once.
  void SetFade(bool fade);
  bool Fade() const { return fade_on_; }
  // The clock the fade runs on; by default the process's steady one. A test passes virtual time.
  void SetFadeClock(const ElapsedClock& clock) { fade_clock_ = &clock; }
  // Whether the fade's repaint timer runs: only while an element is between clear and dark.
  bool FadeTicking() const { return fade_timer_.isActive(); }
  // One frame of the fade: repaints what is fading and stops the timer once nothing is.
  void FadeFrame();

  // A real panel's look: the unlit segments and glyphs faintly there, the lit ones casting a soft shadow on the
  // backing beneath the glass. 0 is off, the device as it always looked; 1 to kPanelSteps, stronger each.
  void SetPanel(int step);
  int Panel() const { return panel_; }
  // What a step shows: an unlit segment's ink at ghost, a lit one's shadow at shadow (both opacities), the
  // shadow offset down and right by kShadowOffset face pixels at the zoom, as thick as the glass.
  struct PanelLook {
    double ghost;
    double shadow;
  };
  static constexpr int kPanelSteps = 3;
  static constexpr int kShadowOffset = 2;
  static PanelLook PanelLookOf(int step);
  // Where a lit element's shadow falls in the window, blur and all.
  QRect ShadowArea(const Rect& bounds) const;

  DisplayList& Face() const { return face_; }
  Controls& Input() const { return controls_; }

 signals:
  // The face changed and its repaint is on its way: the read-out may say something new.
  void FaceChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  static void OnFaceChanged(void* context);
  std::optional<BlueButton> ButtonAt(const Element* element) const;
  QPoint Relative(const Element* element, QPointF global) const;
  void UpdateCursor(QPoint at);
  bool SystemMoves() const;
  void StartSystemMove();
  double FadeNow() const;
  // Whether the element is between clear and dark at now, in either of its layers.
  bool ElementFading(int index, double now) const;
  void PaintElement(QPainter& painter, const QRect& bounds, const QPixmap& picture, bool zoomed);
  // A large picture at a window point, one band of a region of many at a time: through all of them at once Qt
  // blends it span by span, and past about a hundred spans hands them to its worker threads, whose hand-over
  // costs a small paint several times its own work. Only as far as within, if given. False, and nothing painted,
  // where a band would not fall on whole pixels of the picture.
  bool PaintByBands(QPainter& painter, const QRegion& region, QPoint at, const QPixmap& picture,
                    const QRect& within = QRect());
  // Each element's rectangle and shadow area at the zoom, worked out once per zoom: a paint only looks them up.
  void PlaceElements();
  // The display's face with the faint ink of every unlit segment that nothing else overlaps, made once per
  // zoom, pixel ratio and look: a paint copies it instead of drawing each faint ink on its own.
  void PrepareFaintLayer(double ghost);
  // An element's faint ink at the look's strength; where the faint layer already holds it, nothing.
  void PaintFaint(QPainter& painter, int index, double ghost, bool zoomed);
  // The window area an element's change repaints: its rectangle, and its shadow's too with the panel's look.
  QRect Repainted(const Rect& bounds) const;
  // Each liquid element's shadow, as dark as the element is shown, over what is painted already.
  void PaintShadows(QPainter& painter, const QRegion& region, double now);
  // The element under a window point at the zoom.
  Element* ElementAt(QPoint at);

  DisplayList& face_;
  Controls& controls_;
  FaceArt art_;
  std::vector<std::optional<BlueButton>> buttons_;  // by element index
  Element* captured_ = nullptr;                     // the pressed element until every button is up
  bool window_captured_ = false;                    // pressed where no element lies
  bool flush_pending_ = false;
  int wheel_delta_ = 0;
  bool awaiting_first_activation_ = true;  // until the first activation
  int mouse_x_ = 0;          // the drag anchor
  int mouse_y_ = 0;
  // A left press in a drag area is a click until the pointer goes the drag distance from where it was pressed.
  enum class Drag { kNone, kPressed, kMoving };
  Drag drag_ = Drag::kNone;
  QPoint press_at_;  // on the screen
  std::function<void()> system_move_;
  std::function<void()> first_activation_;
  QMenu* menu_ = nullptr;
  bool fade_on_ = false;
  int panel_ = 0;
  SegmentFade fade_;
  const ElapsedClock* fade_clock_;
  QTimer fade_timer_;
  bool fading_[DisplayList::kCapacity] = {};  // repainted at each frame of the fade
  // By element index, at the zoom: where it lies and where its shadow falls.
  struct Place {
    QRect bounds;
    QRect shadow;
  };
  std::vector<Place> places_;
  // By element index, fixed: the picture whose ink shows faintly with the look on (kNoPicture for none), whether
  // it goes over what the element shows (a read-out position: its lit segments stay black, the unlit ones
  // show) rather than below, and whether the faint layer holds it.
  std::vector<PictureId> faint_;
  std::vector<bool> faint_over_;
  std::vector<bool> in_faint_layer_;
  int display_ = -1;        // the display's face, the element the faint layer stands in for
  QPixmap faint_layer_;     // null until the first paint with the look on; remade when it no longer fits
  QPoint faint_layer_origin_;  // the window point of its top left
  double faint_layer_ghost_ = 0;
};

}  // namespace chompo
