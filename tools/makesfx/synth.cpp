// The buzzer synthesiser: band-limited pulse waves with short fades, the way a small piezo buzzer sounds.
#include "synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace makesfx {

namespace {

const double kPi = 3.14159265358979323846;

// "E7", "C#6", "Bb5" or a plain frequency in Hz; 0 when the text is neither.
double Pitch(const std::string& text) {
  char* end = nullptr;
  const double hz = std::strtod(text.c_str(), &end);
  // The whole text must be a number. "E7" has no leading digits, so it falls through to the note
  // names.
  if (end != text.c_str() && *end == '\0') return hz;
  // Semitones from the A of the same octave, because the formula below is anchored at A4 = 440 Hz.
  static const std::map<char, int> kSemitone = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                                {'G', -2}, {'A', 0},  {'B', 2}};
  if (text.size() < 2 || !kSemitone.count(text[0])) return 0;
  int semitone = kSemitone.at(text[0]);
  size_t i = 1;
  if (text[i] == '#')
    ++semitone, ++i;
  else if (text[i] == 'b')
    --semitone, ++i;
  // Exactly one octave digit must remain. For "C#" the length test fails first, so text[i] is not
  // read past the name.
  if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  const int octave = text[i] - '0';
  // E7 gives -5 + 12 * 3 = 31 semitones above A4, about 2637 Hz.
  return 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
}

// *value is overwritten even on failure, so callers must drop it when this returns false. Empty
// text fails.
bool Number(const std::string& text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

}  // namespace

// Notes are appended to *clip as lines are read, so after a false return it may already hold
// earlier notes and settings.
bool ParseClip(const std::string& text, Clip* clip, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  // Copied into each later note, so a duty or decay line affects only the notes below it. The
  // other settings belong to the whole clip, and the last one wins.
  Note defaults;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // A note starts at '#' at the start of a line or after a space ("C#6" is a pitch, not a note).
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
        line.resize(i);
        break;
      }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    double v = 0;
    const std::string& key = w[0];
    if (key == "note" || key == "rest") {
      Note note = defaults;
      size_t i = 1;
      if (key == "note") {
        if (w.size() < 3 || (note.hz = Pitch(w[1])) <= 0)
          return fail("note PITCH MS [duty=D] [to=PITCH] [decay=MS] [level=L]");
        i = 2;
      } else {
        note.hz = 0;
        if (w.size() != 2) return fail("rest MS");
      }
      // i points at the length word in both cases: 2 after a pitch, 1 for a rest.
      if (!Number(w[i], &note.ms) || note.ms <= 0) return fail("length in ms expected");
      for (++i; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        // Without '=' the name is the whole word and the value is empty, which Pitch and Number
        // both reject, so the word ends up as a bad option.
        const std::string name = w[i].substr(0, eq),
                          value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        if (name == "to") {
          if ((note.toHz = Pitch(value)) <= 0) return fail("to=PITCH");
        } else if (name == "duty" && Number(value, &note.duty) && note.duty > 0 && note.duty < 1) {
        } else if (name == "decay" && Number(value, &note.decayMs) && note.decayMs >= 0) {
        } else if (name == "level" && Number(value, &note.level) && note.level > 0 && note.level <= 1) {
        } else {
          return fail("unknown or bad option " + w[i]);
        }
      }
      clip->notes.push_back(note);
    } else if (w.size() == 2 && Number(w[1], &v)) {
      if (key == "peak" && v < 0)
        clip->peakDb = v;
      else if (key == "fade" && v >= 0)
        clip->fadeMs = v;
      else if (key == "gap" && v >= 0)
        clip->gapMs = v;
      else if (key == "limit" && v > 0)
        clip->limitMs = v;
      else if (key == "duty" && v > 0 && v < 1)
        defaults.duty = v;
      else if (key == "decay" && v >= 0)
        defaults.decayMs = v;
      else
        return fail("bad setting " + key);
    } else {
      return fail("unknown line");
    }
  }
  if (clip->notes.empty()) {
    *error = "no notes";
    return false;
  }
  return true;
}

