// The outline: the hand-kept band list -> the stored region data (byte count, region header, rectangles).
#include <QFile>
#include <QTextStream>
#include <cstdint>
#include <cstdio>

#include "makeart.h"

namespace makeart {

namespace {

// Writes the least significant byte first whatever the host's byte order, so 48 becomes 30 00 00
// 00. Going through unsigned keeps the shifts well defined for negative coordinates.
void PutInt32(QByteArray* out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out->append(static_cast<char>((v >> shift) & 0xff));
}

}  // namespace

// Source lines give exclusive bottom and right edges, while QRect keeps inclusive corners: "0 2 5
// 10" becomes top 0, bottom 1, left 5, right 9. An empty result is the failure signal, so bands
// read before a bad line are dropped and *error tells why.
QVector<QRect> ReadOutlineBands(const QString& source, QString* error) {
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = "cannot read " + source;
    return {};
  }
  QVector<QRect> bands;
  QTextStream in(&file);
  int lineNumber = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    ++lineNumber;
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    int v[4];
    bool ok = f.size() == 4;
    // Stops at the first word that is not an integer, leaving the rest of v unset; ok must be
    // tested before v is read.
    for (int i = 0; ok && i < 4; ++i) v[i] = f[i].toInt(&ok);
    const QString where = QString("%1:%2: ").arg(source).arg(lineNumber);
    if (!ok) {
      *error = where + "expected four integers: top bottom left right";
      return {};
    }
    const int top = v[0], bottom = v[1], left = v[2], right = v[3];
    // The region format holds one span per band, stacked without gaps, each at most 31 rows high.
    if (bottom - top < 1 || bottom - top > 31 || right <= left) {
      *error = where + "a band is 1 to 31 rows high and at least one pixel wide";
      return {};
    }
    // This also forces top-to-bottom order; only the first band may start at any row.
    if (!bands.isEmpty() && top != bands.last().bottom() + 1) {
      *error = where + "band does not start where the previous one ends";
      return {};
    }
    bands.push_back(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
  }
  if (bands.isEmpty()) *error = source + ": no bands";
  return bands;
}

int MakeOutline(const QString& source, const QString& out) {
  QString error;
  const QVector<QRect> bands = ReadOutlineBands(source, &error);
  if (bands.isEmpty()) {
    std::fprintf(stderr, "makeart: %s\n", qPrintable(error));
    return 1;
  }
  // A null QRect united with a band gives just that band, so the origin is not pulled into the
  // bounds.
  QRect bound;
  for (const QRect& band : bands) bound |= band;

  const int32_t count = bands.size();
  QByteArray data;
  // The count excludes its own four bytes: 3 bands give 32 + 48 = 80, in a file of 84 bytes.
  PutInt32(&data, 32 + 16 * count);  // bytes that follow: header and rectangles
  PutInt32(&data, 32);               // header size
  PutInt32(&data, 1);                // rectangles
  PutInt32(&data, count);
  PutInt32(&data, 16 * count);
  // Adding 1 restores the exclusive edges of the source lines.
  for (int32_t v : {bound.left(), bound.top(), bound.right() + 1, bound.bottom() + 1}) PutInt32(&data, v);
  for (const QRect& band : bands)
    for (int32_t v : {band.left(), band.top(), band.right() + 1, band.bottom() + 1}) PutInt32(&data, v);

  QFile file(out);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
    std::fprintf(stderr, "makeart: cannot write %s\n", qPrintable(out));
    return 1;
  }
  return 0;
}

}  // namespace makeart
