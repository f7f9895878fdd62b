// The stored outline: its format, the band rules, the telling rows of the device's shape, and malformed data.
#include "outline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using chompo::OutlineBand;
using chompo::ParseOutline;
using Bytes = std::vector<unsigned char>;

// A file that cannot be opened comes back as an empty vector, not as an error, so a missing file
// shows up at the caller's size or parse assertion.
Bytes ReadGenerated(const std::string& name) {
  std::ifstream in(std::string(CHOMPO_GENERATED_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Puts the value together low byte first, whatever the host's byte order. Nothing checks that at +
// 3 lies inside b, so callers must know the size beforehand.
int32_t Int32At(const Bytes& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                 uint32_t(b[at + 3]) << 24);
}

// Going through uint32_t keeps the shifts well defined for negative values: INT32_MIN is appended
// as 00 00 00 80.
void PutInt32(Bytes* b, int32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * i)));
}

// Stored region data for these bands, with the header fields a well-formed file has.
Bytes Region(const std::vector<OutlineBand>& bands, OutlineBand bound) {
  Bytes b;
  // The leading count leaves out its own four bytes: three bands give 32 + 48 = 80 in a buffer of
  // 84.
  PutInt32(&b, 32 + 16 * int32_t(bands.size()));
  for (int32_t v : {32, 1, int32_t(bands.size()), 16 * int32_t(bands.size()), bound.left, bound.top,
                    bound.right, bound.bottom})
    PutInt32(&b, v);
  // Bands start at byte 36, after the count and the 32-byte header. They are written in the order
  // given and unchecked, so a test can store bad ones.
  for (const OutlineBand& r : bands)
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) PutInt32(&b, v);
  return b;
}

TEST(Outline, GeneratedFileHasTheStoredLayout) {
  const Bytes data = ReadGenerated("outline.bin");
  // 4 + 32 + 186 * 16 = 3012. This has to be an ASSERT, because the reads below do not check their
  // offsets.
  ASSERT_EQ(data.size(), 3012u);
  EXPECT_EQ(Int32At(data, 0), 3008);   // bytes after the count
  EXPECT_EQ(Int32At(data, 4), 32);     // header size
  EXPECT_EQ(Int32At(data, 8), 1);      // rectangles
  EXPECT_EQ(Int32At(data, 12), 186);   // rectangle count
  EXPECT_EQ(Int32At(data, 16), 2976);  // 186 * 16
  // The bounding rectangle: left, top, right, bottom. Right and bottom are exclusive, so the last
  // row is 571.
  EXPECT_EQ(Int32At(data, 20), 7);
  EXPECT_EQ(Int32At(data, 24), 5);
  EXPECT_EQ(Int32At(data, 28), 364);
  EXPECT_EQ(Int32At(data, 32), 572);
}

// The shape must match the body in the photograph: these rows are where the drawing was measured.
TEST(Outline, GeneratedBandsPassThroughEveryTellingRow) {
  const Bytes data = ReadGenerated("outline.bin");
  std::vector<OutlineBand> bands;
  std::string error;
  ASSERT_TRUE(ParseOutline(data.data(), data.size(), &bands, &error)) << error;
  ASSERT_EQ(bands.size(), 186u);
  // Each entry is left, top, right, bottom. The band from 169 to 200 is the widest and 31 rows
  // high; one of 32 rows is refused in the malformed cases below.
  const OutlineBand telling[] = {
      {172, 5, 195, 6},    {78, 40, 290, 41},   {38, 80, 330, 82},   {17, 120, 352, 121}, {7, 169, 364, 200},
      {16, 292, 357, 301}, {24, 397, 352, 401}, {30, 495, 346, 505}, {51, 571, 323, 572},
  };
  for (const OutlineBand& t : telling) {
    bool found = false;
    for (const OutlineBand& b : bands) {
      // A band that merely covers the row does not count: it must start there, so a band merged or
      // split at a telling row fails too.
      if (b.top != t.top) continue;
      found = true;
      EXPECT_EQ(b.bottom, t.bottom) << "band at " << t.top;
      EXPECT_EQ(b.left, t.left) << "band at " << t.top;
      EXPECT_EQ(b.right, t.right) << "band at " << t.top;
    }
    EXPECT_TRUE(found) << "no band starts at row " << t.top;
  }
  EXPECT_EQ(bands.front().top, 5);
  EXPECT_EQ(bands.back().bottom, 572);
}

// Below the head the sides close in without ever widening again; the head widens without narrowing.
TEST(Outline, GeneratedSidesNeverTurnBack) {
  const Bytes data = ReadGenerated("outline.bin");
  std::vector<OutlineBand> bands;
  std::string error;
  ASSERT_TRUE(ParseOutline(data.data(), data.size(), &bands, &error)) << error;
  for (size_t i = 1; i < bands.size(); ++i) {
    const OutlineBand &a = bands[i - 1], &b = bands[i];
    // Equal neighbours should have been stored as one band. As 32 rows are too many for a band, a
    // straight stretch that long would need two equal ones and fail here.
    EXPECT_FALSE(a.left == b.left && a.right == b.right)
        << "bands at " << a.top << " and " << b.top << " are one";
    // Row 169 starts the widest band, so the step into it still belongs to the head; the next band
    // is the first that must not widen.
    if (b.top <= 169) {
      EXPECT_LE(b.left, a.left) << "head narrows at " << b.top;
      EXPECT_GE(b.right, a.right) << "head narrows at " << b.top;
    } else {
      EXPECT_GE(b.left, a.left) << "side widens at " << b.top;
      EXPECT_LE(b.right, a.right) << "side widens at " << b.top;
    }
  }
}

