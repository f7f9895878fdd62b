// Saves one snapshot as the program does, for a test that runs it on a disk of its own.
// Usage: snapshot_probe FOLDER SIDE: a square picture of SIDE pixels of noise, which PNG cannot shrink, saved in
// FOLDER as taken on 2026-12-16 at 17:30:05. Prints "saved NAME WIDTHxHEIGHT" as read back, or "refused (REASON)".
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <cstdint>
#include <cstdio>

#include "snapshot.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  bool number = false;
  const int side = args.size() == 3 ? args[2].toInt(&number) : 0;
  if (!number || side <= 0) {
    std::fputs("usage: snapshot_probe FOLDER SIDE\n", stderr);
    return 2;
  }
  QImage image(side, side, QImage::Format_ARGB32);
  std::uint32_t noise = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      noise = noise * 1664525u + 1013904223u;
      image.setPixel(x, y, noise | 0xff000000u);
    }
  }
  QString reason;
  const QString path =
      chompo::SaveSnapshot(image, args[1], QDateTime(QDate(2026, 12, 16), QTime(17, 30, 5)), &reason);
  if (path.isEmpty()) {
    std::printf("refused (%s)\n", qPrintable(reason));
    return 0;
  }
  const QImage read(path);
  std::printf("saved %s %dx%d\n", qPrintable(QFileInfo(path).fileName()), read.width(), read.height());
  return 0;
}
