// The buzzer synthesiser: reading clip descriptions (pitches, options, mistakes) and the level it renders at.
#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using makesfx::Clip;
using makesfx::ParseClip;

// A sharp is part of a pitch name, not the start of a note: "C#7" must not cut the line short.
TEST(Synth, PitchNamesAndSharpsReadAsNotes) {
  struct PitchCase {
    const char* line;
    double hz;
  };
  const PitchCase cases[] = {
      {"note A4 50", 440.0},    {"note C8 50", 4186.01},  {"note C#7 50  # a sharp", 2217.46},
      {"note Bb6 50", 1864.66}, {"note 3200 50", 3200.0}, {"note E7 50 duty=0.3", 2637.02},
  };
  for (const PitchCase& c : cases) {
    Clip clip;
    std::string error;
    ASSERT_TRUE(ParseClip(c.line, &clip, &error)) << c.line << ": " << error;
    ASSERT_EQ(clip.notes.size(), 1u) << c.line;
    EXPECT_NEAR(clip.notes[0].hz, c.hz, 0.01) << c.line;
  }
}

TEST(Synth, MistakesAreReportedWithTheirLine) {
  const char* bad[] = {
      "note H7 50",
      "note C7",
      "note C7 -5",
      "note C7 50 duty=1.5",
      "note C7 50 to=X9",
      "note C7 50 loud=2",
      "peak 3\nnote C7 50",
      "rest",
      "tempo 120\nnote C7 50",
      "# only a note",
  };
  for (const char* text : bad) {
    Clip clip;
    std::string error;
    EXPECT_FALSE(ParseClip(text, &clip, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  Clip clip;
  std::string error;
  ASSERT_FALSE(ParseClip("peak -3\n\nnote C7 50\nnote Q7 50\n", &clip, &error));
  EXPECT_EQ(error.rfind("line 4:", 0), 0u) << error;
}

// Notes and gaps add up to the clip's length; the loudest sample sits at the set peak; edges fade to silence.
TEST(Synth, RenderedLengthPeakAndEdges) {
  Clip clip;
  std::string error;
  ASSERT_TRUE(
      ParseClip("peak -6\nfade 3\ngap 10\nnote C7 40\nrest 20\nnote G7 60 to=C8 decay=50\n", &clip, &error))
      << error;
  const auto samples = makesfx::Render(clip);
  EXPECT_EQ(samples.size(), size_t((40 + 10 + 20 + 10 + 60 + 10) * 44.1));  // each note, rest included, + gap
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_NEAR(peak, 32767 * std::pow(10.0, -6 / 20.0), 2);  // -6 dBFS
  EXPECT_LT(std::abs(int(samples.front())), 200);
  // The first note ends with a fade into its gap; sample 1763 is its last (40 ms at 44.1 kHz).
  EXPECT_LT(std::abs(int(samples[1763])), 200);
  EXPECT_LT(std::abs(int(samples.back())), 200);
}

}  // namespace
