// The device window: paints the face, keeps the outline as its shape, and routes mouse and keys to the game.
#include "devicewindow.h"

#include <QCloseEvent>
#include <QWheelEvent>
#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWindow>
#include <cstring>
#include <iterator>
#include <string>

#include "deviceaccessible.h"
#include "game.h"
#include "outline.h"
#include "splashwindow.h"
#include "zoom.h"
#include "zoomedface.h"

namespace chompo {

namespace {

constexpr ButtonWiring kButtons[] = {
    {"Puls_Ama", Puls_AmaMouseDown, Puls_AmaMouseUp, Puls_AmaClick},
    {"Puls_Pro", Puls_ProMouseDown, Puls_ProMouseUp, Puls_ProClick},
    {"Puls_Time", Puls_TimeMouseDown, Puls_TimeMouseUp, Puls_TimeClick},
};

// The game speaks in virtual-key codes and reads only the arrows.
int VirtualKey(int key) {
  switch (key) {
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    default: return 0;  // the game reads no other key
  }
}

Qt::CursorShape Shape(Cursor cursor) {
  switch (cursor) {
    case Cursor::Hand: return Qt::PointingHandCursor;
    case Cursor::Help: return Qt::WhatsThisCursor;
    case Cursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

DeviceWindow::DeviceWindow(DisplayList& face, QWidget* parent)
    : DeviceWindow(face, kButtons, static_cast<int>(std::size(kButtons)), parent) {}

DeviceWindow::DeviceWindow(DisplayList& face, const ButtonWiring* buttons, int button_count, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), face_(face) {
  setWindowTitle(QStringLiteral("Chompo Simulator"));
  setFixedSize(kFaceWidth, kFaceHeight);
  // Outside the outline the desktop shows through: by alpha where the window system composes windows (Wayland,
  // a compositing X11 desktop), by the window's shape where it does not. Set before the window is created, so
  // the window gets a visual with alpha where there is one.
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  wiring_.assign(face_.Count(), nullptr);
  for (int i = 0; i < face_.Count(); ++i) {
    for (int b = 0; b < button_count; ++b) {
      if (std::strcmp(face_.At(i).Name(), buttons[b].name) == 0) wiring_[i] = &buttons[b];
    }
  }

  LoadOutline();
  face_.SetChangeListener(&DeviceWindow::OnFaceChanged, this);
  DeviceAccessible::Install();
}

DeviceWindow::~DeviceWindow() {
  face_.SetChangeListener(nullptr, nullptr);
  DeviceAccessible::Forget(this);
}

bool DeviceWindow::PressButton(const char* name) {
  Element* element = face_.Find(name);
  const ButtonWiring* button = WiringOf(element);
  if (!button) return false;
  button->mouse_down(true);
  button->click();
  button->mouse_up();
  return true;
}

namespace {

// Decoded by the reader its suffix names. Left to guess, Qt loads every image plug-in it has to ask each about
// a PNG, although its own reader takes it.
QPixmap Decode(const QString& path) {
  QImageReader reader(path, path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLatin1());
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

}  // namespace

QPixmap DeviceWindow::LoadPicture(const QString& path) {
  // On a high-density screen the double-size drawing keeps the fixed layout crisp.
  if (qApp && qApp->devicePixelRatio() > 1.0) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QPixmap pixmap = Decode(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
    if (!pixmap.isNull()) {
      pixmap.setDevicePixelRatio(2.0);
      return pixmap;
    }
  }
  return Decode(path);
}

void DeviceWindow::LoadPictures() {
  // A zoomed face drawn for one pixel ratio is drawn again when the window reaches a screen of another.
  if (zoom_ != 100 && !pictures_.empty() && pictures_ratio_ != devicePixelRatioF()) pictures_.clear();
  if (!pictures_.empty()) return;
  pictures_loaded_ = true;
  if (zoom_ == 100) {
    pictures_.resize(kFacePictureCount);
    for (int id = 0; id < kFacePictureCount; ++id) {
      pictures_[id] = LoadPicture(QString::fromLatin1(FacePictureResource(static_cast<PictureId>(id))));
    }
  } else {
    // Drawn for the size they are shown at, not stretched: at 100 % the built pictures serve as they are.
    pictures_ratio_ = devicePixelRatioF();
    pictures_ = RenderFacePictures(zoom_ / 100.0, pictures_ratio_, face_outline_);
    for (int id = 0; id < kFacePictureCount; ++id) {
      if (!pictures_[id].isNull()) continue;
      // Without the SVG reader the built picture is stretched instead: soft, but the face stays whole.
      pictures_[id] = LoadPicture(QString::fromLatin1(FacePictureResource(static_cast<PictureId>(id))));
      pictures_[id].setDevicePixelRatio(pictures_[id].devicePixelRatio() / (zoom_ / 100.0));
    }
  }
  for (const QPixmap& picture : pictures_) {
    if (picture.isNull()) pictures_loaded_ = false;
  }
  // The photograph cut to the outline once, here, so no paint has to clip to the outline's many bands.
  const QPixmap& base = pictures_[kPicBase];
  if (base.isNull() || outline_.isEmpty()) return;
  QImage cut(base.size(), QImage::Format_ARGB32_Premultiplied);
  cut.setDevicePixelRatio(base.devicePixelRatio());
  cut.fill(Qt::transparent);
  QPainter painter(&cut);
  painter.setClipRegion(outline_);
  painter.drawPixmap(0, 0, base);
  painter.end();
  cut_base_ = QPixmap::fromImage(std::move(cut));
}

void DeviceWindow::LoadOutline() {
  QFile file(QStringLiteral(":/outline/outline.bin"));
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray data = file.readAll();
  std::vector<OutlineBand> bands;
  std::string error;
  if (!ParseOutline(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()),
                    &bands, &error)) {
    return;
  }
  for (const OutlineBand& band : bands) {
    outline_ += QRect(band.left, band.top, band.right - band.left, band.bottom - band.top);
  }
  face_outline_ = outline_;
}

void DeviceWindow::setVisible(bool visible) {
  if (visible && !windowHandle()) {
    // Created only now, where Play has put it: a window manager takes the place a window is created at as its
    // wish, and some (weston's for XWayland) ignore moves of a window they have not mapped yet.
    create();
    // Only the window is shaped, so the window system cuts it to the outline and keeps clicks outside it away.
    // A widget mask would also clip every paint to the outline's 186 bands, which sends large paints down Qt's
    // span-by-span path and its worker threads: slower, and late timers while it runs.
    windowHandle()->setMask(outline_);
  }
  QWidget::setVisible(visible);
}

void DeviceWindow::SetSplash(SplashWindow* splash) {
  splash_ = splash;
  menu_ = splash ? splash->Menu() : nullptr;
  // The menu's shortcuts act while this window has the focus, before its own key handling sees the key.
  if (menu_) addActions(menu_->actions());
}

void DeviceWindow::FormActivate() {
  if (!PrimaVolta) return;
  PrimaVolta = false;
  if (splash_) splash_->ShowCentred();
}

QPoint DeviceWindow::Placement(QSize screen, QPoint current) {
  // Integer division truncates toward zero, as the placement wants for a screen narrower than the window.
  return Placement(screen, current, QSize(kFaceWidth, kFaceHeight));
}

QPoint DeviceWindow::Placement(QSize screen, QPoint current, QSize window) {
  const int left = (screen.width() - window.width()) / 2;
  const int top = screen.height() > 600 ? (screen.height() - window.height()) / 2 : current.y();
  return {left, top};
}

void DeviceWindow::PlaceOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  move(Placement(screen->geometry().size(), pos(), size()));
}

bool DeviceWindow::ProgramMovesWindows() {
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) return false;
  // XWayland names its outputs so. Its window managers keep a mapped window where they put it and move it
  // only when asked to.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return !(screen && screen->name().startsWith(QStringLiteral("XWAYLAND")));
}

void DeviceWindow::OnFaceChanged(void* context) {
  // Called inside the running handler: the repaint waits until it has returned, so only its final state shows.
  auto* window = static_cast<DeviceWindow*>(context);
  if (window->flush_pending_) return;
  window->flush_pending_ = true;
  QMetaObject::invokeMethod(window, [window] { window->FlushDirty(); }, Qt::QueuedConnection);
}

QRegion DeviceWindow::FlushDirty() {
  flush_pending_ = false;
  Rect rects[DisplayList::kCapacity];
  QRegion region;
  for (int n; (n = face_.TakeDirty(rects, DisplayList::kCapacity)) > 0;) {
    for (int i = 0; i < n; ++i) region += Scaled(rects[i]);
  }
  if (!region.isEmpty()) {
    update(region);
    DeviceAccessible::ReadOutChanged(this);
  }
  return region;
}

void DeviceWindow::paintEvent(QPaintEvent* event) {
  // The window is mapped first at Play: the pictures are decoded then, so the splash does not wait for them.
  LoadPictures();
  QPainter painter(this);
  const QRegion& region = event->region();
  for (int i = 0; i < face_.Count(); ++i) {
    const Element& element = face_.At(i);
    if (!element.Draws()) continue;
    const QRect bounds = Scaled(element.Bounds());
    if (!region.intersects(bounds)) continue;
    if (element.Picture() == kPicBase && !cut_base_.isNull()) {
      // A plain copy, alpha and all, over what the window system has just cleared: as cheap as an opaque blit.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawPixmap(bounds.topLeft(), cut_base_);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      continue;
    }
    const QPixmap& picture = pictures_[element.Picture()];
    if (zoom_ == 100) {
      painter.drawPixmap(bounds.topLeft(), picture);
    } else {
      // Exactly the element's scaled rectangle: a hidden element's repaint must cover all it ever drew.
      const qreal ratio = picture.devicePixelRatio();
      painter.drawPixmap(QRectF(bounds), picture, QRectF(0, 0, bounds.width() * ratio, bounds.height() * ratio));
    }
  }
}

const ButtonWiring* DeviceWindow::WiringOf(const Element* element) const {
  return element ? wiring_[element->Index()] : nullptr;
}

QPoint DeviceWindow::Relative(const Element* element, QPointF global) const {
  // From the pointer's screen position and where the window is, not from the event's own local position:
  // while a move is still on its way to the window system the two may disagree.
  QPoint p = global.toPoint() - mapToGlobal(QPoint(0, 0));
  if (element) p -= Scaled(element->Bounds()).topLeft();
  return p;
}

void DeviceWindow::mousePressEvent(QMouseEvent* event) {
  if (!captured_ && !window_captured_) {
    const QPoint at = event->position().toPoint();
    captured_ = ElementAt(at);
    window_captured_ = captured_ == nullptr;
  }
  const bool left = event->button() == Qt::LeftButton;
  if (const ButtonWiring* button = WiringOf(captured_)) {
    button->mouse_down(left);
    return;
  }
  if (window_captured_ || captured_->Spec().mouse == MouseRole::Drag) {
    const QPoint anchor = Relative(captured_, event->globalPosition());
    MouseX = anchor.x();
    MouseY = anchor.y();
    // Where the program may not move windows, the window system drags it instead.
    if (left && !ProgramMovesWindows() && windowHandle()) windowHandle()->startSystemMove();
  }
}

void DeviceWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!captured_ && !window_captured_) {
    UpdateCursor(event->position().toPoint());
    return;
  }
  if (!(event->buttons() & Qt::LeftButton) || !ProgramMovesWindows()) return;
  if (!window_captured_ && captured_->Spec().mouse != MouseRole::Drag) return;
  // Vertical first, then horizontal: two moves, so the pressed point stays under the pointer.
  const QPoint at = Relative(captured_, event->globalPosition());
  move(x(), y() + at.y() - MouseY);
  move(x() + at.x() - MouseX, y());
}