std::vector<int16_t> Render(const Clip& clip) {
  std::vector<double> out;
  const double rate = clip.rate;
  // Harmonics stop well below half the sample rate, so the square edges do not fold back as hiss.
  const double ceiling = 0.4 * rate;
  for (const Note& note : clip.notes) {
    const int n = static_cast<int>(std::lround(note.ms * rate / 1000));
    // Capped at half the note so the two fades cannot overlap. With a fade of 0 neither edge test
    // below is true, so nothing divides by zero.
    const int fade = std::min(static_cast<int>(clip.fadeMs * rate / 1000), n / 2);
    // Phase is summed sample by sample, which keeps the wave continuous while a glide changes hz.
    double phase = 0;
    for (int i = 0; i < n; ++i) {
      double sample = 0;
      if (note.hz > 0) {
        const double t = double(i) / n;
        const double hz = note.toHz > 0 ? note.hz + (note.toHz - note.hz) * t : note.hz;
        // Pulse wave of the note's duty, summed harmonic by harmonic; a gentle roll-off above 8 kHz
        // stands for the buzzer's plate, which does not follow the sharpest edges.
        for (int k = 1; k * hz < ceiling; ++k) {
          // Halves a harmonic at 8 kHz. At 44100 samples per second the ceiling is 17640 Hz, so a
          // 1000 Hz note sums 17 harmonics and a pitch at or above the ceiling is silent.
          const double rolloff = 1.0 / (1.0 + std::pow(k * hz / 8000.0, 2));
          // There is no constant term, so the wave has no DC offset. At duty 0.5 the sine factor
          // cancels the even harmonics, leaving a square wave.
          sample += (2.0 / (k * kPi)) * std::sin(kPi * k * note.duty) *
                    std::cos(k * (phase - kPi * note.duty)) * rolloff;
        }
        phase += 2 * kPi * hz / rate;
        // k is whole, so dropping a full turn leaves every harmonic unchanged.
        if (phase > 2 * kPi) phase -= 2 * kPi;
        double gain = note.level;
        if (note.decayMs > 0) gain *= std::exp(-(i * 1000.0 / rate) / note.decayMs);
        // Raised-cosine fades at both edges.
        if (i < fade) gain *= 0.5 - 0.5 * std::cos(kPi * i / fade);
        // Counting from n - 1 makes the last sample exactly zero, matching the first.
        if (i >= n - fade) gain *= 0.5 - 0.5 * std::cos(kPi * (n - 1 - i) / fade);
        sample *= gain;
      }
      // A rest pushes plain zeros, n of them, so it takes up time like a note.
      out.push_back(sample);
    }
    // The gap also follows rests and the last note, so it counts towards the clip's length.
    out.insert(out.end(), static_cast<size_t>(clip.gapMs * rate / 1000), 0.0);
  }
  double peak = 0;
  for (double s : out) peak = std::max(peak, std::abs(s));
  // A peak of -3 puts the loudest sample near 23197. Since scaling follows the loudest sample,
  // level matters only between notes: a lone note at 0.5 comes out as loud as at 1. An all-silent
  // clip gets scale 0 instead of a division by zero.
  const double scale = peak > 0 ? 32767.0 * std::pow(10.0, clip.peakDb / 20) / peak : 0;
  std::vector<int16_t> samples;
  samples.reserve(out.size());
  for (double s : out) samples.push_back(static_cast<int16_t>(std::lround(s * scale)));
  return samples;
}

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int rate) {
  std::vector<uint8_t> b;
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&b](const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
  // header make 36.
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  // Bytes per second, at two bytes per mono sample: 88200 for a rate of 44100.
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(dataBytes, 4);
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  return b;
}

}  // namespace makesfx
