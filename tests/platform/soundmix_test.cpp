// The mixer and its limiter on sample buffers: what the audio thread writes, without any device or clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mixer.h"

namespace chompo {
namespace {

using Samples = std::vector<std::int16_t>;

// A beeper's square wave at -3 dBFS, as the clips are made.
Samples Square(int frames, int period, std::int16_t peak) {
  Samples v(frames);
  for (int i = 0; i < frames; ++i) v[i] = (i / (period / 2)) % 2 ? static_cast<std::int16_t>(-peak) : peak;
  return v;
}
constexpr std::int16_t kLonePeak = 23197;
constexpr int kL = Limiter::kLookAhead;

// Mixes in buffers of the given size, as an output asks for them; a voice listed in starts begins to play at the
// start of that buffer, as a Play between two buffers makes it. Keeps the sum the limiter saw beside the output.
struct Mixed {
  Samples out;
  std::vector<std::int32_t> sum;
};
Mixed Mix(std::vector<Voice*> voices, int frames, int buffer, std::vector<int> starts = {}, float gain = 1) {
  Limiter limiter;
  Mixed r;
  r.out.assign(frames, 12345);  // stale data: every frame must be written
  for (int at = 0; at < frames; at += buffer) {
    for (std::size_t v = 0; v < starts.size(); ++v) {
      if (starts[v] == at) voices[v]->playing = true;
    }
    std::vector<std::int32_t> sum(std::min(buffer, frames - at), 0);
    for (Voice* v : voices) {
      for (std::size_t i = 0; v->playing && i < sum.size() && v->position + i < v->samples.size(); ++i) {
        sum[i] += v->samples[v->position + i];
      }
    }
    r.sum.insert(r.sum.end(), sum.begin(), sum.end());
    MixVoices(voices, limiter, gain, std::span(r.out).subspan(at, sum.size()));
  }
  return r;
}

TEST(SoundMix, ALoneClipComesOutSampleExactAndEndsIdleAtItsEnd) {
  Voice v;
  v.samples = Square(700, 14, kLonePeak);
  v.samples[3] = -32768;  // full scale either way passes: only sums that do not fit are limited
  v.samples[4] = 32767;
  v.playing = true;
  const Mixed r = Mix({&v}, 1024, 512);
  EXPECT_EQ(Samples(r.out.begin(), r.out.begin() + 700), v.samples);
  EXPECT_EQ(Samples(r.out.begin() + 700, r.out.end()), Samples(324, 0));
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(v.position, 700u);
}

TEST(SoundMix, StoppedVoicesGiveNothingAndKeepTheirPlace) {
  Voice a, b;
  a.samples = Samples(1000, 100);
  b.samples = Samples(1000, 7);
  a.playing = true;
  b.position = 300;  // stopped part-way
  Limiter limiter;
  Samples out(256);
  MixVoices(std::vector<Voice*>{&a, &b}, limiter, 1, out);
  EXPECT_EQ(out, Samples(256, 100));
  EXPECT_EQ(b.position, 300u);
  b.playing = true;
  MixVoices(std::vector<Voice*>{&a, &b}, limiter, 1, out);
  EXPECT_EQ(out, Samples(256, 107));
  EXPECT_EQ(a.position, 512u);
  EXPECT_EQ(b.position, 556u);
}

// The tanh bend this replaced mapped every sum above about 55,000 to the same sample: four clips flattened into
// runs of equal samples while the sum still moved. A gain reduction keeps the shape.
TEST(SoundMix, FourClipsAtOnceAreTurnedDownNotFlattened) {
  struct Case {
    const char* what;
    int buffer;
    std::vector<int> starts;
  };
  const Case cases[] = {
      {"together, SDL's buffers", 512, {0, 0, 0, 0}},
      {"together, a server's odd requests", 1103, {0, 0, 0, 0}},
      {"one after another", 512, {0, 512, 1024, 2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Four beeper tones at -3 dBFS, then the first alone again for a second.
    Voice v[4];
    const int periods[4] = {14, 17, 23, 29};
    for (int k = 0; k < 4; ++k) v[k].samples = Square(k == 0 ? 4 * 44100 : 22050, periods[k], kLonePeak);
    const Mixed r = Mix({&v[0], &v[1], &v[2], &v[3]}, 4 * 44100, c.buffer, c.starts);

    int flattened = 0, loudest = 0, steps = 0;
    for (std::size_t i = 1; i < r.out.size(); ++i) {
      flattened += r.out[i] == r.out[i - 1] && r.sum[i] != r.sum[i - 1];
      loudest = std::max(loudest, std::abs(int{r.out[i]}));
      // The gain between neighbours moves by at most one look-ahead's step, but just after a clip starts: the
      // look-ahead could not see it.
      const bool just_started = std::any_of(c.starts.begin(), c.starts.end(), [&](int s) {
        return static_cast<int>(i) >= s && static_cast<int>(i) < s + kL;
      });
      if (std::abs(r.sum[i]) > 20000 && std::abs(r.sum[i - 1]) > 20000 && !just_started) {
        const double g = static_cast<double>(r.out[i]) / r.sum[i];
        const double before = static_cast<double>(r.out[i - 1]) / r.sum[i - 1];
        steps += std::abs(g - before) > 1.0 / kL + 1e-4;
      }
    }
    EXPECT_EQ(flattened, 0);
    EXPECT_EQ(steps, 0);
    EXPECT_GT(loudest, 31000) << "turned down further than needed";
    // A second after the others ended the first clip is itself again, sample for sample.
    const std::size_t alone = 2 * 44100;
    EXPECT_TRUE(std::equal(r.out.begin() + alone, r.out.end(), v[0].samples.begin() + alone));
  }
}

// The look-ahead reaches into what the voices will give after the buffer: the gain is down by the loud frame
// even when that frame is the third of the next buffer.
TEST(SoundMix, TheGainIsDownBeforeALoudSumArrivesEvenInTheNextBuffer) {
  constexpr int kPeak = 515;
  Voice steady, burst;
  steady.samples = Samples(4410, 20000);
  burst.samples = Samples(4410, 0);
  std::fill(burst.samples.begin() + kPeak, burst.samples.begin() + kPeak + 200, std::int16_t{20000});
  steady.playing = burst.playing = true;
  const Mixed r = Mix({&steady, &burst}, 4410, 512);
  // Untouched until the look-ahead sees the sum that does not fit...
  for (int i = 0; i <= kPeak - kL; ++i) ASSERT_EQ(r.out[i], r.sum[i]) << i;
  // ...then a ramp down over the look-ahead, reaching the ceiling's gain at the loud frame: 40,000 → 32,766.
  for (int i = kPeak - kL + 1; i < kPeak; ++i) ASSERT_LT(r.out[i], r.out[i - 1]) << i;
  EXPECT_NEAR(r.out[kPeak], 32766, 1);
  for (int i = kPeak; i < kPeak + 200; ++i) ASSERT_LE(r.out[i], 32767) << i;
}

TEST(SoundMix, AZeroGainIsSilenceWhileTheClipsAdvance) {
  Voice a, b;
  a.samples = Square(2000, 14, kLonePeak);
  b.samples = Square(2000, 17, kLonePeak);
  a.playing = b.playing = true;
  const Mixed r = Mix({&a, &b}, 1024, 512, {}, 0.0f);
  EXPECT_EQ(r.out, Samples(1024, 0));
  EXPECT_EQ(a.position, 1024u);
  EXPECT_EQ(b.position, 1024u);
}

// The player's volume steps: the top one is the clips as they are, each step below it kVolumeStepDb quieter.
TEST(SoundMix, VolumeStepsAreEvenlySpacedAndTheTopOneIsExactlyOne) {
  EXPECT_EQ(VolumeGain(kVolumeSteps), 1.0f);
  for (int step = 1; step < kVolumeSteps; ++step) {
    EXPECT_NEAR(20 * std::log10(VolumeGain(step + 1) / VolumeGain(step)), kVolumeStepDb, 1e-4) << step;
  }
  EXPECT_EQ(VolumeGain(0), VolumeGain(1));
  EXPECT_EQ(VolumeGain(kVolumeSteps + 5), 1.0f);
}

// The volume comes before the limiter: a sum that would have to be limited at full volume but fits once turned
// down is only scaled, sample for sample, and a lone clip at any step is its samples times the gain.
TEST(SoundMix, TheVolumeScalesTheSumBeforeTheLimiterSeesIt) {
  for (int step : {1, 4, 6, kVolumeSteps}) {
    const float gain = VolumeGain(step);
    Voice a, b;
    a.samples = Square(1500, 14, kLonePeak);
    b.samples = Square(1500, 14, kLonePeak);  // in phase: the sum peaks at twice 23,197
    a.playing = true;
    b.playing = step != kVolumeSteps;  // at full volume a lone clip, which must pass untouched
    const Mixed r = Mix({&a, &b}, 1500, 512, {}, gain);
    for (std::size_t i = 0; i < r.out.size(); ++i) {
      ASSERT_EQ(r.out[i], std::lround(static_cast<double>(r.sum[i]) * gain)) << "step " << step << " frame " << i;
    }
  }
}

}  // namespace
}  // namespace chompo