void DeviceWindow::mouseReleaseEvent(QMouseEvent* event) {
  Element* pressed = captured_;
  if (const ButtonWiring* button = WiringOf(pressed)) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && Scaled(pressed->Bounds()).contains(at)) button->click();
    button->mouse_up();
  }
  if (event->buttons() == Qt::NoButton) {
    captured_ = nullptr;
    window_captured_ = false;
  }
  if (event->button() == Qt::RightButton && menu_) menu_->popup(event->globalPosition().toPoint());
}

void DeviceWindow::UpdateCursor(QPoint at) {
  const Element* element = ElementAt(at);
  const Qt::CursorShape shape = Shape(element ? element->Spec().cursor : Cursor::Arrow);
  if (cursor().shape() != shape) setCursor(shape);
}

void DeviceWindow::keyPressEvent(QKeyEvent* event) {
  if (ViewKey(event)) return;
  // Repeats too: the game lights the arrow again and tries another step.
  FormKeyDown(VirtualKey(event->key()));
}

bool DeviceWindow::ViewKey(QKeyEvent* event) {
  // The game steers by arrows alone: these keys meant nothing to it, so taking them changes nothing it does.
  const bool control = event->modifiers() & Qt::ControlModifier;
  const bool other = event->modifiers() & (Qt::AltModifier | Qt::MetaModifier);
  if (other) return false;
  const int key = event->key();
  if (control && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
    ZoomIn();
  } else if (control && key == Qt::Key_Minus) {
    ZoomOut();
  } else if (control && key == Qt::Key_0) {
    ChangeZoom(100);
  } else if (control && key == Qt::Key_T) {
    if (!event->isAutoRepeat()) SetOnTop(!on_top_, true);
  } else if (!control && key == Qt::Key_M && !(event->modifiers() & Qt::ShiftModifier)) {
    if (!event->isAutoRepeat()) SetMuted(!muted_, true);
  } else {
    return false;
  }
  return true;
}

