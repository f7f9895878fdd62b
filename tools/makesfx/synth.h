// The buzzer synthesiser: a small text description of notes -> 16-bit mono samples -> WAV bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace makesfx {

struct Note {
  double hz = 0;    // 0 is a rest
  double toHz = 0;  // glide target; 0 holds the pitch
  double ms = 0;
  double duty = 0.5;   // share of each period the buzzer's plate is driven
  double decayMs = 0;  // 0 keeps the level; otherwise the level falls by e every decayMs
  double level = 1;    // relative loudness of this note
};

struct Clip {
  int rate = 44100;
  double peakDb = -3;  // level of the loudest sample, dBFS
  double fadeMs = 3;   // fade at both edges of every note, so nothing clicks
  double gapMs = 0;    // silence after every note, so repeated notes stay separate
  double limitMs = 0;  // the clip must not be longer (0: no limit)
  std::vector<Note> notes;
};

// Reads a description; false with *error ("line N: ...") when a line does not make sense.
bool ParseClip(const std::string& text, Clip* clip, std::string* error);

// The clip as samples, scaled so the loudest one sits at clip.peakDb.
std::vector<int16_t> Render(const Clip& clip);

// A RIFF/WAVE file: PCM, 16 bits, one channel.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int rate);

}  // namespace makesfx
