// Sums the voices block by block, with a look-ahead into each, and limits the sum by a smooth gain.
#include "mixer.h"

#include <algorithm>
#include <cmath>

namespace chompo {

namespace {

constexpr std::size_t kBlock = Limiter::kMaxFrames;
constexpr std::size_t kPeek = Limiter::kLookAhead - 1;

}  // namespace

Limiter::Limiter() : release_(1 - std::exp(-1000.0 / (kReleaseMs * kRate))) { Reset(); }

void Limiter::Reset() {
  envelope_ = 1;
  std::fill(std::begin(ring_), std::end(ring_), 1.0);
  ring_sum_ = kLookAhead;
  ring_at_ = 0;
  unity_run_ = kLookAhead;
}

void Limiter::Process(const std::int32_t* sums, std::size_t frames, float gain, std::int16_t* out) {
  const std::size_t seen = frames + kPeek;
  // For each frame the gain it must not exceed: 1 where the sample fits in 16 bits, the ceiling over the sample
  // elsewhere.
  double allowed[kMaxFrames + kPeek];
  bool all_fit = true;
  for (std::size_t j = 0; j < seen; ++j) {
    const double v = static_cast<double>(sums[j]) * gain;
    allowed[j] = v > 32767 || v < -32768 ? kCeiling / std::abs(v) : 1.0;
    all_fit = all_fit && allowed[j] == 1.0;
  }
  if (all_fit && unity_run_ == kLookAhead) {
    // Nothing to limit, nothing being released: the common case, and the one that must stay exact.
    for (std::size_t i = 0; i < frames; ++i) {
      out[i] = gain == 1.0f ? static_cast<std::int16_t>(sums[i])
                            : static_cast<std::int16_t>(std::lround(static_cast<double>(sums[i]) * gain));
    }
    return;
  }
  // The lowest allowed gain from each frame to the end of its look-ahead, by a sliding minimum.
  std::size_t queue[kMaxFrames + kPeek];
  std::size_t head = 0, tail = 0;
  auto push = [&](std::size_t j) {
    while (tail > head && allowed[queue[tail - 1]] >= allowed[j]) --tail;
    queue[tail++] = j;
  };
  for (std::size_t j = 0; j < kPeek; ++j) push(j);
  for (std::size_t i = 0; i < frames; ++i) {
    push(i + kPeek);
    while (queue[head] < i) ++head;
    const double lowest = allowed[queue[head]];
    // The envelope falls to it at once; averaged over kLookAhead frames, that step becomes a ramp that is down
    // in time for the frame that needs it.
    if (lowest < envelope_) envelope_ = lowest;
    else envelope_ += (lowest - envelope_) * release_;
    if (envelope_ > 1 - 1e-9) envelope_ = 1;
    ring_sum_ += envelope_ - ring_[ring_at_];
    ring_[ring_at_] = envelope_;
    ring_at_ = (ring_at_ + 1) % kLookAhead;
    unity_run_ = envelope_ == 1 ? std::min(unity_run_ + 1, kLookAhead) : 0;
    if (unity_run_ == kLookAhead) ring_sum_ = kLookAhead;  // exactly: no drift may touch an unlimited clip

    double g = ring_sum_ / kLookAhead;
    if (g > allowed[i] * (1 + 1e-12)) {
      // A loud start nobody could see coming: the past frames' share of the average comes down with it, so the
      // gain steps down here once and then moves smoothly, rather than holding the samples at the ceiling.
      ring_sum_ = 0;
      for (double& e : ring_) ring_sum_ += (e = std::min(e, lowest));
      g = std::min(ring_sum_ / kLookAhead, allowed[i]);
    }
    const double v = static_cast<double>(sums[i]) * gain * g;
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
  }
}

void MixVoices(std::span<Voice* const> voices, Limiter& limiter, float gain, std::span<std::int16_t> out) {
  for (std::size_t done = 0; done < out.size(); done += kBlock) {
    const std::size_t n = std::min(kBlock, out.size() - done);
    std::int32_t sum[kBlock + kPeek] = {};
    for (Voice* v : voices) {
      if (!v->playing) continue;
      const std::size_t left = v->samples.size() - v->position;
      const std::size_t take = std::min(n + kPeek, left);
      const std::int16_t* clip = v->samples.data() + v->position;
      for (std::size_t i = 0; i < take; ++i) sum[i] += clip[i];
      v->position += std::min(n, left);
      if (v->position >= v->samples.size()) v->playing = false;  // idle at the end
    }
    limiter.Process(sum, n, gain, out.data() + done);
  }
}

float VolumeGain(int step) {
  step = std::clamp(step, 1, kVolumeSteps);
  if (step == kVolumeSteps) return 1.0f;
  return static_cast<float>(std::pow(10.0, -kVolumeStepDb * (kVolumeSteps - step) / 20));
}

}  // namespace chompo
