// A WAV file read into the output format: PCM and float by our own code, the compressed encodings by SDL's.
#include "wavclip.h"

#include "sdlapi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace chompo {

namespace {

// Clips are short jingles; anything much larger is not one of ours and would only eat memory.
constexpr long kMaxFileBytes = 64L << 20;
// The decoded length is bounded too: resampling a low rate multiplies the frames by up to 44.1, so a file within
// the byte limit could still decode to gigabytes and minutes of work. Five minutes is 26 MB of mono 16-bit.
constexpr std::size_t kMaxClipFrames = std::size_t{5} * 60 * kClipRate;

// The largest format chunk handed on: MS-ADPCM's, the largest of the encodings, takes 50 bytes.
constexpr std::size_t kMaxFormatBytes = 4096;
// What SDL may decode a compressed clip to: 64 MB is six minutes of 16-bit stereo at 44.1 kHz.
constexpr std::size_t kMaxDecodedBytes = std::size_t{64} << 20;

constexpr int kPcm = 1;
constexpr int kMsAdpcm = 2;
constexpr int kFloat = 3;
constexpr int kALaw = 6;
constexpr int kMuLaw = 7;
constexpr int kImaAdpcm = 0x11;
constexpr int kExtensible = 0xFFFE;

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Format {
  int tag = 0;
  int channels = 0;
  int rate = 0;
  int block = 0;
  int bits = 0;
};

// One sample of one channel as a value in -1 .. 1.
double SampleAt(const std::uint8_t* p, const Format& f) {
  if (f.tag == kFloat) {
    if (f.bits == 32) {
      const std::uint32_t u = Le32(p);
      float v;
      std::memcpy(&v, &u, sizeof v);
      return std::isfinite(v) ? std::clamp<double>(v, -1.0, 1.0) : 0.0;
    }
    const std::uint64_t u = Le32(p) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &u, sizeof v);
    // Clamped here so that neither the mix-down nor the interpolation can overflow to infinity or NaN.
    return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
  }
  switch (f.bits) {
    case 8:
      return (p[0] - 128) / 128.0;  // 8-bit WAV data is unsigned
    case 16:
      return static_cast<std::int16_t>(Le16(p)) / 32768.0;
    case 24: {
      const std::uint32_t u = (p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24);
      return static_cast<std::int32_t>(u) / 2147483648.0;
    }
    default:
      return static_cast<std::int32_t>(Le32(p)) / 2147483648.0;
  }
}

std::int16_t ToPcm16(double v) {
  if (std::isnan(v)) return 0;  // converting NaN to an integer is undefined
  // Scaled by 32768 so that 16-bit sources come through unchanged.
  return static_cast<std::int16_t>(std::clamp(std::round(v * 32768.0), -32768.0, 32767.0));
}

bool Fail(std::string* error, const char* what, const char* name) {
  if (error) *error = std::string(what) + name;
  return false;
}

// The frames of one format, already checked, into the output format.
bool Convert(const std::uint8_t* sound, std::size_t frames, const Format& f, const char* name,
             std::vector<std::int16_t>* samples, std::string* error) {
  const std::size_t out_frames =
      f.rate == kClipRate
          ? frames
          : std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(frames) * kClipRate / f.rate));
  if (out_frames > kMaxClipFrames) return Fail(error, "Too long for a sound clip: ", name);

  // Mixed down to one channel as each frame is read: no intermediate copy of a clip of several seconds.
  const int bytes_per_sample = f.bits / 8;
  auto mono = [&](std::size_t i) {
    const std::uint8_t* frame = sound + i * static_cast<std::size_t>(f.block);
    double sum = 0;
    for (int c = 0; c < f.channels; ++c) sum += SampleAt(frame + c * bytes_per_sample, f);
    return sum / f.channels;
  };

  samples->clear();
  try {
    samples->reserve(out_frames);
  } catch (const std::bad_alloc&) {
    return Fail(error, "Not enough memory for ", name);
  }
  if (f.rate == kClipRate) {
    for (std::size_t i = 0; i < frames; ++i) samples->push_back(ToPcm16(mono(i)));
  } else {
    // Other rates reach 44.1 kHz by linear interpolation: enough for a beeper's tones. Each source frame is mixed
    // down once however many output frames fall between it and the next (a file of thousands of channels at a
    // low rate would otherwise be read 88 times over).
    const double step = static_cast<double>(f.rate) / kClipRate;
    std::size_t k = 0;
    double here = mono(0);
    double next = frames > 1 ? mono(1) : here;
    for (std::size_t i = 0; i < out_frames; ++i) {
      const double pos = static_cast<double>(i) * step;
      const std::size_t want = std::min(static_cast<std::size_t>(pos), frames - 1);
      if (want != k) {
        here = want == k + 1 ? next : mono(want);
        k = want;
        next = k + 1 < frames ? mono(k + 1) : here;
      }
      const double frac = pos - static_cast<double>(k);
      samples->push_back(ToPcm16(here + (next - here) * frac));
    }
  }
  if (error) error->clear();
  return true;
}

