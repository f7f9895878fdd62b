// Captions of the game's sounds for players who cannot hear them: a small strip just below the device (above
// it where the screen ends below) that names each cue as it plays and follows the device wherever it goes.
#pragma once

#include <QLabel>
#include <QTimer>

#include "captions.h"

namespace chompo {

// Where the strip goes for a device at that place, on a screen whose free area is area (none: invalid).
QPoint CaptionPlace(const QRect& device, const QSize& strip, const QRect& area);

class CaptionStrip final : public QLabel {
  Q_OBJECT

 public:
  // How long a caption stays once its cue has played.
  static constexpr int kShowMs = 1500;
  // Between the device's lowest edge and the strip.
  static constexpr int kGap = 4;

  // Below device, which it follows; nothing shows until it is switched on.
  explicit CaptionStrip(QWidget& device);
  ~CaptionStrip() override;

  // Takes the cues of sound; off, it shows nothing and says nothing.
  void Attach(CaptionedSound& sound);
  void SetOn(bool on);
  bool On() const { return on_; }
  // A cue has played: its name is shown, while the device is on the screen, and read to assistive technology.
  void Caption(Cue cue);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  QWidget& device_;
  CaptionedSound* sound_ = nullptr;
  QTimer hide_timer_;
  bool on_ = false;
};

}  // namespace chompo
