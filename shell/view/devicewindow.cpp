// The device window: paints the face, keeps the outline as its shape, and hands mouse and keys on.
#include "devicewindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "face.h"
#include "steadyclock.h"
#include "windowsystem.h"
#include "zoom.h"

namespace chompo {

namespace {

// Only the display's segments and the read-out's glyphs are liquid crystal: the buttons switch at once.
bool Liquid(PictureId picture) {
  if (picture == kNoPicture) return false;
  const PictureMaker maker = FacePictureMaker(picture);
  return maker == PictureMaker::kBitmap || maker == PictureMaker::kGlyph;
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// A read-out position: blank at start, and given the glyphs' pictures by the game. No other element that starts
// blank is ever given a picture.
bool ReadOutPosition(const ElementSpec& spec) {
  return spec.kind == ElementKind::Picture && spec.picture == kNoPicture &&
         std::strncmp(spec.name, "Im_NumPos", 9) == 0;
}

// Whether an element may ever draw a picture.
bool MayDraw(const ElementSpec& spec) {
  return spec.kind == ElementKind::Picture && (spec.picture != kNoPicture || ReadOutPosition(spec));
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

DeviceWindow::DeviceWindow(DisplayList& face, Controls& controls, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      face_(face),
      controls_(controls),
      fade_clock_(&SteadyClock()) {
  setWindowTitle(QStringLiteral("Chompo Simulator"));
  setFixedSize(kFaceWidth, kFaceHeight);
  // Outside the outline the desktop shows through: by alpha where the window system composes windows (Wayland,
  // a compositing X11 desktop), by the window's shape where it does not. Set before the window is created, so
  // the window gets a visual with alpha where there is one.
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  buttons_.resize(face_.Count());
  for (int i = 0; i < face_.Count(); ++i) buttons_[i] = controls_.ButtonOf(face_.At(i).Name());
  // Only the display is a liquid-crystal panel: the glyph sources kept below the device's edge never show.
  faint_.assign(face_.Count(), kNoPicture);
  faint_over_.assign(face_.Count(), false);
  in_faint_layer_.assign(face_.Count(), false);
  for (int i = 0; i < face_.Count() && display_ < 0; ++i) {
    if (face_.At(i).Spec().picture == kPicBase2) display_ = i;
  }
  const QRect display = display_ < 0 ? QRect() : ToQRect(face_.At(display_).Bounds());
  for (int i = display_ + 1; display_ >= 0 && i < face_.Count(); ++i) {
    const ElementSpec& spec = face_.At(i).Spec();
    if (spec.kind != ElementKind::Picture || !display.contains(ToQRect(spec.bounds))) continue;
    if (Liquid(spec.picture)) {
      faint_[i] = spec.picture;
    } else if (ReadOutPosition(spec)) {
      // Every segment a glyph can light: the 8.
      faint_[i] = kPicNum8;
      faint_over_[i] = true;
    }
  }
  // The layer holds a faint ink only where nothing else is ever drawn over it: there the order of the paints
  // cannot matter, and the pixels are those of painting each ink on its own.
  for (int i = 0; i < face_.Count(); ++i) {
    if (faint_[i] == kNoPicture || faint_over_[i]) continue;
    bool alone = true;
    for (int j = display_ + 1; j < face_.Count() && alone; ++j) {
      alone = j == i || !MayDraw(face_.At(j).Spec()) ||
              !ToQRect(face_.At(j).Bounds()).intersects(ToQRect(face_.At(i).Bounds()));
    }
    in_faint_layer_[i] = alone;
  }
  PlaceElements();
  face_.SetChangeListener(&DeviceWindow::OnFaceChanged, this);
  fade_timer_.setTimerType(Qt::PreciseTimer);
  connect(&fade_timer_, &QTimer::timeout, this, &DeviceWindow::FadeFrame);
}

DeviceWindow::~DeviceWindow() { face_.SetChangeListener(nullptr, nullptr); }

void DeviceWindow::setVisible(bool visible) {
  if (visible && !windowHandle()) {
    // Created only now, where Play has put it: a window manager takes the place a window is created at as its
    // wish, and some (weston's for XWayland) ignore moves of a window they have not mapped yet.
    create();
    // Only the window is shaped, so the window system cuts it to the outline and keeps clicks outside it away.
    // A widget mask would also clip every paint to the outline's 186 bands, which sends large paints down Qt's
    // span-by-span path and its worker threads: slower, and late timers while it runs.
    windowHandle()->setMask(art_.Outline());
  }
  QWidget::setVisible(visible);
}

void DeviceWindow::SetMenu(QMenu* menu) {
  menu_ = menu;
  if (menu_) addActions(menu_->actions());
}

void DeviceWindow::FormActivate() {
  if (!awaiting_first_activation_) return;
  awaiting_first_activation_ = false;
  if (first_activation_) first_activation_();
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
    for (int i = 0; i < n; ++i) region += Repainted(rects[i]);
  }
  if (!region.isEmpty()) {
    update(region);
    emit FaceChanged();
  }
  if (fade_on_ && !region.isEmpty()) {
    const double now = FadeNow();
    fade_.Follow(face_, now);
    bool any = false;
    for (int i = 0; i < face_.Count(); ++i) {
      if (ElementFading(i, now)) fading_[i] = true;
      any = any || fading_[i];
    }
    if (any && !fade_timer_.isActive()) {
      // A frame of the screen: the fade takes a few of them, and more would never be seen.
      const qreal rate = screen() ? screen()->refreshRate() : 60;
      fade_timer_.start(std::clamp(static_cast<int>(1000 / std::max<qreal>(rate, 1)), 4, 16));
    }
  }
  return region;
}

double DeviceWindow::FadeNow() const { return static_cast<double>(fade_clock_->Milliseconds()); }

bool DeviceWindow::ElementFading(int index, double now) const {
  const SegmentFade::Layer shown = fade_.Shown(index, now);
  return Liquid(fade_.Leaving(index, now).picture) || (Liquid(shown.picture) && shown.darkness < 1);
}

void DeviceWindow::FadeFrame() {
  const double now = FadeNow();
  bool any = false;
  for (int i = 0; i < face_.Count(); ++i) {
    if (!fading_[i]) continue;
    // Repainted once more after it settles, so its final darkness shows.
    update(Repainted(face_.At(i).Bounds()));
    fading_[i] = ElementFading(i, now);
    any |= fading_[i];
  }
  if (!any) fade_timer_.stop();
}

void DeviceWindow::SetFade(bool fade) {
  if (fade == fade_on_) return;
  fade_on_ = fade;
  fade_timer_.stop();
  std::fill(std::begin(fading_), std::end(fading_), false);
  // From the face as it stands: nothing fades until it next changes.
  if (fade_on_) fade_.Settle(face_);
  update();
}

DeviceWindow::PanelLook DeviceWindow::PanelLookOf(int step) {
  // The shadow as the panels that draw one have it, 9 to 14 %; the unlit ink just short of being read as lit.
  static constexpr PanelLook kLooks[kPanelSteps + 1] = {{0, 0}, {0.05, 0.09}, {0.08, 0.115}, {0.12, 0.14}};
  return kLooks[std::clamp(step, 0, kPanelSteps)];
}

void DeviceWindow::SetPanel(int step) {
  step = std::clamp(step, 0, kPanelSteps);
  if (step == panel_) return;
  panel_ = step;
  faint_layer_ = QPixmap();
  update();
}

QRect DeviceWindow::ShadowArea(const Rect& bounds) const {
  const double scale = art_.Zoom() / 100.0;
  const int offset = ScaleEdge(kShadowOffset, scale);
  const int blur = ScaleEdge(kShadowBlur, scale);
  return Scaled(bounds).translated(offset, offset).adjusted(-blur, -blur, blur + 1, blur + 1);
}

QRect DeviceWindow::Repainted(const Rect& bounds) const {
  return panel_ == 0 ? Scaled(bounds) : Scaled(bounds) | ShadowArea(bounds);
}

void DeviceWindow::PlaceElements() {
  places_.resize(face_.Count());
  for (int i = 0; i < face_.Count(); ++i) {
    places_[i] = {Scaled(face_.At(i).Bounds()), ShadowArea(face_.At(i).Bounds())};
  }
}

void DeviceWindow::PaintShadows(QPainter& painter, const QRegion& region, double now) {
  const double strength = PanelLookOf(panel_).shadow;
  const double scale = art_.Zoom() / 100.0;
  const int offset = ScaleEdge(kShadowOffset, scale);
  const QRect reach = region.boundingRect();  // a rectangle outside it is passed over without the region's bands
  for (int i = 0; i < face_.Count(); ++i) {
    if (faint_[i] == kNoPicture) continue;  // only the display's liquid crystal casts one
    const Element& element = face_.At(i);
    if (!fade_on_ && !element.Draws()) continue;
    if (!reach.intersects(places_[i].shadow) || !region.intersects(places_[i].shadow)) continue;
    const QRect& bounds = places_[i].bounds;
    auto cast = [&](PictureId picture, double darkness) {
      if (!Liquid(picture) || darkness <= 0) return;
      const QPixmap& shadow = art_.Shadow(picture);
      if (shadow.isNull()) return;
      // The pixmap reaches its blur beyond the picture on every side.
      const qreal spread = (shadow.width() - art_.Ink(picture).width()) / 2.0 / shadow.devicePixelRatio();
      painter.setOpacity(strength * darkness);
      painter.drawPixmap(QPointF(bounds.topLeft() + QPoint(offset, offset)) - QPointF(spread, spread), shadow);
    };
    if (!fade_on_) {
      cast(element.Picture(), 1);
      continue;
    }
    const SegmentFade::Layer leaving = fade_.Leaving(i, now), shown = fade_.Shown(i, now);
    cast(leaving.picture, leaving.darkness);
    cast(shown.picture, shown.darkness);
  }
  painter.setOpacity(1);
}

void DeviceWindow::PrepareFaintLayer(double ghost) {
  const qreal ratio = devicePixelRatioF();
  if (!faint_layer_.isNull() && faint_layer_ghost_ == ghost && faint_layer_.devicePixelRatio() == ratio) return;
  faint_layer_ = QPixmap();
  if (display_ < 0) return;
  const QPixmap& face = art_.Picture(face_.At(display_).Spec().picture);
  if (face.isNull()) return;
  // From a window point that falls on a whole screen pixel, so that the layer's pixels are the window's own.
  const QRect area = places_[display_].bounds;
  QPoint origin = area.topLeft();
  auto whole = [ratio](int v) { return std::abs(v * ratio - std::round(v * ratio)) < 1e-6; };
  for (int k = 0; k < 8 && !whole(origin.x()); ++k) origin.rx() -= 1;
  for (int k = 0; k < 8 && !whole(origin.y()); ++k) origin.ry() -= 1;
  if (!whole(origin.x()) || !whole(origin.y())) return;  // each faint ink painted on its own instead
  const QSize size(static_cast<int>(std::ceil((area.right() + 1 - origin.x()) * ratio)),
                   static_cast<int>(std::ceil((area.bottom() + 1 - origin.y()) * ratio)));
  QImage layer(size, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  QPainter painter(&layer);
  painter.translate(-origin);
  const bool zoomed = art_.Zoom() != 100;
  PaintElement(painter, area, face, zoomed);
  painter.setOpacity(ghost);
  for (int i = display_ + 1; i < face_.Count(); ++i) {
    if (in_faint_layer_[i]) PaintElement(painter, places_[i].bounds, art_.Ink(faint_[i]), zoomed);
  }
  painter.end();
  // Opaque where it is the display's face alone: copied, not blended, as the face itself is.
  if (origin == area.topLeft()) layer = std::move(layer).convertToFormat(QImage::Format_RGB32);
  faint_layer_ = QPixmap::fromImage(std::move(layer));
  faint_layer_origin_ = origin;
  faint_layer_ghost_ = ghost;
}

void DeviceWindow::PaintFaint(QPainter& painter, int index, double ghost, bool zoomed) {
  painter.setOpacity(ghost);
  PaintElement(painter, places_[index].bounds, art_.Ink(faint_[index]), zoomed);
  painter.setOpacity(1);
}

void DeviceWindow::paintEvent(QPaintEvent* event) {
  // The window is mapped first at Play: the pictures are made then, so the splash does not wait for them.
  art_.Prepare(devicePixelRatioF());
  QPainter painter(this);
  const QRegion& region = event->region();
  const QRect reach = region.boundingRect();  // a rectangle outside it is passed over without the region's bands
  const bool zoomed = art_.Zoom() != 100;
  const double now = fade_on_ ? FadeNow() : 0;
  const double ghost = PanelLookOf(panel_).ghost;
  if (ghost > 0) PrepareFaintLayer(ghost);
  // The display's face with its faint inks in one copy, where the display shows as it always does.
  const bool layered = ghost > 0 && !faint_layer_.isNull() && face_.At(display_).Draws() &&
                       face_.At(display_).Picture() == kPicBase2;
  for (int i = 0; i < face_.Count(); ++i) {
    const Element& element = face_.At(i);
    const bool base = element.Draws() && element.Picture() == kPicBase;
    // Fading, an element that draws nothing may still be clearing.
    const bool plain = !fade_on_ || (element.Draws() && !Liquid(element.Picture()));
    // With the panel's look, an unlit segment still shows its ink faintly.
    const bool faint = ghost > 0 && faint_[i] != kNoPicture && !(layered && in_faint_layer_[i]);
    if (plain && !element.Draws() && !faint) continue;
    const QRect& bounds = places_[i].bounds;
    if (!reach.intersects(bounds) || !region.intersects(bounds)) continue;
    if (layered && i == display_) {
      if (!PaintByBands(painter, region, faint_layer_origin_, faint_layer_))
        painter.drawPixmap(QPointF(faint_layer_origin_), faint_layer_);
      continue;
    }
    // Below what the element shows, unless it is a read-out position: a lit picture covers all of its own.
    if (faint && !faint_over_[i] && !(plain && element.Draws())) PaintFaint(painter, i, ghost, zoomed);
    if (base && !art_.CutPhotograph().isNull()) {
      // A plain copy, alpha and all, over what the window system has just cleared: as cheap as an opaque blit.
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      if (!PaintByBands(painter, region, bounds.topLeft(), art_.CutPhotograph()))
        painter.drawPixmap(bounds.topLeft(), art_.CutPhotograph());
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      continue;
    }
    if (plain) {
      // The display's face band by band where it can be.
      const QPixmap& picture = art_.Picture(element.Picture());
      if (element.Draws() && !(i == display_ && PaintByBands(painter, region, bounds.topLeft(), picture, bounds)))
        PaintElement(painter, bounds, picture, zoomed);
    } else {
      // The picture it is leaving, as far as it has not cleared, then its own over it, as dark as it has become.
      for (const SegmentFade::Layer& layer : {fade_.Leaving(i, now), fade_.Shown(i, now)}) {
        if (!Liquid(layer.picture) || layer.darkness <= 0) continue;
        painter.setOpacity(layer.darkness);
        PaintElement(painter, bounds, art_.Picture(layer.picture), zoomed);
      }
      painter.setOpacity(1);
    }
    // A read-out position's unlit segments over its glyph: over black the faint ink changes nothing.
    if (faint && faint_over_[i]) PaintFaint(painter, i, ghost, zoomed);
  }
  // Last, over the lit segments too: where it crosses their black it changes nothing.
  if (panel_ > 0) PaintShadows(painter, region, now);
}

bool DeviceWindow::PaintByBands(QPainter& painter, const QRegion& region, QPoint at, const QPixmap& picture,
                                const QRect& within) {
  // Pixel for pixel only where each band maps onto whole pixels of the picture, one to one.
  const qreal ratio = picture.devicePixelRatio();
  if (region.rectCount() < 2 || ratio != devicePixelRatioF() || ratio != std::round(ratio)) return false;
  const int whole = static_cast<int>(ratio);
  if (picture.width() % whole != 0 || picture.height() % whole != 0) return false;
  QRect area(at, picture.size() / whole);
  if (within.isValid()) area &= within;
  for (const QRect& band : region) {
    const QRect part = band & area;
    if (part.isEmpty()) continue;
    painter.drawPixmap(part, picture, QRect((part.topLeft() - at) * ratio, part.size() * ratio));
  }
  return true;
}

void DeviceWindow::PaintElement(QPainter& painter, const QRect& bounds, const QPixmap& picture, bool zoomed) {
  if (!zoomed) {
    painter.drawPixmap(bounds.topLeft(), picture);
  } else {
    // Exactly the element's scaled rectangle: a hidden element's repaint must cover all it ever drew.
    const qreal ratio = picture.devicePixelRatio();
    painter.drawPixmap(QRectF(bounds), picture, QRectF(0, 0, bounds.width() * ratio, bounds.height() * ratio));
  }
}

std::optional<BlueButton> DeviceWindow::ButtonAt(const Element* element) const {
  return element ? buttons_[element->Index()] : std::nullopt;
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
    captured_ = ElementAt(event->position().toPoint());
    window_captured_ = captured_ == nullptr;
  }
  const bool left = event->button() == Qt::LeftButton;
  if (const std::optional<BlueButton> button = ButtonAt(captured_)) {
    controls_.ButtonDown(*button, left);
    return;
  }
  if (window_captured_ || captured_->Spec().mouse == MouseRole::Drag) {
    const QPoint anchor = Relative(captured_, event->globalPosition());
    mouse_x_ = anchor.x();
    mouse_y_ = anchor.y();
    // Nothing moves yet: a press and release with no time between (a tap) must stay a click. A window system
    // asked to move on the press may get the request only after the release and leave the move running.
    if (left) {
      drag_ = Drag::kPressed;
      press_at_ = event->globalPosition().toPoint();
    }
  }
}

void DeviceWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!captured_ && !window_captured_) {
    UpdateCursor(event->position().toPoint());
    return;
  }
  if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::kNone) return;
  if (!window_captured_ && captured_->Spec().mouse != MouseRole::Drag) return;
  if (drag_ == Drag::kPressed) {
    const int distance = (event->globalPosition().toPoint() - press_at_).manhattanLength();
    if (distance < QGuiApplication::styleHints()->startDragDistance()) return;
    drag_ = Drag::kMoving;
    // The window systems tried (weston, on Wayland and XWayland) keep the pressed point under the pointer, not
    // the one reached: the device does not lag the drag distance behind.
    if (SystemMoves()) StartSystemMove();
  }
  if (SystemMoves()) return;
  // The top first, then the left, in two moves as the Windows version made them: a window manager that follows
  // each move sees the same steps. Either way the pressed point ends under the pointer.
  const QPoint at = Relative(captured_, event->globalPosition());
  move(x(), y() + at.y() - mouse_y_);
  move(x() + at.x() - mouse_x_, y());
}

bool DeviceWindow::SystemMoves() const { return system_move_ || !ProgramMovesWindows(); }

void DeviceWindow::StartSystemMove() {
  if (system_move_) {
    system_move_();
  } else if (windowHandle()) {
    windowHandle()->startSystemMove();
  }
}

void DeviceWindow::mouseReleaseEvent(QMouseEvent* event) {
  Element* pressed = captured_;
  if (const std::optional<BlueButton> button = ButtonAt(pressed)) {
    const bool inside = Scaled(pressed->Bounds()).contains(event->position().toPoint());
    controls_.ButtonUp(*button, event->button() == Qt::LeftButton && inside);
  }
  if (event->buttons() == Qt::NoButton) {
    captured_ = nullptr;
    window_captured_ = false;
  }
  if (!(event->buttons() & Qt::LeftButton)) drag_ = Drag::kNone;
  if (event->button() == Qt::RightButton && menu_) menu_->popup(event->globalPosition().toPoint());
}

void DeviceWindow::UpdateCursor(QPoint at) {
  const Element* element = ElementAt(at);
  const Qt::CursorShape shape = Shape(element ? element->Spec().cursor : Cursor::Arrow);
  if (cursor().shape() != shape) setCursor(shape);
}

void DeviceWindow::keyPressEvent(QKeyEvent* event) {
  controls_.KeyDown(kOnDevice, event->key(), event->modifiers(), event->isAutoRepeat());
}

void DeviceWindow::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) controls_.KeyUp(event->key());
}

