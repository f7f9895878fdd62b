// makeicon: the program's icon from the device drawing cut to its outline, on a square, as SVG and as PNGs.
// Usage: makeicon DEVICE.svg OUTLINE.svg OUT.svg SIZE=OUT.png...
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// The drawing is 368 x 576 window pixels; the square centres it.
constexpr int kWidth = 368;
constexpr int kHeight = 576;
constexpr int kLeft = -(kHeight - kWidth) / 2;

int Fail(const QString& text) {
  std::fprintf(stderr, "makeicon: %s\n", qPrintable(text));
  return 1;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The drawing's own content with the outline as its clip, in a square SVG. Desktops render the clip; the
// drawing's body runs a few pixels past the outline and would show without it.
bool WriteSvg(const QByteArray& device, const QByteArray& outline, const QString& out) {
  const QString device_text = QString::fromUtf8(device);
  const QRegularExpression root(QStringLiteral("<svg\\b[^>]*>"));
  const QRegularExpressionMatch device_root = root.match(device_text);
  const qsizetype device_end = device_text.lastIndexOf(QStringLiteral("</svg>"));
  const QRegularExpressionMatch path = QRegularExpression(QStringLiteral("\\bd=\"([^\"]+)\"")).match(
      QString::fromUtf8(outline));
  if (!device_root.hasMatch() || device_end < 0 || !path.hasMatch()) return false;
  const QString body = device_text.mid(device_root.capturedEnd(), device_end - device_root.capturedEnd());

  QFile file(out);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QString text =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
          "width=\"%1\" height=\"%1\" viewBox=\"%2 0 %1 %1\">\n"
          "<clipPath id=\"icon-outline\"><path d=\"%3\"/></clipPath>\n"
          "<g clip-path=\"url(#icon-outline)\">%4</g>\n</svg>\n")
          .arg(kHeight)
          .arg(kLeft)
          .arg(path.captured(1), body);
  return file.write(text.toUtf8()) > 0;
}

// Where the drawing lies in a square PNG of that size: as in the SVG, its height filling the square, centred.
QRectF PlaceInPng(int size) {
  const double scale = static_cast<double>(size) / kHeight;
  return QRectF(-kLeft * scale, 0, kWidth * scale, size);
}

// A drawing at four times the size, at its place: averaged down later, so that the many small shapes a pixel of a
// small icon covers blend, where antialiasing alone smooths only each shape's own edge and leaves noise.
constexpr int kOver = 4;
QImage RenderOver(QSvgRenderer& svg, int size) {
  QImage image(size * kOver, size * kOver, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF place = PlaceInPng(size);
  svg.setViewBox(QRectF(0, 0, kWidth, kHeight));
  svg.render(&painter, QRectF(place.topLeft() * kOver, place.size() * kOver));
  return image;
}

// Qt's renderer ignores clip paths, and a composition mode acts only where a shape paints: the outline is drawn
// on its own, then laid over the whole drawing to keep what lies inside it.
QImage RenderPng(QSvgRenderer& device, QSvgRenderer& outline, int size) {
  QImage image = RenderOver(device, size);
  const QImage mask = RenderOver(outline, size);
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, mask);
  painter.end();
  return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 4) return Fail(QStringLiteral("usage: makeicon DEVICE.svg OUTLINE.svg OUT.svg SIZE=OUT.png..."));

  const QByteArray device_svg = ReadAll(args[0]);
  const QByteArray outline_svg = ReadAll(args[1]);
  QSvgRenderer device(device_svg);
  QSvgRenderer outline(outline_svg);
  if (!device.isValid()) return Fail(QStringLiteral("cannot read the drawing ") + args[0]);
  if (!outline.isValid()) return Fail(QStringLiteral("cannot read the outline ") + args[1]);
  if (device.defaultSize() != QSize(kWidth, kHeight)) return Fail(QStringLiteral("the drawing is not 368 x 576"));
  if (!WriteSvg(device_svg, outline_svg, args[2])) return Fail(QStringLiteral("cannot write ") + args[2]);

  for (const QString& request : args.mid(3)) {
    const qsizetype equals = request.indexOf(u'=');
    bool ok = false;
    const int size = request.left(equals).toInt(&ok);
    if (equals < 0 || !ok || size <= 0) return Fail(QStringLiteral("bad size request ") + request);
    const QString out = request.mid(equals + 1);
    if (!RenderPng(device, outline, size).save(out, "PNG")) return Fail(QStringLiteral("cannot write ") + out);
  }
  return 0;
}
