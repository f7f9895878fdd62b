// Looks shared by the windows: pictures at the screen's density, black fixed-size client areas and Arial-like
// labels in pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

namespace chompo {

// A picture of the resources, at double size on a high-density screen; null if it cannot be read.
QPixmap LoadPicture(const QString& path);

// Fixed pixels, never scaled to the system's font size.
inline QFont PixelFont(int pixels, bool bold, bool underline = false, const char* family = "Arial") {
  QFont font(QString::fromLatin1(family));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

inline void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// A secondary window of fixed size on black; closing it never ends the program by itself.
inline void MakeBlackFixedWindow(QWidget* window, QSize size) {
  window->setFixedSize(size);
  window->setAttribute(Qt::WA_QuitOnClose, false);
  SetColour(window, QPalette::Window, Qt::black);
  window->setAutoFillBackground(true);
}

}  // namespace chompo
