// The caption strip below the device: shown for a moment at each cue, kept below the device as it moves.
#include "captionstrip.h"

#include <QAccessible>
#include <QEvent>
#include <QScreen>

namespace chompo {

const char* CueName(Cue cue) {
  switch (cue) {
    case Cue::StartTune: return "start tune";
    case Cue::Step: return "step";
    case Cue::Grab: return "grab";
    case Cue::Bonus: return "bonus";
    case Cue::LifeLost: return "life lost";
  }
  return "";
}

bool StepHold::Captioned(Cue cue) {
  if (cue != Cue::Step) return true;
  const std::int64_t now = clock_.Milliseconds();
  if (step_shown_ && now - last_step_ < kStepHold) return false;
  step_shown_ = true;
  last_step_ = now;
  return true;
}

CaptionStrip::CaptionStrip(QWidget& device, const ElapsedClock& clock)
    // A tool tip's kind of window: no frame, no focus taken, no place in the task bar, above the device.
    : QLabel(&device, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      device_(device),
      hold_(clock) {
  setObjectName(QStringLiteral("captions"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAlignment(Qt::AlignCenter);
  setMargin(3);
  // Light on dark whatever the desktop's colours, as captions are drawn.
  setStyleSheet(QStringLiteral("QLabel { background: #202020; color: #f4f4f4; border-radius: 3px; }"));
  setAccessibleName(QStringLiteral("Sound captions"));
  hide_timer_.setSingleShot(true);
  connect(&hide_timer_, &QTimer::timeout, this, &QWidget::hide);
  device_.installEventFilter(this);
}

void CaptionStrip::Heard(Cue cue) {
  if (hold_.Captioned(cue)) Caption(cue);
}

void CaptionStrip::SetOn(bool on) {
  on_ = on;
  if (!on_) {
    hide_timer_.stop();
    hide();
  }
}

void CaptionStrip::Caption(Cue cue) {
  if (!on_) return;
  const QString text = QStringLiteral("[%1]").arg(QString::fromLatin1(CueName(cue)));
  setText(text);
  setAccessibleDescription(text);
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
  hide_timer_.start(kShowMs);
  if (!device_.isVisible()) return;
  adjustSize();
  Place();
  show();
}

QPoint CaptionPlace(const QRect& device, const QSize& strip, const QRect& area) {
  int y = device.bottom() + 1 + CaptionStrip::kGap;
  // Where the screen ends below the device, above it; failing that, over the device's lowest edge.
  if (area.isValid() && y + strip.height() > area.bottom() + 1) {
    y = device.top() - CaptionStrip::kGap - strip.height();
    if (y < area.top()) y = area.bottom() + 1 - strip.height();
  }
  return {device.center().x() - strip.width() / 2, y};
}

void CaptionStrip::Place() {
  move(CaptionPlace(device_.frameGeometry(), size(),
                    device_.screen() ? device_.screen()->availableGeometry() : QRect()));
}

bool CaptionStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &device_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize: Place(); break;
      case QEvent::Hide: hide(); break;
      default: break;
    }
  }
  return QLabel::eventFilter(watched, event);
}

}  // namespace chompo
