// The host on Qt.
#include "qthost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>
#include <QString>
#include <QTime>
#include <algorithm>

namespace chompo {

namespace {

// Keeps a box centred over the program's windows that are on the screen, or over the screen while there are
// none (at start-up the device waits unmapped, parked off the screen: Qt would centre over it and push the
// box into a corner). Centred again while the box settles its size as it is shown.
class CentreOverProgram final : public QObject {
 public:
  explicit CentreOverProgram(QWidget* box) : QObject(box), box_(box) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ &&
        (event->type() == QEvent::Show || (event->type() == QEvent::Resize && box_->isVisible()))) {
      Centre();
    }
    return false;
  }

 private:
  void Centre() {
    QRect area;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      const bool kind = window->windowType() == Qt::Window || window->windowType() == Qt::Dialog;
      if (window != box_ && kind && window->isVisible() && !window->isMinimized()) {
        area |= window->frameGeometry();
      }
    }
    const QScreen* screen = area.isEmpty() ? nullptr : QGuiApplication::screenAt(area.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    if (area.isEmpty()) area = available;
    const QSize size = box_->frameGeometry().size();
    QPoint corner = area.center() - QPoint(size.width() / 2, size.height() / 2);
    // Wholly on the screen, even when the program's windows are partly off it.
    corner.setX(std::max(available.left(), std::min(corner.x(), available.right() + 1 - size.width())));
    corner.setY(std::max(available.top(), std::min(corner.y(), available.bottom() + 1 - size.height())));
    box_->move(corner);
  }

  QWidget* box_;
};

}  // namespace

TimeOfDay QtHost::Now() {
  const QTime t = QTime::currentTime();
  return {t.hour(), t.minute(), t.second(), t.msec()};
}

void QtHost::Randomize() {
  random_.Seed(static_cast<std::uint32_t>(QTime::currentTime().msecsSinceStartOfDay()));
}

void QtHost::ShowError(const char* text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString::fromUtf8(text), QMessageBox::Ok,
                  dialog_parent_);
  new CentreOverProgram(&box);
  box.exec();  // application-modal: nothing else of the program answers until OK
}

void QtHost::Terminate() {
  terminate_requested_ = true;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // exit() before exec() is lost; a queued call runs once the loop takes events.
  QMetaObject::invokeMethod(
      app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace chompo