TEST(Outline, MalformedDataIsRejectedWithAReason) {
  const OutlineBand bound{10, 0, 50, 40};
  const std::vector<OutlineBand> good = {{20, 0, 40, 10}, {10, 10, 50, 30}, {15, 30, 45, 40}};
  {
    // The unpatched region must parse first, or the rejections below could all come from a mistake
    // in Region.
    const Bytes ok = Region(good, bound);
    std::vector<OutlineBand> bands;
    std::string error;
    ASSERT_TRUE(ParseOutline(ok.data(), ok.size(), &bands, &error)) << error;
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[1].left, 10);
    EXPECT_EQ(bands[1].bottom, 30);
  }
  struct Case {
    const char* what;
    Bytes data;
    const char* reason;  // a word the error text must contain
  };
  // Overwrites one stored field and leaves the rest well formed. Offsets count from the start of
  // the file: 0 count, 4 header size, 8 type, 12 rectangle count, 16 buffer size, 28 right edge of
  // the bounding rectangle.
  auto patched = [&](size_t at, int32_t value) {
    Bytes b = Region(good, bound);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(uint32_t(value) >> (8 * i));
    return b;
  };
  // Count and sizes are worked out again from the bands, so only their geometry is at fault.
  auto withBands = [&](std::vector<OutlineBand> bands) { return Region(bands, bound); };
  // Rectangle count and buffer size whose 32-bit product or sum wraps: 0x10000003 * 16 wraps to 48, the
  // real buffer size, and 32 + 0x7ffffff0 wraps below zero.
  Bytes wrappedProduct = patched(12, 0x10000003);
  // Count and buffer size agree here, as 0x07ffffff * 16 is 0x7ffffff0 without wrapping; only a
  // comparison with the real data size exposes them.
  Bytes wrappedSum = patched(12, 0x07ffffff);
  for (int i = 0; i < 4; ++i) wrappedSum[16 + i] = static_cast<unsigned char>(0x7ffffff0u >> (8 * i));
  // In 32 bits kMax - kMin wraps to -1 and 10 - kMin to -2147483638, heights that a test for "too
  // high" alone would let through.
  const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  Bytes truncated = Region(good, bound);
  truncated.pop_back();
  // Some entries break two rules, and the reason fixes which is reported: zero rectangles also
  // contradict the buffer size of 48, and a band starting at kMin also lies outside the bounds.
  const Case cases[] = {
      {"empty", {}, "short"},
      {"header cut off", Bytes(20, 0), "short"},
      {"one byte missing", truncated, "count"},
      {"count field wrong", patched(0, 79), "count"},
      {"header size 40", patched(4, 40), "header size"},
      {"type 2", patched(8, 2), "type"},
      {"rectangle count too small", patched(12, 2), "buffer"},
      {"no rectangles", patched(12, 0), "no rectangles"},
      {"buffer size wrong", patched(16, 47), "buffer"},
      {"empty bounding rectangle", patched(28, 10), "bounding"},
      {"gap between bands", withBands({{20, 0, 40, 10}, {10, 11, 50, 30}, {15, 30, 45, 40}}), "gap"},
      {"bands overlap", withBands({{20, 0, 40, 10}, {10, 9, 50, 30}, {15, 30, 45, 40}}), "overlap"},
      {"band 32 rows high", withBands({{20, 0, 40, 2}, {10, 2, 50, 34}, {15, 34, 45, 40}}), "rows high"},
      {"band of no height", withBands({{20, 0, 40, 10}, {10, 10, 50, 10}, {15, 10, 45, 40}}), "rows high"},
      {"left not before right", withBands({{20, 0, 40, 10}, {30, 10, 30, 30}, {15, 30, 45, 40}}), "width"},
      {"band sticks out", withBands({{20, 0, 40, 10}, {5, 10, 50, 30}, {15, 30, 45, 40}}), "outside"},
      {"first band below the top", withBands({{20, 1, 40, 10}, {10, 10, 50, 30}, {15, 30, 45, 40}}), "gap"},
      {"rectangle count times 16 wraps to the buffer size", wrappedProduct, "buffer"},
      {"header plus buffer size wraps", wrappedSum, "buffer"},
      {"band height wraps", withBands({{20, 0, 40, 10}, {10, kMin, 50, kMax}, {15, 30, 45, 40}}), "rows high"},
      {"band from the lowest row", withBands({{20, kMin, 40, 10}, {10, 10, 50, 30}, {15, 30, 45, 40}}), "rows high"},
      {"bands end early", withBands({{20, 0, 40, 10}, {10, 10, 50, 30}, {15, 30, 45, 39}}), "end"},
  };
  for (const Case& c : cases) {
    // A leftover entry shows whether a failed parse cleared or extended the output; an empty
    // vector would hide the clearing.
    std::vector<OutlineBand> bands = {{1, 2, 3, 4}};
    std::string error;
    EXPECT_FALSE(ParseOutline(c.data.data(), c.data.size(), &bands, &error)) << c.what;
    // Without the reason, a case could pass because some other check refused it.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(bands.size(), 1u) << c.what << ": output touched on failure";
  }
}

}  // namespace
