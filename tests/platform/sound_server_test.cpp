// The sound backend through a real PulseAudio server of the test's own, what it played compared sample by sample
// with the clips.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "mixedsound.h"
#include "wavclip.h"

namespace chompo {
namespace {

using Samples = std::vector<std::int16_t>;

// Runs the event loop (the backend's watch lives on it) until done() or the deadline.
bool PollUntil(const std::function<bool()>& done, int deadline_ms) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > deadline_ms) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

void RunFor(int ms) {
  PollUntil([] { return false; }, ms);
}

Samples Clip(const char* name) {
  Samples s;
  std::string error;
  EXPECT_TRUE(DecodeWavFile((std::string(CHOMPO_SOUND_DIR) + "/" + name).c_str(), &s, &error)) << error;
  return s;
}

// A private PulseAudio: its own runtime folder and one sink "out" at 44.1 kHz. The sink writes what it plays to
// a pipe, read here: a null sink's monitor was tried and loses a few samples now and then on a loaded machine,
// while the pipe gets exactly what the server played, paced by the system clock.
class PulseRig {
 public:
  PulseRig() {
    pulseaudio_ = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    // The backend in this process must reach this server and no other.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    qputenv("HOME", QFile::encodeName(dir_.path()));
    qunsetenv("PULSE_SERVER");
    // The program's own choice: its stream to the server, SDL's drivers only where that fails.
    qunsetenv("SDL_AUDIODRIVER");
  }
  ~PulseRig() { Stop(); }

  bool Installed() const { return !pulseaudio_.isEmpty(); }

  // Starts the server and reads its sink; the recording starts empty.
  bool Start() {
    const QString pipe = dir_.filePath(QStringLiteral("out.pipe"));
    server_ = std::make_unique<QProcess>();
    // Not on this process's stderr, which a test reads.
    server_->setStandardErrorFile(dir_.filePath(QStringLiteral("server.log")), QIODevice::Append);
    server_->start(pulseaudio_, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                 "--log-level=error", "-L",
                                 "module-pipe-sink sink_name=out file=" + pipe +
                                     " format=s16le rate=44100 channels=2 use_system_clock_for_timing=yes",
                                 "-L", "module-native-protocol-unix"});
    if (!server_->waitForStarted(10000)) return false;
    const QString socket = dir_.filePath(QStringLiteral("pulse/native"));
    if (!PollUntil([&] { return QFileInfo::exists(socket) && QFileInfo::exists(pipe); }, 30000)) return false;
    reader_ = std::make_unique<QProcess>();
    reader_->start(QStringLiteral("cat"), {pipe});
    if (!reader_->waitForStarted(10000)) return false;
    recorded_.clear();
    pending_.clear();
    // The sink plays silence while nothing else: once that flows, the server is serving.
    return PollUntil([&] { return Recording().size() > 4410; }, 30000);
  }

  void Stop() {
    for (auto* p : {&server_, &reader_}) {
      if (*p && (*p)->state() != QProcess::NotRunning) {
        (*p)->kill();
        (*p)->waitForFinished(10000);
      }
      p->reset();
    }
    QFile::remove(dir_.filePath(QStringLiteral("pulse/native")));
  }

  // The left channel of everything recorded since Start (the sink copies the mono stream to both).
  const Samples& Recording() {
    if (reader_) {
      const QByteArray bytes = reader_->readAllStandardOutput();
      pending_.append(bytes);
      const qsizetype frames = pending_.size() / 4;
      for (qsizetype i = 0; i < frames; ++i) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(pending_.constData() + i * 4);
        recorded_.push_back(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
      }
      pending_.remove(0, frames * 4);
    }
    return recorded_;
  }

 private:
  QTemporaryDir dir_;
  QString pulseaudio_;
  std::unique_ptr<QProcess> server_, reader_;
  QByteArray pending_;
  Samples recorded_;
};

