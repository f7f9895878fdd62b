// The device window: one widget that paints the face's elements, cut to the outline, and hands input to the game.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

#include "face.h"

class QMenu;

namespace chompo {

class SplashWindow;

// What a pressed element of the window does with the mouse: the game's handlers for a blue button.
struct ButtonWiring {
  const char* name;
  void (*mouse_down)(bool left_button);
  void (*mouse_up)();
  void (*click)();
};

class DeviceWindow final : public QWidget {
  Q_OBJECT

 public:
  // Takes the outline as its shape and listens to the face; the pictures are decoded once, at the first paint. The game is assembled on the same face after.
  explicit DeviceWindow(DisplayList& face, QWidget* parent = nullptr);
  // The same with other button handlers, so a test can watch the order of press, click and release.
  DeviceWindow(DisplayList& face, const ButtonWiring* buttons, int button_count, QWidget* parent = nullptr);
  ~DeviceWindow() override;

  // The splash window shown at the first activation; its menu becomes the right-click menu and its shortcuts
  // act on this window.
  void SetSplash(SplashWindow* splash);
  QMenu* Menu() const { return menu_; }

  // Shows the splash the first time only.
  void FormActivate();
  // False until the first activation has shown the splash.
  bool FirstActivationDone() const { return !PrimaVolta; }
  // Where the last press was, relative to the pressed element: the anchor a left drag keeps under the pointer.
  QPoint DragAnchor() const { return {MouseX, MouseY}; }

  // A picture of the resources, at double size on a high-density screen.
  static QPixmap LoadPicture(const QString& path);

  // Where the window goes on a screen of that size; the top stays unless the screen is taller than 600.
  static QPoint Placement(QSize screen, QPoint current);
  // The same for a window of that size.
  static QPoint Placement(QSize screen, QPoint current, QSize window);
  // Puts the window on the primary screen by that rule.
  void PlaceOnScreen();
  // False where the window system, not the program, moves windows once they are on the screen (Wayland and
  // XWayland): there a left drag hands the move to the window system.
  static bool ProgramMovesWindows();

  // The outline as a region of the client area; empty if the outline data cannot be read.
  QRegion Outline() const { return outline_; }
  // Creates the window, shaped to the outline, at its first showing.
  void setVisible(bool visible) override;
  // Decodes every picture of the face, once; true if every one was found.
  bool PicturesLoaded() {
    LoadPictures();
    return pictures_loaded_;
  }
  // Takes the face's changed rectangles and schedules their repaint; returns the region it scheduled.
  QRegion FlushDirty();

  // The zoom in percent, one of kZoomSteps; 100 shows the face at its own size.
  int Zoom() const { return zoom_; }
  // Shows the face at that step; anything else is ignored. Nothing is stored and the screen is not asked.
  void SetZoom(int percent);
  // The next and the previous step, as far as the window still fits on its screen; stored.
  void ZoomIn();
  void ZoomOut();
  // A window rectangle of the face at the zoom.
  QRect Scaled(const Rect& r) const;

  bool OnTop() const { return on_top_; }
  // Asks the window system to keep the device above other windows; store: remember it in the settings.
  void SetOnTop(bool on_top, bool store);
  bool Muted() const { return muted_; }
  // Silences the sound through the handler; store: remember it in the settings.
  void SetMuted(bool muted, bool store);
  void SetMuteHandler(std::function<void(bool)> handler) { mute_handler_ = std::move(handler); }
  // Takes the zoom (as far as it fits the screen), always-on-top and mute from the store, and keeps the later
  // changes there.
  void RestoreView(SettingsStore& store);
  // The area a zoom must fit in; by default (an invalid size) the free area of the window's screen.
  void SetFitArea(QSize area) { fit_area_ = area; }

  DisplayList& Face() const { return face_; }
  // Presses and releases a blue button by its element's name, as a left click on it would; false if there is
  // no such button. Assistive technology presses the buttons so.
  bool PressButton(const char* name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  static void OnFaceChanged(void* context);
  void LoadPictures();
  void LoadOutline();
  const ButtonWiring* WiringOf(const Element* element) const;
  QPoint Relative(const Element* element, QPointF global) const;
  void UpdateCursor(QPoint at);
  // The element under a window point at the zoom.
  Element* ElementAt(QPoint at);
  // Zoom, always-on-top and mute keys; true if the key was one of them.
  bool ViewKey(QKeyEvent* event);
  // The largest step up to percent that fits the window's screen.
  int FittingZoomHere(int percent) const;
  // Zooms, stores it and keeps the device where it was on its screen.
  void ChangeZoom(int percent);

  DisplayList& face_;
  std::vector<QPixmap> pictures_;
  QPixmap cut_base_;  // the photograph, transparent outside the outline
  bool pictures_loaded_ = false;
  QRegion outline_;       // at the zoom
  QRegion face_outline_;  // at 100 %
  int zoom_ = 100;
  qreal pictures_ratio_ = 1.0;  // the pixel ratio a zoomed face was drawn for
  int wheel_delta_ = 0;
  QSize fit_area_;
  bool on_top_ = false;
  bool on_top_note_given_ = false;
  bool muted_ = false;
  std::function<void(bool)> mute_handler_;
  SettingsStore* view_store_ = nullptr;
  std::vector<const ButtonWiring*> wiring_;  // by element index; nullptr: not a button
  Element* captured_ = nullptr;              // the pressed element until every button is up
  bool window_captured_ = false;             // pressed where no element lies
  bool flush_pending_ = false;
  bool PrimaVolta = true;  // until the first activation
  int MouseX = 0;          // the drag anchor
  int MouseY = 0;
  SplashWindow* splash_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace chompo
