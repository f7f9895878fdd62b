// The host on Qt.
#include "qthost.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QTime>

namespace chompo {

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
