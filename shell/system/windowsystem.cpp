// What the window system allows the program: X11, XWayland or Wayland, where windows go, and which hints hold.
#include "windowsystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#if CHOMPO_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace chompo {

namespace {

bool g_chose_platform = false;  // QT_QPA_PLATFORM was set here, not by the user

const QScreen* ScreenOf(const QWidget& window) {
  return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

}  // namespace

void PreferXWayland() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                       qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
  if (!wayland || qEnvironmentVariableIsEmpty("DISPLAY")) return;
  // A Wayland client may neither place its windows nor keep its splash's title bar free of buttons; the X
  // server of the session may. Native Wayland stays the fallback should that server not answer.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
  g_chose_platform = true;
}

void ForgetPlatformChoice() {
  if (!g_chose_platform) return;
  qunsetenv("QT_QPA_PLATFORM");
  g_chose_platform = false;
}

bool NativeWayland() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

bool ProgramMovesWindows() {
  if (NativeWayland()) return false;
  // XWayland names its outputs so. Its window managers keep a mapped window where they put it and move it
  // only when asked to.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return !(screen && screen->name().startsWith(QStringLiteral("XWAYLAND")));
}

QPoint Placement(QSize screen, QPoint current, QSize window) {
  const int left = (screen.width() - window.width()) / 2;
  const int top = screen.height() > 600 ? (screen.height() - window.height()) / 2 : current.y();
  return {left, top};
}

void PlaceOnPrimaryScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  window.move(Placement(screen->geometry().size(), window.pos(), window.size()));
}

void CentreOnPrimaryScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
}

QSize FreeArea(const QWidget& window) {
  const QScreen* screen = ScreenOf(window);
  return screen ? screen->availableGeometry().size() : QSize();
}

void CentreWithinScreen(QWidget& window, QPoint centre) {
  QRect frame(QPoint(0, 0), window.size());
  frame.moveCenter(centre);
  if (const QScreen* here = window.screen()) {
    const QRect area = here->availableGeometry();
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
  }
  window.move(frame.topLeft());
}

bool SetStaysOnTop(QWidget& window, bool on_top) {
  // A Wayland client cannot ask to stay above the others; the compositor decides.
  if (NativeWayland()) return false;
  // The widget's flags are what the native window is made with. Once it exists it is told directly: setting
  // the widget's flags then would hide the window and map it again.
  const Qt::WindowFlags flags = window.windowFlags();
  window.overrideWindowFlags(on_top ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint);
  if (QWindow* handle = window.windowHandle()) handle->setFlag(Qt::WindowStaysOnTopHint, on_top);
  return true;
}

void AllowOnlyMoving(QWidget& window) {
  // Qt asks X11 window managers for a title bar without buttons through the decorations alone, while they draw
  // a button for each function a window allows: allow only moving, so the title bar keeps the caption alone.
#if CHOMPO_HAVE_XCB
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  static constexpr char kName[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
  if (!reply) return;
  enum : uint32_t { kFunctions = 1, kDecorations = 2, kMove = 4, kBorder = 2, kTitle = 8 };
  const uint32_t hints[5] = {kFunctions | kDecorations, kMove, kBorder | kTitle, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), reply->atom,
                      reply->atom, 32, 5, hints);
  xcb_flush(connection);
  free(reply);
#else
  (void)window;
#endif
}

}  // namespace chompo
