// The clips' mixer: voices summed, a gain, and a limiter that keeps the sum within 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace chompo {

// One clip and its playhead, as the mixer sees it.
struct Voice {
  std::vector<std::int16_t> samples;
  std::size_t position = 0;
  bool playing = false;
};

// Keeps a sum of clips within 16 bits by turning its gain down, never by bending single samples: what fits passes
// unchanged, so a lone clip comes out sample-exact. The gain starts to fall kLookAhead frames before a sample
// that would not fit and reaches the needed reduction exactly there (the mixer peeks that far into the voices,
// which costs no latency), then comes back with a time constant of kReleaseMs. A clip that no look-ahead could see
// coming (a Play between two buffers) turns the gain down in one step at the first frame that needs it.
class Limiter {
 public:
  static constexpr int kLookAhead = 128;  // 2.9 ms at 44.1 kHz
  static constexpr double kReleaseMs = 60;
  static constexpr int kRate = 44100;
  // The loudest the output gets while limiting: one below full scale leaves room for rounding.
  static constexpr double kCeiling = 32766;
  // The most frames one Process call takes.
  static constexpr std::size_t kMaxFrames = 256;

  Limiter();
  // Writes frames (at most kMaxFrames) samples of gain * sums to out. sums holds frames + kLookAhead - 1 values: the frames to write,
  // then what the voices will give after them as far as it is known (zeros beyond).
  void Process(const std::int32_t* sums, std::size_t frames, float gain, std::int16_t* out);
  // Back to no reduction.
  void Reset();

 private:
  double envelope_ = 1;  // the reduction being released
  double ring_[kLookAhead];  // the last kLookAhead envelope values, averaged into the gain
  double ring_sum_ = kLookAhead;
  int ring_at_ = 0;
  int unity_run_ = kLookAhead;  // frames since the envelope was last below 1
  double release_;
};

// Adds every playing voice, advances each by what it gave and leaves it idle at its end, applies the gain (1 for
// the clips as they are, 0 when muted) and limits the result into out. Allocates nothing and takes no lock: the
// caller holds whatever guards the voices.
void MixVoices(std::span<Voice* const> voices, Limiter& limiter, float gain, std::span<std::int16_t> out);

// The player's volume in steps, the loudest the clips as they are; mute is apart from it.
inline constexpr int kVolumeSteps = 8;
// The gain of a step from 1 to kVolumeSteps: kVolumeStepDb apart, so that each step sounds as large as the
// next, and exactly 1 at the top. Steps outside the range are taken as the nearest one.
inline constexpr double kVolumeStepDb = 4;
float VolumeGain(int step);

}  // namespace chompo