// Where the clip's first sound lies in the recording, matched exactly over a window; -1 if not there.
std::ptrdiff_t FindOnset(const Samples& recording, const Samples& clip, std::size_t from = 0) {
  const auto first = std::find_if(clip.begin(), clip.end(), [](std::int16_t v) { return v != 0; });
  const std::ptrdiff_t lead = first - clip.begin();
  constexpr std::ptrdiff_t kWindow = 64;
  if (clip.end() - first < kWindow) return -1;
  const auto hit = std::search(recording.begin() + static_cast<std::ptrdiff_t>(std::min(from, recording.size())),
                               recording.end(), first, first + kWindow);
  return hit == recording.end() ? -1 : (hit - recording.begin()) - lead;
}

// Every window of 64 samples of the clip, by content: finds any stretch of the clip in a recording.
class ClipIndex {
 public:
  explicit ClipIndex(const Samples& clip) : clip_(clip) {
    for (std::size_t i = 0; i + kWindow <= clip.size(); ++i) at_[Key(clip.data() + i)].push_back(i);
  }
  // The longest run of the recording that matches the clip exactly, as {clip offset, length}; found from `from`.
  std::pair<std::size_t, std::size_t> LongestMatch(const Samples& rec, std::size_t from) const {
    std::pair<std::size_t, std::size_t> best{0, 0};
    for (std::size_t r = from; r + kWindow <= rec.size(); ++r) {
      if (rec[r] == 0) continue;
      const auto it = at_.find(Key(rec.data() + r));
      if (it == at_.end()) continue;
      for (const std::size_t c : it->second) {
        std::size_t n = 0;
        while (r + n < rec.size() && c + n < clip_.size() && rec[r + n] == clip_[c + n]) ++n;
        if (n > best.second) best = {c, n};
      }
      r += best.second > kWindow ? best.second - 1 : 0;
    }
    return best;
  }

 private:
  static constexpr std::size_t kWindow = 64;
  static std::uint64_t Key(const std::int16_t* p) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < kWindow; ++i) h = (h ^ static_cast<std::uint16_t>(p[i])) * 1099511628211ull;
    return h;
  }
  const Samples& clip_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> at_;
};

// What this process writes to stderr meanwhile, kept from the terminal.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::fclose(file_);
  }
  std::vector<std::string> Lines() {
    std::fflush(stderr);
    std::rewind(file_);
    std::vector<std::string> lines;
    char line[4096];
    while (std::fgets(line, sizeof line, file_)) lines.emplace_back(line, std::strcspn(line, "\n"));
    std::fseek(file_, 0, SEEK_END);
    return lines;
  }

 private:
  std::FILE* file_;
  int saved_;
};

class SoundServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pulse_.Installed()) GTEST_SKIP() << "pulseaudio is not installed (tools/setup.sh installs it)";
    ASSERT_TRUE(pulse_.Start()) << "the private PulseAudio server did not come up";
  }
  void TearDown() override {
    backend_.Shutdown();
    pulse_.Stop();
  }
  SoundChannel* Channel(const char* clip) {
    SoundChannel* ch = backend_.CreateChannel(clip);
    ch->SetFileName((std::string(CHOMPO_SOUND_DIR) + "/" + clip).c_str());
    EXPECT_TRUE(ch->Open()) << ch->ErrorText();
    return ch;
  }

  PulseRig pulse_;
  MixedSound backend_;
};

// Follows the clip through the recording from its onset: every sample must come out unchanged and in order.
// Silence the server put in because the stream ran dry (a dropout) is skipped and counted, not hidden: the test
// prints it, and a sample that differs in any other way fails.
struct Comparison {
  bool complete = false;    // the whole clip has been recorded
  std::size_t altered = 0;  // samples that came out different
  int dropouts = 0;         // runs of inserted silence
  std::size_t inserted = 0;  // frames of silence inserted
};
Comparison Compare(const Samples& rec, std::size_t at, const Samples& clip) {
  Comparison c;
  std::size_t j = at;
  for (std::size_t i = 0; i < clip.size(); ++i, ++j) {
    if (j >= rec.size()) return c;
    if (rec[j] == clip[i]) continue;
    if (rec[j] != 0) {
      ++c.altered;
      continue;
    }
    ++c.dropouts;
    while (j < rec.size() && rec[j] == 0 && rec[j] != clip[i]) ++j, ++c.inserted;
    if (j >= rec.size()) return c;
    c.altered += rec[j] != clip[i];
  }
  c.complete = true;
  return c;
}

