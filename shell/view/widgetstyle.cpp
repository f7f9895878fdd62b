// Looks shared by the windows: the pictures of the resources at the screen's density.
#include "widgetstyle.h"

#include <QGuiApplication>
#include <QImageReader>

namespace chompo {

namespace {

// Decoded by the reader its suffix names. Left to guess, Qt loads every image plug-in it has to ask each about
// a PNG, although its own reader takes it.
QPixmap Decode(const QString& path) {
  QImageReader reader(path, path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLatin1());
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

}  // namespace

QPixmap LoadPicture(const QString& path) {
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

}  // namespace chompo