// The compressed encodings SDL's WAV reader knows (the library the sound loads anyway): it decodes them to
// 16-bit PCM, which goes on as our own. Only a file in one of them loads SDL, so the usual clips cost nothing.
// SDL gets a clean copy holding only the format and the sound as we found them: it would otherwise allocate
// whatever a chunk's header claims (a 300-byte file can claim 4 GB), and a file cut short keeps its frames.
bool DecodeThroughSdl(const Format& f, const std::uint8_t* format, std::size_t format_bytes,
                      const std::uint8_t* sound, std::size_t sound_bytes, const char* name,
                      std::vector<std::int16_t>* samples, std::string* error) {
  // Bounded before anything is allocated: at most one sample a byte for the laws, two for ADPCM (four bits a
  // sample), each two bytes once decoded.
  if (format_bytes > kMaxFormatBytes) return Fail(error, "Damaged format chunk in ", name);
  const std::size_t per_byte = f.tag == kALaw || f.tag == kMuLaw ? 1 : 2;
  if (sound_bytes > kMaxDecodedBytes / 2 / per_byte) return Fail(error, "Too large for a sound clip: ", name);
  // The length by the same count; the blocks' own headers make it a little shorter, which the exact test after
  // decoding allows for.
  const double most_frames = static_cast<double>(sound_bytes * per_byte / static_cast<std::size_t>(f.channels));
  if (most_frames * kClipRate / f.rate > 1.05 * static_cast<double>(kMaxClipFrames))
    return Fail(error, "Too long for a sound clip: ", name);

  std::vector<std::uint8_t> clean;
  try {
    clean.reserve(12 + 8 + format_bytes + 1 + 8 + sound_bytes);
  } catch (const std::bad_alloc&) {
    return Fail(error, "Not enough memory for ", name);
  }
  auto put32 = [&](std::size_t v) {
    for (int i = 0; i < 4; ++i) clean.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put = [&](const void* bytes, std::size_t n) {
    clean.insert(clean.end(), static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + n);
  };
  put("RIFF", 4);
  put32(4 + 8 + format_bytes + (format_bytes & 1) + 8 + sound_bytes);
  put("WAVEfmt ", 8);
  put32(format_bytes);
  put(format, format_bytes);
  if (format_bytes & 1) clean.push_back(0);
  put("data", 4);
  put32(sound_bytes);
  put(sound, sound_bytes);

  std::string reason;
  const SdlApi* sdl = LoadSdlApi(&reason);
  if (!sdl) {
    if (error) *error = std::string("Unsupported WAVE encoding in ") + name + " (no SDL library: " + reason + ")";
    return false;
  }
  SDL_AudioSpec spec{};
  std::uint8_t* pcm = nullptr;
  std::uint32_t pcm_bytes = 0;
  // SDL reads from our bytes and frees only the reader; the decoded buffer is ours to free.
  if (!sdl->LoadWAV_RW(sdl->RWFromConstMem(clean.data(), static_cast<int>(clean.size())), 1, &spec, &pcm,
                       &pcm_bytes)) {
    if (error) *error = std::string("Damaged sound data in ") + name + " (" + sdl->GetError() + ")";
    return false;
  }
  std::unique_ptr<std::uint8_t, void (*)(std::uint8_t*)> owned(pcm, sdl->FreeWAV);
  if (spec.format != AUDIO_S16LSB || spec.channels < 1 || spec.freq < 1000 || spec.freq > 768000) {
    return Fail(error, "Unsupported WAVE encoding in ", name);
  }
  Format decoded;
  decoded.tag = kPcm;
  decoded.channels = spec.channels;
  decoded.rate = spec.freq;
  decoded.bits = 16;
  decoded.block = 2 * spec.channels;
  const std::size_t frames = pcm_bytes / static_cast<std::size_t>(decoded.block);
  if (frames == 0) return Fail(error, "No sound data in ", name);
  return Convert(pcm, frames, decoded, name, samples, error);
}

}  // namespace

