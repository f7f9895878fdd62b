// makesfx: reads a buzzer clip description and writes the clip as a WAV file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "synth.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: makesfx DESCRIPTION.txt OUT.WAV\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "makesfx: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  makesfx::Clip clip;
  std::string error;
  if (!makesfx::ParseClip(text.str(), &clip, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<int16_t> samples = makesfx::Render(clip);
  const double ms = samples.size() * 1000.0 / clip.rate;
  // The game's pauses are timed around these clips, so a clip that grew too long is a build error.
  if (clip.limitMs > 0 && ms > clip.limitMs) {
    std::fprintf(stderr, "%s: %.0f ms, longer than its limit of %.0f ms\n", argv[1], ms, clip.limitMs);
    return 1;
  }
  const std::vector<uint8_t> bytes = makesfx::WavBytes(samples, clip.rate);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "makesfx: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
