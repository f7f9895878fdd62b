// Shared declarations of the makeart tool: one function per kind of generated picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

namespace makeart {

// The panel grey behind every one-bit picture, and the black of lit parts.
inline const QRgb kPanelGrey = qRgb(117, 116, 111);
inline const QRgb kLit = qRgb(0, 0, 0);

// Each command returns 0 on success and prints its own error otherwise.
int MakeBitmap(const QString& source, const QString& out1x, const QString& out2x);
int MakeGlyphs(const QString& outDir);
int MakePicture(const QString& svg, int width, int height, const QString& out1x, const QString& out2x);
int MakeDevice(const QString& svg, const QString& outline, const QString& outDir);
int MakeOutline(const QString& source, const QString& out);

// The outline's bands (right and bottom exclusive) read from the text list, or an empty list with *error set.
QVector<QRect> ReadOutlineBands(const QString& source, QString* error);

// Writes a one-bit picture as PNG at 1x and, doubled pixel for pixel, at 2x.
bool SaveOneBit(const QImage& image, const QString& out1x, const QString& out2x);

}  // namespace makeart
