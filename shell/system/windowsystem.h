// What the window system allows the program: X11, XWayland or Wayland, where windows go, and which hints hold.
#pragma once

#include <QPoint>
#include <QSize>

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

// Asks the window system to keep the window above the others, or no longer. False where the program may not
// (native Wayland): nothing is changed then.
bool SetStaysOnTop(QWidget& window, bool on_top);
// Asks an X11 window manager for a title bar that only moves the window: no buttons beside the caption. The
// window must have been created.
void AllowOnlyMoving(QWidget& window);

}  // namespace chompo
