// Draws an SVG file through Qt's "svg" image plug-in at a scale, on black as the program's zoom does, into a PNG.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextStream>
#include <cmath>

int main(int argc, char** argv) {
  // No window is shown: the minimal platform needs no display, under Wine or on Linux.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "minimal");
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() != 4) {
    err << "usage: svgcheck DRAWING.svg OUT.png SCALE\n";
    return 2;
  }
  bool scale_ok = false;
  const double scale = args[3].toDouble(&scale_ok);
  QFile file(args[1]);
  if (!scale_ok || scale <= 0 || !file.open(QIODevice::ReadOnly)) {
    err << "svgcheck: cannot read " << args[1] << " or a scale of " << args[3] << "\n";
    return 2;
  }
  QBuffer buffer;
  buffer.setData(file.readAll());
  QImageReader reader(&buffer, "svg");
  const QSize natural = reader.size();
  if (!natural.isValid()) {
    err << "svgcheck: no svg reader: " << reader.errorString() << "\n";
    return 1;
  }
  const QSize size(std::lround(natural.width() * scale), std::lround(natural.height() * scale));
  reader.setScaledSize(size);
  const QImage drawn = reader.read();
  if (drawn.isNull()) {
    err << "svgcheck: " << reader.errorString() << "\n";
    return 1;
  }
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.drawImage(0, 0, drawn);
  painter.end();
  if (!image.save(args[2], "PNG")) {
    err << "svgcheck: cannot write " << args[2] << "\n";
    return 1;
  }
  return 0;
}
