// What the window system allows the program: X11, XWayland or Wayland, where windows go, and which hints hold.
#include "windowsystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLabel>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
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

ZoomPlacement::ZoomPlacement(QWidget& window, std::function<void(int)> resize, std::function<void(int)> undone)
    : window_(window), resize_(std::move(resize)), undone_(std::move(undone)) {
  check_moved_.setSingleShot(true);
  check_moved_.setTimerType(Qt::PreciseTimer);
  check_moved_.setInterval(400);
  QObject::connect(&check_moved_, &QTimer::timeout, &check_moved_, [this] { CheckMoved(); });
  refusal_timer_.setSingleShot(true);
  refusal_timer_.setTimerType(Qt::PreciseTimer);
  refusal_timer_.setInterval(kRefusalMs);
  QObject::connect(&refusal_timer_, &QTimer::timeout, &refusal_timer_, [this] {
    if (refusal_) refusal_->hide();
  });
}

// The label is the device's child: deleted here unless the device went first.
ZoomPlacement::~ZoomPlacement() { delete refusal_; }

void ZoomPlacement::Resize(int from, int to) {
  // Where the window system has it: after a move it made itself (a drag on XWayland) the toolkit may not know.
  const QPoint before = window_.isVisible() ? window_.mapToGlobal(QPoint(0, 0)) : window_.pos();
  const QPoint centre = QRect(before, window_.size()).center();
  // The way back to 100 % is where the window was before the first step, unless it was dragged since.
  if (from == 100) {
    home_ = before;
    has_home_ = true;
  } else if (before != placed_) {
    has_home_ = false;
  }
  if (NativeWayland() && window_.isVisible() && to > from) {
    // The compositor keeps a grown window's top-left where it is, which may leave it running off the screen,
    // and tells no client where that is. A window mapped anew is placed by the compositor where it fits.
    // Its own small windows (the caption strip, a refusal) go first: the compositor places them by it.
    for (QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow() && child->isVisible()) child->hide();
    }
    window_.hide();
    resize_(to);
    window_.show();
    return;
  }
  resize_(to);
  // On X11 and XWayland the window grows and shrinks about its centre, and stays on its screen.
  if (!window_.isVisible() || NativeWayland()) return;
  CentreWithinScreen(window_, to == 100 && has_home_ ? QRect(home_, window_.size()).center() : centre);
  placed_ = window_.pos();
  if (ProgramMovesWindows()) return;
  undo_zoom_ = to == 100 ? 100 : from;
  checked_size_ = window_.size();
  check_moved_.start();
}

void ZoomPlacement::Refused() { ShowRefusal(kNoRoomToZoom); }

void ZoomPlacement::ShowRefusal(const char* words) {
  if (!window_.isVisible()) return;
  if (!refusal_) {
    // A tool tip's kind of window, like the caption strip's: no frame, no focus taken, and on Wayland placed
    // by the device it belongs to, where a window of its own could not be.
    refusal_ = new QLabel(&window_, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    refusal_->setObjectName(QStringLiteral("zoom refusal"));
    refusal_->setAttribute(Qt::WA_ShowWithoutActivating);
    refusal_->setAttribute(Qt::WA_TransparentForMouseEvents);
    refusal_->setAlignment(Qt::AlignCenter);
    refusal_->setMargin(4);
    refusal_->setStyleSheet(QStringLiteral("QLabel { background: #202020; color: #f4f4f4; border-radius: 3px; }"));
  }
  const QString text = QString::fromLatin1(words);
  refusal_->setText(text);
  refusal_->setAccessibleName(text);
  refusal_->adjustSize();
  // Over the middle of the device, which is on the screen wherever it is.
  const QPoint middle(window_.width() / 2 - refusal_->width() / 2, window_.height() / 2 - refusal_->height() / 2);
  refusal_->move(window_.mapToGlobal(middle));
  refusal_->show();
  refusal_timer_.start();
}

void ZoomPlacement::CheckMoved() {
  // Another step since (it started this check again), or hidden: nothing to check.
  if (window_.size() != checked_size_ || !window_.isVisible()) return;
  const QPoint at = window_.mapToGlobal(QPoint(0, 0));
  const QScreen* screen = window_.screen();
  if (at == placed_ || !screen || screen->availableGeometry().contains(QRect(at, window_.size()))) return;
  if (!unmoved_said_) {
    std::fputs("Chompo Simulator: the window manager does not move the device, so a zoom step that would run "
               "off the screen is undone\n",
               stderr);
    unmoved_said_ = true;
  }
  resize_(undo_zoom_);
  ShowRefusal("No room to zoom in where the device is");
  placed_ = window_.pos();
  undone_(undo_zoom_);
}

bool MayStayOnTop() { return !NativeWayland(); }

bool SetStaysOnTop(QWidget& window, bool on_top) {
  // A Wayland client cannot ask to stay above the others; the compositor decides.
  if (!MayStayOnTop()) return false;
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
