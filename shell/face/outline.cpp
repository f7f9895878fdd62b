// The device outline: reads and checks the stored region data.
#include "outline.h"

#include <cstdint>
#include <utility>

namespace chompo {

namespace {

const int32_t kHeaderSize = 32;
const int32_t kRectangles = 1;  // the region type: a list of rectangles
const int32_t kRectSize = 16;
const int kMaxBandHeight = 31;

int32_t ReadInt32(const unsigned char* p) {
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool ParseOutline(const unsigned char* data, size_t size, std::vector<OutlineBand>* out, std::string* error) {
  if (data == nullptr || size < 4 + size_t(kHeaderSize))
    return Fail(error, "outline data too short for its header");
  // Every sum and product below is taken in 64 bits: the fields are untrusted 32-bit values, and a wrapped
  // product could match the real size and send the band loop past the end of the data.
  const int64_t count = ReadInt32(data);
  if (count < 0 || uint64_t(count) != size - 4)
    return Fail(error, "byte count " + std::to_string(count) + " does not match the " +
                           std::to_string(size - 4) + " bytes that follow it");
  const unsigned char* h = data + 4;
  const int64_t headerSize = ReadInt32(h), type = ReadInt32(h + 4), rects = ReadInt32(h + 8),
                bufferSize = ReadInt32(h + 12);
  if (headerSize != kHeaderSize)
    return Fail(error, "region header size is " + std::to_string(headerSize) + ", not 32");
  if (type != kRectangles)
    return Fail(error, "region type is " + std::to_string(type) + ", not 1 (rectangles)");
  if (rects <= 0) return Fail(error, "region holds no rectangles");
  if (bufferSize != rects * kRectSize || count != kHeaderSize + bufferSize)
    return Fail(error, "region buffer size " + std::to_string(bufferSize) + " does not fit " +
                           std::to_string(rects) + " rectangles in " + std::to_string(count - kHeaderSize) +
                           " bytes");
  const OutlineBand bound{ReadInt32(h + 16), ReadInt32(h + 20), ReadInt32(h + 24), ReadInt32(h + 28)};
  if (bound.left >= bound.right || bound.top >= bound.bottom)
    return Fail(error, "bounding rectangle is empty");

  // From here rects * kRectSize bytes are known to follow the header.
  std::vector<OutlineBand> bands;
  bands.reserve(size_t(rects));
  for (int64_t i = 0; i < rects; ++i) {
    const unsigned char* r = h + kHeaderSize + i * kRectSize;
    const OutlineBand b{ReadInt32(r), ReadInt32(r + 4), ReadInt32(r + 8), ReadInt32(r + 12)};
    const std::string which = "band " + std::to_string(i + 1) + " (top " + std::to_string(b.top) + ")";
    if (b.left >= b.right) return Fail(error, which + " has no width");
    const int64_t height = int64_t(b.bottom) - b.top;
    if (height < 1 || height > kMaxBandHeight)
      return Fail(error, which + " is " + std::to_string(height) + " rows high, not 1 to 31");
    if (b.left < bound.left || b.right > bound.right || b.top < bound.top || b.bottom > bound.bottom)
      return Fail(error, which + " lies outside the bounding rectangle");
    const int expectedTop = bands.empty() ? bound.top : bands.back().bottom;
    if (b.top != expectedTop)
      return Fail(error, which + " should start at row " + std::to_string(expectedTop) +
                             (b.top < expectedTop ? ": it overlaps the band above" : ": it leaves a gap"));
    bands.push_back(b);
  }
  if (bands.back().bottom != bound.bottom)
    return Fail(error, "the bands end above the bounding rectangle's bottom");
  *out = std::move(bands);
  return true;
}

}  // namespace chompo
