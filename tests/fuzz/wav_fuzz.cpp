// Fuzz target: the WAV reader on bytes in memory. A success holds sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "wavclip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::int16_t> samples;
  std::string error;
  if (chompo::DecodeWav(data, size, "fuzz.wav", &samples, &error)) {
    if (samples.empty()) std::abort();
  } else if (error.empty()) {
    std::abort();  // every refusal has a reason
  }
  return 0;
}
