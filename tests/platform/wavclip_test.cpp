// Reading WAV clips into the output format: encodings, mix-down, resampling, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "wavclip.h"

namespace chompo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low n bytes of v, least significant first, the order RIFF stores its numbers in. A
// negative argument is widened to 64 bits with its sign, so its low bytes stay in two's
// complement: -7 in two bytes goes out as F9 FF.
void Put(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies the characters without the terminating zero, so a four-letter id fills exactly the four
// bytes a chunk id has.
void Put(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + std::strlen(tag)); }

Bytes Chunk(const char* id, const Bytes& body) {
  Bytes b;
  Put(b, id);
  // The size counts the body alone, neither the eight header bytes nor the pad byte below: a body
  // of 1, 2, 3 is written with size 3 and takes 12 bytes in all.
  Put(b, body.size(), 4);
  b.insert(b.end(), body.begin(), body.end());
  // RIFF chunks begin at even offsets. Without the pad byte, the chunk after an odd body would sit
  // one byte earlier than a reader rounding up the size looks for it.
  if (body.size() & 1) b.push_back(0);
  return b;
}

// Checks none of its arguments, so the tests can also ask for formats that make no sense, such as
// no channels, a rate of 0 or 12-bit samples.
Bytes Fmt(int tag, int channels, int rate, int bits, int sub_format = 0) {
  Bytes f;
  // Whole bytes only: 16-bit stereo gives 4, while 12-bit mono gives 1, the half byte being
  // dropped.
  const int block = channels * bits / 8;
  Put(f, tag, 2);
  Put(f, channels, 2);
  Put(f, rate, 4);
  Put(f, rate * block, 4);
  Put(f, block, 2);
  Put(f, bits, 2);
  // The extensible form adds 24 bytes to the plain 16: the extension's size, then the 22 bytes it
  // counts, which are the valid bits (2), the speaker mask (4) and the sub-format GUID (16). The
  // GUID's first two bytes carry the real encoding tag.
  if (tag == 0xFFFE) {
    Put(f, 22, 2);
    Put(f, bits, 2);
    Put(f, 0, 4);
    Put(f, sub_format, 2);
    // The rest of the sub-format GUID, fixed for every WAVE sub-format.
    f.insert(f.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  }
  return Chunk("fmt ", f);
}

// Keeps the chunks in the order given, which lets a test put the sound data before the format. The
// outer size covers "WAVE" and each chunk with its padding, so it comes out even.
Bytes Riff(std::initializer_list<Bytes> chunks) {
  Bytes body;
  Put(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body);
}

// Only the low bytes of each value are kept, so a sample may be given as a signed number or as its
// bit pattern: 0xFFFFFF in three bytes is the 24-bit sample -1.
Bytes Samples(std::initializer_list<std::int64_t> values, int bytes_each) {
  Bytes b;
  for (std::int64_t v : values) Put(b, static_cast<std::uint64_t>(v), bytes_each);
  return b;
}

Bytes Floats(std::initializer_list<double> values, bool wide) {
  Bytes b;
  for (double v : values) {
    if (wide) {
      std::uint64_t u;
      // The bits are copied, not converted: a cast would turn 0.5 into the integer 0 instead of
      // its IEEE pattern.
      std::memcpy(&u, &v, 8);
      Put(b, u, 8);
    } else {
      const float f = static_cast<float>(v);
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      Put(b, u, 4);
    }
  }
  return b;
}

TEST(WavClip, EveryEncodingComesOutAsMono16BitAt44100) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::int16_t> expected;
  };
  // Expected values follow from scaling to 16 bits. In 8-bit, 255 is (255 - 128) * 256 = 32512. In
  // 24-bit, 0x1234C0 has a low byte above one half and rounds up to 0x1235, and 0xFFFFFF, or -1,
  // rounds to 0. At 22,050 Hz each new sample is the midpoint of its neighbours, and the last one,
  // having no successor, is repeated.
  const Case cases[] = {
      {"16-bit mono passes unchanged",
       Riff({Fmt(1, 1, 44100, 16), Chunk("data", Samples({0, 1000, -32768, 32767}, 2))}),
       {0, 1000, -32768, 32767}},
      {"8-bit is unsigned around 128", Riff({Fmt(1, 1, 44100, 8), Chunk("data", Samples({128, 255, 0, 192}, 1))}),
       {0, 32512, -32768, 16384}},
      {"stereo is averaged", Riff({Fmt(1, 2, 44100, 16), Chunk("data", Samples({100, 300, -200, -400}, 2))}),
       {200, -300}},
      {"24-bit keeps the top 16 bits, rounded",
       Riff({Fmt(1, 1, 44100, 24), Chunk("data", Samples({0x123456, 0x1234C0, 0xFFFFFF}, 3))}),
       {0x1234, 0x1235, 0}},
      {"32-bit integer", Riff({Fmt(1, 1, 44100, 32), Chunk("data", Samples({0x7FFFFFFF, -0x40000000LL}, 4))}),
       {32767, -16384}},
      {"32-bit float, clipped, not-a-number silent",
       Riff({Fmt(3, 1, 44100, 32), Chunk("data", Floats({0.5, 2.0, nan}, false))}), {16384, 32767, 0}},
      {"64-bit float", Riff({Fmt(3, 1, 44100, 64), Chunk("data", Floats({-0.25}, true))}), {-8192}},
      {"extensible with a PCM sub-format",
       Riff({Fmt(0xFFFE, 1, 44100, 16, 1), Chunk("data", Samples({7, -7}, 2))}), {7, -7}},
      {"22,050 Hz is interpolated to twice the frames",
       Riff({Fmt(1, 1, 22050, 16), Chunk("data", Samples({0, 1000, 2000}, 2))}),
       {0, 500, 1000, 1500, 2000, 2000}},
      {"unknown chunks of odd length are skipped",
       Riff({Chunk("LIST", Bytes{1, 2, 3}), Fmt(1, 1, 44100, 16), Chunk("data", Samples({5}, 2))}), {5}},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> out;
    // Starts out non-empty so that the last check proves a successful decode clears the message,
    // rather than merely leaving it alone.
    std::string error = "unset";
    EXPECT_TRUE(DecodeWav(c.file.data(), c.file.size(), "X.WAV", &out, &error)) << c.what << ": " << error;
    EXPECT_EQ(out, c.expected) << c.what;
    EXPECT_EQ(error, "") << c.what;
  }
}