void DeviceWindow::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    event->ignore();
    return;
  }
  // A wheel notch is 120; a touchpad sends many small steps that add up to one.
  wheel_delta_ += event->angleDelta().y();
  for (; wheel_delta_ >= 120; wheel_delta_ -= 120) ZoomIn();
  for (; wheel_delta_ <= -120; wheel_delta_ += 120) ZoomOut();
}

QRect DeviceWindow::Scaled(const Rect& r) const {
  const Rect s = ScaleRect(r, zoom_ / 100.0);
  return QRect(s.left, s.top, s.width, s.height);
}

Element* DeviceWindow::ElementAt(QPoint at) {
  const double scale = zoom_ / 100.0;
  return face_.HitTest(UnscaleEdge(at.x(), scale), UnscaleEdge(at.y(), scale));
}

void DeviceWindow::SetZoom(int percent) {
  if (!IsZoomStep(percent) || percent == zoom_) return;
  zoom_ = percent;
  const double scale = zoom_ / 100.0;
  setFixedSize(ScaleEdge(kFaceWidth, scale), ScaleEdge(kFaceHeight, scale));
  pictures_.clear();
  cut_base_ = QPixmap();
  if (!face_outline_.isEmpty()) {
    outline_ = ScaleOutline(face_outline_, scale);
    // Before Play there is no native window yet: it takes this outline when it is made.
    if (windowHandle()) windowHandle()->setMask(outline_);
  }
  update();
}

