// Snapshots of the device window, as PNG files that never replace another file.
#include "snapshot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <cstdio>

#include "datafolders.h"
#include "devicewindow.h"
#include "userstore.h"

namespace chompo {

namespace {

// More snapshots within one second than anyone takes by hand.
constexpr int kMaxSameSecond = 1000;

}  // namespace

QString ChooseSnapshotFolder(const QString& pictures, const QString& home) {
  if (!pictures.isEmpty() && QDir().mkpath(pictures)) return pictures;
  return home;
}

QImage DeviceImage(DeviceWindow& window) {
  const qreal ratio = window.devicePixelRatioF();
  QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  // Without the window's background: outside the outline the picture stays transparent, as on the desktop.
  window.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

QString SaveSnapshot(const QImage& image, const QString& folder, const QDateTime& when, QString* reason) {
  // Encoded before any file is made: what reaches the disk is only ever a whole picture or nothing.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    *reason = QStringLiteral("PNG writing failed");
    return {};
  }
  const QString stem = QStringLiteral("Chompo ") + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
  const QDir dir(folder);
  for (int n = 1; n <= kMaxSameSecond; ++n) {
    const QString name = n == 1 ? stem + QStringLiteral(".png") : QStringLiteral("%1 (%2).png").arg(stem).arg(n);
    QFile file(dir.filePath(name));
    // NewOnly: made here or not at all, so a file (or a link) that appeared meanwhile is never written over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (file.exists()) continue;
      *reason = file.errorString();
      return {};
    }
    // A disk that fills up mid-way takes part of a write without a word: the rest is written again, and only
    // that write says why. A full disk may show only when the last of it is written out, at the close.
    qint64 written = 0;
    while (written < png.size()) {
      const qint64 part = file.write(png.constData() + written, png.size() - written);
      if (part <= 0) break;
      written += part;
    }
    if (written == png.size()) file.close();
    if (written != png.size() || file.error() != QFileDevice::NoError) {
      *reason = file.errorString();
      // Closed first, whatever it says: QFile::remove() leaves a file whose last bytes it cannot flush. Then
      // removed by the name made above; unlinking follows no link.
      file.close();
      QFile::remove(file.fileName());
      return {};
    }
    return file.fileName();
  }
  *reason = QStringLiteral("too many snapshots in one second");
  return {};
}

QString TakeSnapshot(DeviceWindow& window) {
  const UserFolders user = ThisUsersFolders();
  const SystemPictures system = SystemPicturesFolder();
  const QString folder = system.pictures.isEmpty() ? ChooseSnapshotFolder(PicturesFolder(user), user.home)
                                                   : ChooseSnapshotFolder(system.pictures, system.home);
  if (folder.isEmpty()) {
    std::fprintf(
        stderr,
        "Chompo Simulator: no snapshot saved: there is no folder for pictures (HOME is not set to an "
        "absolute path)\n");
    return {};
  }
  QString reason;
  const QString path = SaveSnapshot(DeviceImage(window), folder, QDateTime::currentDateTime(), &reason);
  if (path.isEmpty()) {
    std::fprintf(stderr, "Chompo Simulator: no snapshot saved in %s (%s)\n",
                 qPrintable(QDir::toNativeSeparators(folder)), qPrintable(reason));
  } else {
    std::fprintf(stderr, "Chompo Simulator: snapshot saved as %s\n", qPrintable(QDir::toNativeSeparators(path)));
  }
  return path;
}

}  // namespace chompo
