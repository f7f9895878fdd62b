// Snapshots: the device as the player sees it, zoomed and cut to its outline, saved as a PNG picture.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

namespace chompo {

class DeviceWindow;

// Where snapshots go: the pictures folder, made if it is missing; the home folder when there is none or it
// cannot be made.
QString ChooseSnapshotFolder(const QString& pictures, const QString& home);

// The device window's paint at its zoom and the screen's pixel ratio, transparent outside the outline.
QImage DeviceImage(DeviceWindow& window);

// Saves the image in folder as "Chompo 2026-12-16 17-30-05.png", or "... (2).png" and on when that is taken:
// never over another file. Returns the file's path; empty on failure, with the reason, and then no file is left
// (a full disk leaves no part of a picture).
QString SaveSnapshot(const QImage& image, const QString& folder, const QDateTime& when, QString* reason);

// The snapshot key: the device saved in the user's pictures folder, and one line on stderr naming the file or
// saying why there is none. Returns the file's path, empty on failure.
QString TakeSnapshot(DeviceWindow& window);

}  // namespace chompo
