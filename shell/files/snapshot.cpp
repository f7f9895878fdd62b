// Snapshots of the device window, as PNG files that never replace another file.
#include "snapshot.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <cstdio>

#include "datafolders.h"
#include "devicewindow.h"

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
  const QString stem = QStringLiteral("Chompo ") + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
  const QDir dir(folder);
  for (int n = 1; n <= kMaxSameSecond; ++n) {
    const QString name = n == 1 ? stem + QStringLiteral(".png") : QStringLiteral("%1 (%2).png").arg(stem).arg(n);
    QFile file(dir.filePath(name));
    // NewOnly: made here or not at all, so a file that appeared meanwhile is never written over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (file.exists()) continue;
      *reason = file.errorString();
      return {};
    }
    // A full disk may show only when the last of it is written out.
    const bool encoded = image.save(&file, "PNG");
    if (encoded) file.close();
    if (!encoded || file.error() != QFileDevice::NoError) {
      *reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("PNG writing failed");
      file.remove();
      return {};
    }
    return file.fileName();
  }
  *reason = QStringLiteral("too many snapshots in one second");
  return {};
}

QString TakeSnapshot(DeviceWindow& window) {
  const UserFolders user = ThisUsersFolders();
  const QString folder = ChooseSnapshotFolder(PicturesFolder(user), user.home);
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
