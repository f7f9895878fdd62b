// What the window system allows the program: X11, XWayland or Wayland, where windows go, and which hints hold.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <functional>

class QWidget;

namespace chompo {

// Before the application exists: in a Wayland session with an X server, the X server, unless the user chose
// with QT_QPA_PLATFORM.
void PreferXWayland();
// Once the application has read it: the programs the menu opens choose their own window system.
void ForgetPlatformChoice();

// The program runs as a native Wayland client: the compositor places its windows and keeps them above others.
bool NativeWayland();
// False where the window system, not the program, moves windows once they are on the screen (Wayland and
// XWayland): there a left drag hands the move to the window system.
bool ProgramMovesWindows();

// Where a window of that size goes on a screen of that size: centred across, and down only on a screen taller
// than 600 (else the top stays where it is). Integer division truncates toward zero, so on a screen narrower
// than the window the left edge lies half the difference off it.
QPoint Placement(QSize screen, QPoint current, QSize window);
// Moves the window by that rule on the primary screen.
void PlaceOnPrimaryScreen(QWidget& window);
// Moves the window to the middle of the primary screen.
void CentreOnPrimaryScreen(QWidget& window);
// The free area of the window's screen (the primary one before it has one); invalid without any screen.
QSize FreeArea(const QWidget& window);
// Moves the window so that its centre is where it was asked, as far as the free area of its screen allows.
void CentreWithinScreen(QWidget& window, QPoint centre);

// What a zoom step the screen cannot hold is refused with.
inline constexpr char kNoRoomToZoom[] = "No room on this screen to zoom in further";

// Where a window goes as its zoom changes (in percent, 100 its own size), as the window system lets it: about
// its centre and within the free area of its screen, back where it was when it returns to 100 % unless it was
// dragged since. A Wayland client cannot place itself: there a window that grows is mapped anew, for the
// compositor to place it where it fits. A step the screen has no room for is refused where the player sees it.
class ZoomPlacement {
 public:
  // How long the refusal stays over the device.
  static constexpr int kRefusalMs = 2500;

  // resize: gives the window the size of a zoom. undone: told the zoom the window went back to, a window
  // manager having left the larger one running off the screen.
  ZoomPlacement(QWidget& window, std::function<void(int zoom)> resize, std::function<void(int zoom)> undone);
  ~ZoomPlacement();
  // Resizes the window from one zoom to the other and places it.
  void Resize(int from, int to);
  // The player asked for a larger zoom than the screen holds: said over the device for a moment, each time.
  void Refused();

 private:
  // Where the window system may not move a mapped window when asked (weston's XWayland): once its answer has
  // had time to come, a window left running off the screen goes back to the zoom before.
  void CheckMoved();
  // Shows the refusal's words over the middle of the device.
  void ShowRefusal(const char* words);

  QWidget& window_;
  std::function<void(int)> resize_;
  std::function<void(int)> undone_;
  QPoint home_;    // where the window was at 100 %, before a step moved it
  QPoint placed_;  // where the last step put it: anywhere else, it was dragged since
  bool has_home_ = false;
  QTimer check_moved_;
  QSize checked_size_;  // the size that check is for
  int undo_zoom_ = 100;
  bool unmoved_said_ = false;
  QPointer<QLabel> refusal_;  // made at the first refusal, a window of the device's
  QTimer refusal_timer_;
};

// Whether the program may ask the window system to keep a window above the others: not on native Wayland, where
// the compositor alone decides.
bool MayStayOnTop();
// Asks the window system to keep the window above the others, or no longer. False where the program may not:
// nothing is changed then.
bool SetStaysOnTop(QWidget& window, bool on_top);
// Asks an X11 window manager for a title bar that only moves the window: no buttons beside the caption. The
// window must have been created.
void AllowOnlyMoving(QWidget& window);

}  // namespace chompo