TEST(WavClip, AFileCutShortKeepsItsWholeFrames) {
  // Twelve bytes of sound become nine: two whole frames of four bytes and one stray byte. The size
  // fields still claim the full length, so the decoder has to go by the bytes it is given.
  Bytes file = Riff({Fmt(1, 2, 44100, 16), Chunk("data", Samples({10, 10, 20, 20, 30, 30}, 2))});
  file.resize(file.size() - 3);  // the last frame loses three of its four bytes
  std::vector<std::int16_t> out;
  // A null error pointer is passed on purpose: a caller may leave out the reason.
  ASSERT_TRUE(DecodeWav(file.data(), file.size(), "X.WAV", &out, nullptr));
  EXPECT_EQ(out, (std::vector<std::int16_t>{10, 20}));
}

TEST(WavClip, DamagedOrForeignFilesAreRefusedWithAReason) {
  struct Case {
    Bytes file;
    const char* error;
  };
  const Bytes data = Chunk("data", Samples({1, 2}, 2));
  // The cases also fix which complaint comes first. Tag 0x55 with 0 bits is reported as an
  // unsupported encoding, not as a damaged format, while PCM with no channels or no rate counts as
  // damaged. A lone byte of 16-bit sound is less than a frame and so the same as no sound at all.
  const Case cases[] = {
      {Bytes{}, "Not a WAVE file: X.WAV"},
      {Chunk("RIFX", Bytes{'W', 'A', 'V', 'E'}), "Not a WAVE file: X.WAV"},
      {Riff({Chunk("LIST", Bytes{})}), "No format chunk in X.WAV"},
      {Riff({data, Fmt(1, 1, 44100, 16)}), "No format chunk before the sound data in X.WAV"},
      {Riff({Chunk("fmt ", Bytes(10, 0)), data}), "Damaged format chunk in X.WAV"},
      {Riff({Fmt(0x55, 1, 44100, 0), data}), "Unsupported WAVE encoding in X.WAV"},  // MPEG layer 3
      {Riff({Fmt(1, 1, 44100, 12), data}), "Unsupported WAVE encoding in X.WAV"},
      {Riff({Fmt(1, 0, 44100, 16), data}), "Damaged format chunk in X.WAV"},
      {Riff({Fmt(1, 1, 0, 16), data}), "Damaged format chunk in X.WAV"},
      {Riff({Fmt(1, 1, 44100, 16)}), "No sound data in X.WAV"},
      {Riff({Fmt(1, 1, 44100, 16), Chunk("data", Bytes{1})}), "No sound data in X.WAV"},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> out;
    std::string error;
    EXPECT_FALSE(DecodeWav(c.file.data(), c.file.size(), "X.WAV", &out, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  std::vector<std::int16_t> out;
  EXPECT_FALSE(DecodeWavFile("NO/SUCH/FOLDER/X.WAV", &out, &error));
  EXPECT_EQ(error, "Couldn't open NO/SUCH/FOLDER/X.WAV");
}

// Clips in the encodings SDL's reader decodes for us, made by sox from 16-bit tones, against sox's own decoding
// of the same files read as plain PCM: two decoders written apart must agree sample for sample, through the
// mix-down and the resampling too.
TEST(WavClip, CompressedEncodingsDecodeAsSoxDecodesThem) {
  const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
  if (sox.isEmpty()) GTEST_SKIP() << "sox is not installed (tools/setup.sh installs it)";
  QTemporaryDir dir;
  // True only when sox ends by itself within a minute with exit code 0; a hang, a crash or an
  // error return stops the test at the ASSERT around the call.
  auto run = [&](const QStringList& args) {
    QProcess p;
    p.start(sox, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  };
  const QString mono = dir.filePath(QStringLiteral("mono.wav")), stereo = dir.filePath(QStringLiteral("stereo.wav"));
  ASSERT_TRUE(run({"-n", "-r", "44100", "-c", "1", "-b", "16", mono, "synth", "0.25", "sine", "440", "vol", "0.5"}));
  // The mono tone is already at 44,100 Hz in one channel, so it tests the decoding alone. This one
  // has two different tones at 8000 Hz and goes through the mix-down and the resampling as well:
  // 2000 frames become 2000 * 44100 / 8000 = 11025, the same length as the mono tone.
  ASSERT_TRUE(run({"-n", "-r", "8000", "-c", "2", "-b", "16", stereo, "synth", "0.25", "sine", "440", "sine", "660",
                   "vol", "0.5"}));
  for (const char* encoding : {"u-law", "a-law", "ima-adpcm", "ms-adpcm"}) {
    for (const QString& tone : {mono, stereo}) {
      SCOPED_TRACE(std::string(encoding) + " from " + QFileInfo(tone).fileName().toStdString());
      const QString encoded = tone + "." + encoding + ".wav", decoded = encoded + ".pcm.wav";
      ASSERT_TRUE(run({tone, "-e", encoding, encoded}));
      ASSERT_TRUE(run({encoded, "-e", "signed-integer", "-b", "16", decoded}));
      std::vector<std::int16_t> ours, theirs;
      std::string error;
      ASSERT_TRUE(DecodeWavFile(QFile::encodeName(encoded).constData(), &ours, &error)) << error;
      EXPECT_EQ(error, "");
      ASSERT_TRUE(DecodeWavFile(QFile::encodeName(decoded).constData(), &theirs, &error)) << error;
      EXPECT_GE(ours.size(), 11025u);  // a quarter of a second, and any padding of the last block
      // The other three encodings must match exactly; the tolerance below is for MS-ADPCM alone.
      if (std::string(encoding) != "ms-adpcm") {
        EXPECT_EQ(ours, theirs);
        continue;
      }
      // SDL truncates MS-ADPCM's prediction toward zero (as FFmpeg does), sox rounds it down, and the difference
      // carries on within each block: a few parts in a thousand here. A wrong block, channel or nibble order would
      // be thousands off.
      ASSERT_EQ(ours.size(), theirs.size());
      int most = 0;
      // The samples are promoted to int before the subtraction, so even -32768 against 32767 gives
      // its true distance.
      for (std::size_t i = 0; i < ours.size(); ++i) most = std::max(most, std::abs(ours[i] - theirs[i]));
      EXPECT_LE(most, 328) << "1 % of full scale";
    }
  }
}

TEST(WavClip, CompressedClipsTooLongOrDamagedAreRefusedBeforeDecoding) {
  // IMA-ADPCM's format chunk carries two more fields: its size and the samples in a block.
  auto ima = [](int channels, int rate, const Bytes& data, int block = 256) {
    // The block size is given per channel and multiplied below, so a stereo block is twice as long
    // and still holds 505 samples for each channel.
    Bytes f;
    Put(f, 0x11, 2);
    Put(f, channels, 2);
    Put(f, rate, 4);
    Put(f, rate * channels / 2, 4);
    Put(f, block * channels, 2);
    Put(f, 4, 2);
    Put(f, 2, 2);
    // At 256 bytes a channel, the four header bytes hold one sample and the other 252 hold two
    // each: 1 + 504 = 505. The number stays the same when a case passes a shorter block.
    Put(f, 505, 2);  // samples per block
    return Riff({Chunk("fmt ", f), Chunk("data", data)});
  };
  struct Case {
    const char* what;
    Bytes file;
    const char* error;
  };
  // Each case is meant to meet one limit only. The 17 MB of stereo at 768,000 Hz last about 22
  // seconds, well under the length limit, so it is the size that refuses them. Three bytes are
  // less than one block of 256, which leaves nothing to decode.
  const Case cases[] = {
      // Two samples a byte at 1000 Hz: 2.7 MB is 90 minutes, refused without decoding a byte.
      {"90 minutes of ADPCM", ima(1, 1000, Bytes(2'700'000, 0)), "Too long for a sound clip: X.WAV"},
      {"over 16 MB of ADPCM", ima(2, 768000, Bytes(17'000'000, 0)), "Too large for a sound clip: X.WAV"},
      {"blocks cut to nothing", ima(1, 44100, Bytes(3, 0)), "No sound data in X.WAV"},
      {"blocks shorter than their header", ima(1, 44100, Bytes(1000, 0), 2), nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> out;
    std::string error;
    EXPECT_FALSE(DecodeWav(c.file.data(), c.file.size(), "X.WAV", &out, &error)) << c.what;
    // A null error marks the case whose message goes on with a detail in brackets that the test
    // does not pin down; rfind from position 0 matches only at the very start of the message.
    if (c.error) EXPECT_EQ(error, c.error) << c.what;
    else EXPECT_EQ(error.rfind("Damaged sound data in X.WAV (", 0), 0u) << c.what << ": " << error;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

double ThreadCpuSeconds() {
  // Counts the calling thread's processor time, so waiting for other processes adds nothing. Only
  // the difference of two readings is of use, and work handed to another thread would not be seen.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// An unoptimised or sanitized build reads every sample several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
constexpr double kCpuLimitSeconds = 4.0;
#else
constexpr double kCpuLimitSeconds = 1.0;
#endif

// Files made to cost minutes or gigabytes: each is answered, on CPU time so that a loaded machine does not
// matter, within a second (in an optimised build).
TEST(WavClip, HostileFilesAreAnsweredQuicklyWithABoundedResult) {
  // Two of these added together overflow a double to infinity, so the mix-down has to limit the
  // samples before it sums them. The pairs then average to 1, 0 and -1, which with the midpoints
  // between them give the six expected samples.
  const double huge = std::numeric_limits<double>::max();
  // Five minutes at 44.1 kHz is the longest clip; 1000 Hz sources are stretched 44.1 times.
  const std::size_t longest_at_1000 = 5 * 60 * 1000;
  struct Case {
    const char* what;
    Bytes file;
    const char* error;                 // nullptr: decoded
    std::size_t frames = 0;            // when decoded
    std::vector<std::int16_t> first;  // when decoded: the first samples
  };
  // The pair around five minutes pins the limit to the frame: 300,000 frames at 1000 Hz are
  // accepted and become 300,000 * 441 / 10 = 13,230,000, and one frame more is refused. The 65,535
  // channels make 1000 frames weigh 65.5 MB yet last just one second, so size alone must not
  // refuse them.
  const Case cases[] = {
      {"64 MB of 8-bit at 1000 Hz", Riff({Fmt(1, 1, 1000, 8), Chunk("data", Bytes(64'000'000, 128))}),
       "Too long for a sound clip: X.WAV", 0, {}},
      {"one frame over five minutes", Riff({Fmt(1, 1, 1000, 8), Chunk("data", Bytes(longest_at_1000 + 1, 128))}),
       "Too long for a sound clip: X.WAV", 0, {}},
      {"exactly five minutes", Riff({Fmt(1, 1, 1000, 8), Chunk("data", Bytes(longest_at_1000, 192))}), nullptr,
       longest_at_1000 * 441 / 10, {16384, 16384}},
      {"65,535 channels at 1000 Hz, 1000 frames",
       Riff({Fmt(1, 65535, 1000, 8), Chunk("data", Bytes(65535 * 1000, 64))}), nullptr, 44100, {-16384, -16384}},
      {"65,535 channels, less than one frame", Riff({Fmt(1, 65535, 1000, 8), Chunk("data", Bytes(65534, 0))}),
       "No sound data in X.WAV", 0, {}},
      {"64-bit floats at the ends of the range, resampled",
       Riff({Fmt(3, 2, 22050, 64), Chunk("data", Floats({huge, huge, -huge, huge, -huge, -huge}, true))}), nullptr,
       6, {32767, 16384, 0, -16384, -32768, -32768}},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> out;
    std::string error = "unset";
    // Read after the files have been built, so that filling tens of megabytes does not count
    // against the decoder.
    const double started = ThreadCpuSeconds();
    const bool ok = DecodeWav(c.file.data(), c.file.size(), "X.WAV", &out, &error);
    EXPECT_LT(ThreadCpuSeconds() - started, kCpuLimitSeconds) << c.what;
    if (c.error) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(error, c.error) << c.what;
      EXPECT_TRUE(out.empty()) << c.what;
      continue;
    }
    ASSERT_TRUE(ok) << c.what << ": " << error;
    EXPECT_EQ(out.size(), c.frames) << c.what;
    // Stops the test if the result is shorter than the samples listed, since the range copied
    // below would otherwise run past its end.
    ASSERT_GE(out.size(), c.first.size()) << c.what;
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + static_cast<long>(c.first.size())), c.first)
        << c.what;
  }
}

}  // namespace
}  // namespace chompo