TEST_F(SoundServer, StartComesOutSampleExact) {
  const Samples start = Clip("START.WAV");
  SoundChannel* music = Channel("START.WAV");
  std::string error;
  ASSERT_TRUE(backend_.StartOutput(&error)) << error;
  ASSERT_FALSE(backend_.UsingDummyDriver());
  RunFor(300);
  ASSERT_TRUE(music->Play());
  Comparison c;
  ASSERT_TRUE(PollUntil(
      [&] {
        const std::ptrdiff_t at = FindOnset(pulse_.Recording(), start);
        if (at >= 0) c = Compare(pulse_.Recording(), static_cast<std::size_t>(at), start);
        return c.complete || c.altered > 0;
      },
      60000))
      << "START was not heard whole";
  EXPECT_EQ(c.altered, 0u) << "of " << start.size() << " samples";
  std::printf("[ measured ] START through the server: %d dropouts, %zu frames of silence inserted\n", c.dropouts,
              c.inserted);
}

// Four clips at once, the loudest the game can get: the server must play what the limiter made of their sum,
// sample for sample (the limiter's own test shows that is a gain reduction without flat tops).
TEST_F(SoundServer, FourClipsAtOnceComeOutAsTheMixerLimitsThem) {
  const char* names[] = {"BEEP.WAV", "POINT.WAV", "BONUS.WAV", "START.WAV"};
  std::vector<Voice> voices(4);
  std::vector<SoundChannel*> channels;
  std::size_t longest = 0;
  for (int k = 0; k < 4; ++k) {
    voices[k].samples = Clip(names[k]);
    longest = std::max(longest, voices[k].samples.size());
    channels.push_back(Channel(names[k]));
  }
  // What the mixer makes of the four started in the same buffer, worked out here on the same code.
  Samples expected(longest);
  {
    std::vector<Voice*> all;
    for (Voice& v : voices) {
      v.playing = true;
      all.push_back(&v);
    }
    Limiter limiter;
    MixVoices(all, limiter, 1, expected);
  }
  const int lone = *std::max_element(voices[0].samples.begin(), voices[0].samples.end());
  ASSERT_GT(*std::max_element(expected.begin(), expected.end()), lone) << "the clips must overlap";

  std::string error;
  ASSERT_TRUE(backend_.StartOutput(&error)) << error;
  ASSERT_TRUE(backend_.UsingServerStream());
  RunFor(300);
  // Four Plays in a row almost always land between the same two buffers; where a buffer falls between them the
  // sum is another one, and the round is played again.
  Comparison c;
  int rounds = 0;
  for (; rounds < 3 && !(c.complete && c.altered == 0); ++rounds) {
    const std::size_t from = pulse_.Recording().size();
    for (SoundChannel* ch : channels) ASSERT_TRUE(ch->Play());
    c = {};
    PollUntil(
        [&] {
          const std::ptrdiff_t at = FindOnset(pulse_.Recording(), expected, from);
          if (at >= 0) c = Compare(pulse_.Recording(), static_cast<std::size_t>(at), expected);
          return c.complete || c.altered > 0;
        },
        60000);
    // A round again starts from silence: every clip at its end, the limiter's release over.
    PollUntil([&] { return std::none_of(channels.begin(), channels.end(), [](SoundChannel* ch) {
                 return static_cast<MixedChannel*>(ch)->Playing();
               }); },
              60000);
    RunFor(1500);
  }
  EXPECT_TRUE(c.complete) << "the four clips were not heard together in " << rounds << " rounds";
  EXPECT_EQ(c.altered, 0u) << "of " << expected.size() << " samples";
  std::printf("[ measured ] four clips through the server in %d round(s): %d dropouts\n", rounds, c.dropouts);
}