bool DecodeWav(const std::uint8_t* data, std::size_t size, const char* name, std::vector<std::int16_t>* samples,
               std::string* error) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(error, "Not a WAVE file: ", name);

  Format f;
  bool have_format = false;
  const std::uint8_t* format = nullptr;
  std::size_t format_bytes = 0;
  const std::uint8_t* sound = nullptr;
  std::size_t sound_bytes = 0;
  std::size_t at = 12;
  while (at + 8 <= size && !sound) {
    const std::uint8_t* chunk = data + at;
    const std::size_t length = Le32(chunk + 4);
    const std::size_t present = std::min(length, size - at - 8);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (present < 16) return Fail(error, "Damaged format chunk in ", name);
      f.tag = static_cast<int>(Le16(chunk + 8));
      f.channels = static_cast<int>(Le16(chunk + 10));
      f.rate = static_cast<int>(Le32(chunk + 12) & 0x7fffffff);
      f.block = static_cast<int>(Le16(chunk + 20));
      f.bits = static_cast<int>(Le16(chunk + 22));
      if (f.tag == kExtensible) {
        if (present < 40) return Fail(error, "Damaged format chunk in ", name);
        f.tag = static_cast<int>(Le16(chunk + 32));  // the first two bytes of the sub-format's GUID
      }
      have_format = true;
      format = chunk + 8;
      format_bytes = present;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return Fail(error, "No format chunk before the sound data in ", name);
      sound = chunk + 8;
      sound_bytes = present;  // a file cut short keeps the frames it still has
    }
    at += 8 + length + (length & 1);
  }
  if (!have_format) return Fail(error, "No format chunk in ", name);

  const bool pcm = f.tag == kPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool floating = f.tag == kFloat && (f.bits == 32 || f.bits == 64);
  const bool compressed = f.tag == kMsAdpcm || f.tag == kALaw || f.tag == kMuLaw || f.tag == kImaAdpcm;
  if (!pcm && !floating && !compressed) return Fail(error, "Unsupported WAVE encoding in ", name);
  if (f.channels < 1 || f.rate < 1000 || f.rate > 768000 || (!compressed && f.block < f.channels * f.bits / 8))
    return Fail(error, "Damaged format chunk in ", name);
  if (!sound || sound_bytes == 0) return Fail(error, "No sound data in ", name);
  if (compressed) return DecodeThroughSdl(f, format, format_bytes, sound, sound_bytes, name, samples, error);
  const std::size_t frames = sound_bytes / static_cast<std::size_t>(f.block);
  if (frames == 0) return Fail(error, "No sound data in ", name);
  return Convert(sound, frames, f, name, samples, error);
}

bool DecodeWavFile(const char* path, std::vector<std::int16_t>* samples, std::string* error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) return Fail(error, "Couldn't open ", path);
  // One read of the whole file, sized beforehand.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return Fail(error, "Couldn't read ", path);
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return Fail(error, "Couldn't read ", path);
  if (size > kMaxFileBytes) return Fail(error, "Too large for a sound clip: ", path);
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return Fail(error, "Not enough memory for ", path);
  }
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return Fail(error, "Couldn't read ", path);
  }
  return DecodeWav(bytes.data(), bytes.size(), path, samples, error);
}

}  // namespace chompo
