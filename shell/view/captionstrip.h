// Captions of the game's sounds for players who cannot hear them: a small strip just below the device (above
// it where the screen ends below) that names each cue as it plays and follows the device wherever it goes.
#pragma once

#include <QLabel>
#include <QTimer>

#include "facade.h"
#include "notices.h"

namespace chompo {

// The caption of a cue: "start tune", "step", "grab", "bonus", "life lost".
const char* CueName(Cue cue);

// Which cues get a caption: every one but a step that comes within kStepHold of the last step captioned, so
// the ghosts' step (every 710 ms) and the power's beat (every 250 ms) do not flood the strip.
class StepHold {
 public:
  static constexpr int kStepHold = 2000;  // ms

  explicit StepHold(const ElapsedClock& clock) : clock_(clock) {}
  // Whether cue, played now, is captioned.
  bool Captioned(Cue cue);

 private:
  const ElapsedClock& clock_;
  std::int64_t last_step_ = 0;
  bool step_shown_ = false;
};

// Where the strip goes for a device at that place, on a screen whose free area is area (none: invalid).
QPoint CaptionPlace(const QRect& device, const QSize& strip, const QRect& area);

class CaptionStrip final : public QLabel {
  Q_OBJECT

 public:
  // How long a caption stays once its cue has played.
  static constexpr int kShowMs = 1500;
  // Between the device's lowest edge and the strip.
  static constexpr int kGap = 4;

  // Below device, which it follows; nothing shows until it is switched on. The step hold runs on clock.
  explicit CaptionStrip(QWidget& device, const ElapsedClock& clock);

  // The game has played cue: captioned unless the step hold keeps it back. Off, it shows nothing and says
  // nothing, though the hold still counts.
  void Heard(Cue cue);
  void SetOn(bool on);
  bool On() const { return on_; }
  // A cue has played: its name is shown, while the device is on the screen, and read to assistive technology.
  void Caption(Cue cue);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  QWidget& device_;
  StepHold hold_;
  QTimer hide_timer_;
  bool on_ = false;
};

}  // namespace chompo