void DeviceWindow::focusOutEvent(QFocusEvent* event) {
  // Its release will go elsewhere: a blue button held by its key must not stay down.
  controls_.KeysLost();
  QWidget::focusOutEvent(event);
}

void DeviceWindow::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    event->ignore();
    return;
  }
  // A wheel notch is 120; a touchpad sends many small steps that add up to one.
  wheel_delta_ += event->angleDelta().y();
  for (; wheel_delta_ >= 120; wheel_delta_ -= 120) controls_.Press(Action::kZoomIn);
  for (; wheel_delta_ <= -120; wheel_delta_ += 120) controls_.Press(Action::kZoomOut);
}

QRect DeviceWindow::Scaled(const Rect& r) const {
  const Rect s = ScaleRect(r, art_.Zoom() / 100.0);
  return QRect(s.left, s.top, s.width, s.height);
}

Element* DeviceWindow::ElementAt(QPoint at) {
  const double scale = art_.Zoom() / 100.0;
  return face_.HitTest(UnscaleEdge(at.x(), scale), UnscaleEdge(at.y(), scale));
}

void DeviceWindow::SetZoom(int percent) {
  if (!IsZoomStep(percent) || percent == art_.Zoom()) return;
  art_.SetZoom(percent);
  PlaceElements();
  faint_layer_ = QPixmap();
  const double scale = percent / 100.0;
  setFixedSize(ScaleEdge(kFaceWidth, scale), ScaleEdge(kFaceHeight, scale));
  // Before Play there is no native window yet: it takes this outline when it is made.
  if (windowHandle() && !art_.Outline().isEmpty()) windowHandle()->setMask(art_.Outline());
  update();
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