TEST_F(SoundServer, SoundComesBackAfterTheServerIsKilledAndRestarted) {
  const Samples start = Clip("START.WAV");
  const Samples beep = Clip("BEEP.WAV");
  SoundChannel* music = Channel("START.WAV");
  SoundChannel* beep_ch = Channel("BEEP.WAV");
  std::string error;
  ASSERT_TRUE(backend_.StartOutput(&error)) << error;
  RunFor(300);

  // Killed mid-tune and back at once: the rest of the tune is heard without another Play.
  ASSERT_TRUE(music->Play());
  ASSERT_TRUE(PollUntil([&] { return FindOnset(pulse_.Recording(), start) >= 0; }, 60000));
  RunFor(300);
  pulse_.Stop();
  ASSERT_TRUE(pulse_.Start());
  const ClipIndex start_index(start);
  std::pair<std::size_t, std::size_t> match{0, 0};
  EXPECT_TRUE(PollUntil(
      [&] {
        match = start_index.LongestMatch(pulse_.Recording(), 0);
        return match.second >= 4410;
      },
      60000))
      << "the tune did not come back";
  EXPECT_GT(match.first, 0u) << "came back from its start, not where it was";

  // Outages of half a second, two and four seconds while the game beeps on, as its ghost steps do: each time the
  // sound is heard again soon after the server answers (the first sound of ours: the server itself plays only
  // silence, and the tune may still be sounding with the beeps), and stderr carries the program's two lines a
  // time and nothing else (no library's own complaints about the missing server or sound card).
  StderrCapture err;
  for (const int down_ms : {500, 2000, 4000}) {
    pulse_.Stop();
    QElapsedTimer down;
    down.start();
    while (down.elapsed() < down_ms) {
      ASSERT_TRUE(beep_ch->Play());
      RunFor(300);
    }
    QElapsedTimer started;
    started.start();
    ASSERT_TRUE(pulse_.Start());
    QElapsedTimer back;
    back.start();
    const std::size_t from = pulse_.Recording().size();
    const bool heard = PollUntil(
        [&] {
          beep_ch->Play();  // on a playing channel it plays on; at the end it starts again
          const Samples& rec = pulse_.Recording();
          return std::any_of(rec.begin() + static_cast<std::ptrdiff_t>(from), rec.end(),
                             [](std::int16_t v) { return v != 0; });
        },
        60000);
    EXPECT_TRUE(heard) << "silent for good after an outage of " << down_ms << " ms";
    // Wall clock on a shared machine: a smoke bound here, the figure itself is printed (and benchmarked).
    EXPECT_LT(back.elapsed(), 10000);
    std::printf("[ measured ] server down %d ms: sound back %lld ms after it answered (%lld ms after it started)\n",
                down_ms, static_cast<long long>(back.elapsed()), static_cast<long long>(started.elapsed()));
  }
  const std::vector<std::string> lines = err.Lines();
  int lost = 0, found = 0;
  for (const std::string& line : lines) {
    lost += line.rfind("chompo: no sound output (", 0) == 0;
    found += line == "chompo: sound output is back";
  }
  EXPECT_EQ(lost, 3);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
}

// With no server at all and no sound card, the program says so once and runs silently; every later attempt to
// find an output, whatever it probes, stays off stderr.
TEST(SoundWithoutServer, SaysSoOnceAndStaysQuiet) {
  if (!QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*")}, QDir::System).isEmpty()) {
    GTEST_SKIP() << "this machine has a sound card, which SDL would play on";
  }
  QTemporaryDir dir;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));  // no server's socket in it
  qputenv("HOME", QFile::encodeName(dir.path()));
  qunsetenv("PULSE_SERVER");
  qunsetenv("SDL_AUDIODRIVER");
  MixedSound backend;
  SoundChannel* beep = backend.CreateChannel("MPlayer_Beep");
  beep->SetFileName((std::string(CHOMPO_SOUND_DIR) + "/BEEP.WAV").c_str());
  ASSERT_TRUE(beep->Open());
  StderrCapture err;
  std::string error;
  ASSERT_TRUE(backend.StartOutput(&error)) << error;
  EXPECT_TRUE(backend.UsingDummyDriver());
  // Ten seconds of a game's beeps: retries at growing intervals, each probing every driver.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000) {
    ASSERT_TRUE(beep->Play());
    RunFor(300);
  }
  backend.Shutdown();
  const std::vector<std::string> lines = err.Lines();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("chompo: no sound output (", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace chompo
