// Fuzz target: the outline reader on any bytes. A success must describe a shape the window can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "outline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<chompo::OutlineBand> bands;
  std::string error;
  if (!chompo::ParseOutline(data, size, &bands, &error)) {
    if (error.empty()) std::abort();  // every refusal has a reason
    return 0;
  }
  if (bands.empty()) std::abort();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const chompo::OutlineBand& b = bands[i];
    if (b.left >= b.right || b.top >= b.bottom) std::abort();
    if (i > 0 && b.top != bands[i - 1].bottom) std::abort();
  }
  return 0;
}