int DeviceWindow::FittingZoomHere(int percent) const {
  QSize area = fit_area_;
  if (!area.isValid()) {
    const QScreen* here = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!here) return percent;
    area = here->availableGeometry().size();
  }
  return FittingZoom(percent, kFaceWidth, kFaceHeight, area.width(), area.height());
}

void DeviceWindow::ChangeZoom(int percent) {
  percent = FittingZoomHere(percent);
  if (percent == zoom_) return;
  const QPoint centre = geometry().center();
  SetZoom(percent);
  if (view_store_) view_store_->WriteInteger(kZoomKey, zoom_);
  if (!isVisible() || !ProgramMovesWindows()) return;
  // The device grows and shrinks about its centre, and stays on its screen.
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(centre);
  if (const QScreen* here = screen()) {
    const QRect area = here->availableGeometry();
    frame.moveLeft(qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height())));
  }
  move(frame.topLeft());
}

void DeviceWindow::ZoomIn() { ChangeZoom(NextZoom(zoom_)); }
void DeviceWindow::ZoomOut() { ChangeZoom(PreviousZoom(zoom_)); }

void DeviceWindow::SetOnTop(bool on_top, bool store) {
  if (on_top == on_top_) return;
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    // A Wayland client cannot ask to stay above the others; the compositor decides. Said when the key asks.
    if (store && !on_top_note_given_) {
      std::fputs("Chompo Simulator: always on top is not available on Wayland\n", stderr);
      on_top_note_given_ = true;
    }
    return;
  }
  on_top_ = on_top;
  // The widget's flags are what the native window is made with at Play. Once it exists it is told directly:
  // setting the widget's flags then would hide the window and map it again.
  overrideWindowFlags(on_top_ ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint);
  if (windowHandle()) windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on_top_);
  if (store && view_store_) view_store_->WriteInteger(kOnTopKey, on_top_ ? 1 : 0);
}

void DeviceWindow::SetMuted(bool muted, bool store) {
  if (muted == muted_) return;
  muted_ = muted;
  if (mute_handler_) mute_handler_(muted_);
  if (store && view_store_) view_store_->WriteInteger(kMuteKey, muted_ ? 1 : 0);
}

void DeviceWindow::RestoreView(SettingsStore& store) {
  view_store_ = &store;
  const ViewSettings view = ReadViewSettings(store);
  SetZoom(FittingZoomHere(view.zoom));
  SetOnTop(view.on_top, false);
  SetMuted(view.muted, false);
}

void DeviceWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  FormKeyUp(VirtualKey(event->key()));
}

void DeviceWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  QWidget::changeEvent(event);
}

void DeviceWindow::closeEvent(QCloseEvent* event) {
  // The device is the main window: when it goes, the program ends, whatever else is open.
  event->accept();
  QCoreApplication::quit();
}

bool DeviceWindow::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const Element* element = ElementAt(help->pos());
    if (element && element->Spec().hint) {
      QToolTip::showText(help->globalPos(), QString::fromUtf8(element->Spec().hint), this,
                         Scaled(element->Bounds()));
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace chompo
