// The mixer and its limiter on sample buffers: what the audio thread writes, without any device or clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sdlsound.h"

namespace chompo {
namespace {

// A beeper's square wave at -3 dBFS, as the clips are made.
std::vector<std::int16_t> Square(int frames, int period, std::int16_t peak) {
  std::vector<std::int16_t> v(frames);
  for (int i = 0; i < frames; ++i) v[i] = (i / (period / 2)) % 2 ? static_cast<std::int16_t>(-peak) : peak;
  return v;
}
constexpr std::int16_t kLonePeak = 23197;

std::vector<std::int16_t> Mix(std::vector<Voice*> voices, int frames) {
  std::vector<std::int16_t> out(frames, 12345);  // stale data: every frame must be written
  MixVoices(voices, out);
  return out;
}

TEST(SoundMix, ALoneClipComesOutSampleExactAndEndsIdleAtItsEnd) {
  Voice v;
  v.samples = Square(700, 14, kLonePeak);
  v.samples[3] = -kMixKnee;  // anything up to the knee passes
  v.playing = true;
  const std::vector<std::int16_t> out = Mix({&v}, 1024);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 700), v.samples);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 700, out.end()), std::vector<std::int16_t>(324, 0));
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(v.position, 700u);
}

TEST(SoundMix, StoppedVoicesGiveNothingAndKeepTheirPlace) {
  Voice a, b;
  a.samples = std::vector<std::int16_t>(1000, 100);
  b.samples = std::vector<std::int16_t>(1000, 7);
  a.playing = true;
  b.position = 300;  // stopped part-way
  std::vector<std::int16_t> out = Mix({&a, &b}, 256);
  EXPECT_EQ(out, std::vector<std::int16_t>(256, 100));
  EXPECT_EQ(b.position, 300u);
  b.playing = true;
  out = Mix({&a, &b}, 256);
  EXPECT_EQ(out, std::vector<std::int16_t>(256, 107));
  EXPECT_EQ(a.position, 512u);
  EXPECT_EQ(b.position, 556u);
}

TEST(SoundMix, TheLimiterLeavesQuietSumsAloneAndBendsLoudOnesBelowFullScale) {
  // Unchanged up to the knee, which lies above a lone clip's peak.
  for (const int sum : {0, 1, -1, int{kLonePeak}, -int{kLonePeak}, kMixKnee, -kMixKnee}) EXPECT_EQ(SoftLimit(sum), sum);
  // Above it: no corner (a step of one stays a step of about one), rising, symmetric, always below the ceiling.
  EXPECT_EQ(SoftLimit(kMixKnee + 1), kMixKnee + 1);
  int previous = SoftLimit(kMixKnee);
  for (int sum = kMixKnee + 1; sum <= 4 * 32768; ++sum) {
    const int bent = SoftLimit(sum);
    ASSERT_GE(bent, previous) << sum;
    ASSERT_LT(bent, kMixCeiling) << sum;
    ASSERT_EQ(SoftLimit(-sum), -bent) << sum;
    previous = bent;
  }
  // Two lone clips at their peaks together still rise above either one.
  EXPECT_GT(SoftLimit(2 * kLonePeak), SoftLimit(2 * kLonePeak - 2000));
}

TEST(SoundMix, OverlappingClipsHaveNoFlatTopAtFullScale) {
  // Two square waves of different pitch at -3 dBFS: their sum reaches 46,394, which a hard clip cuts flat.
  Voice point, beep;
  point.samples = Square(4410, 17, kLonePeak);
  beep.samples = Square(4410, 14, kLonePeak);
  point.playing = beep.playing = true;
  const std::vector<std::int16_t> out = Mix({&point, &beep}, 4410);
  int loudest = 0, at_full_scale = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int sum = point.samples[i] + beep.samples[i];
    EXPECT_EQ(out[i], SoftLimit(sum)) << i;
    loudest = std::max(loudest, std::abs(int{out[i]}));
    at_full_scale += out[i] >= 32767 || out[i] <= -32768;
  }
  EXPECT_EQ(at_full_scale, 0);
  EXPECT_GT(loudest, kLonePeak);  // the overlap is louder than either clip, as it should sound
  EXPECT_LT(loudest, kMixCeiling);
}

}  // namespace
}  // namespace chompo
