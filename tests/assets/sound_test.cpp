// The sound clips: WAV format, lengths that fit the game's pauses, a level near -3 dBFS without clipping,
// and quiet edges. Levels are measured with sox, as a listener's tool would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ClipPath(const std::string& name) {
  return std::string(CHOMPO_GENERATED_DIR) + "/sounds/" + name;
}

// Runs `sox FILE -n stat` and returns the value on the line that starts with label, or -1.
double SoxStat(const std::string& file, const std::string& label) {
  const std::string command = "sox '" + file + "' -n stat 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[256];
  double value = -1;
  while (fgets(line, sizeof line, pipe)) {
    const std::string s(line);
    if (s.rfind(label, 0) == 0) value = std::atof(s.substr(s.find(':') + 1).c_str());
  }
  pclose(pipe);
  return value;
}

bool HaveSox() {
  return std::system("sox --version >/dev/null 2>&1") == 0;
}

struct ClipCase {
  const char* name;
  double minMs,
      maxMs;  // the cue's budget: a beep well inside the 250 ms power beat, tunes inside their pauses
};

const ClipCase kClips[] = {
    {"BEEP.WAV", 30, 80},      {"POINT.WAV", 60, 200},    {"BONUS.WAV", 300, 1200},
    {"START.WAV", 1500, 3500}, {"ERRORE.WAV", 800, 2000},
};

TEST(Sounds, ClipsAre16BitMonoPcmAt44100) {
  for (const ClipCase& c : kClips) {
    std::ifstream in(ClipPath(c.name), std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(b.size(), 44u) << c.name;
    auto u16 = [&](size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | u16(at + 2) << 16); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << c.name;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << c.name;
    EXPECT_EQ(u16(20), 1u) << c.name << ": PCM";
    EXPECT_EQ(u16(22), 1u) << c.name << ": mono";
    EXPECT_EQ(u32(24), 44100u) << c.name;
    EXPECT_EQ(u16(34), 16u) << c.name << ": bits";
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << c.name;
    EXPECT_EQ(u32(40), b.size() - 44) << c.name << ": data size";
    EXPECT_EQ(u32(4), b.size() - 8) << c.name << ": RIFF size";
    // The first and last samples are faded: a clip that starts or stops at full swing clicks.
    const size_t last = b.size() - 2;
    EXPECT_LT(std::abs(int16_t(u16(44))), 500) << c.name << " starts with a click";
    EXPECT_LT(std::abs(int16_t(u16(last))), 500) << c.name << " ends with a click";
  }
}

TEST(Sounds, LengthsFitTheirCuesAndLevelsSitNearMinus3dB) {
  if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
  for (const ClipCase& c : kClips) {
    const std::string file = ClipPath(c.name);
    const double ms = SoxStat(file, "Length (seconds)") * 1000;
    EXPECT_GE(ms, c.minMs) << c.name;
    EXPECT_LE(ms, c.maxMs) << c.name;
    const double peak = std::max(SoxStat(file, "Maximum amplitude"), -SoxStat(file, "Minimum amplitude"));
    // -3 dBFS is 0.708 of full scale; -4 to -2 dBFS leaves room for rounding, and nothing near clipping.
    EXPECT_GT(peak, 0.63) << c.name;
    EXPECT_LT(peak, 0.80) << c.name;
    EXPECT_GT(SoxStat(file, "RMS     amplitude"), 0.15) << c.name << " is too quiet overall";
  }
}

}  // namespace
