// A WAV file read into the one format the sound backend mixes: mono, 16-bit signed, 44.1 kHz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chompo {

constexpr int kClipRate = 44100;

// Reads and converts the whole file: PCM of 8, 16, 24 or 32 bits and 32- or 64-bit float, plain or extensible,
// any number of channels (mixed down) at any rate (resampled); mu-law, A-law, MS-ADPCM and IMA-ADPCM through the
// SDL library, which is loaded for them only. False, with a reason naming the path in *error, when the file
// cannot be read, is not a WAVE file, uses another encoding (or one of those without SDL), holds no sound or
// damaged sound, or would decode to more than five minutes or more memory than there is: nothing is allocated for
// a clip before its size is known.
bool DecodeWavFile(const char* path, std::vector<std::int16_t>* samples, std::string* error);

// The same on bytes already read; name is used only in the reasons.
bool DecodeWav(const std::uint8_t* data, std::size_t size, const char* name, std::vector<std::int16_t>* samples,
               std::string* error);

}  // namespace chompo
