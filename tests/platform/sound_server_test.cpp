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
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdlsound.h"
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
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
  }
  ~PulseRig() { Stop(); }

  bool Installed() const { return !pulseaudio_.isEmpty(); }

  // Starts the server and reads its sink; the recording starts empty.
  bool Start() {
    const QString pipe = dir_.filePath(QStringLiteral("out.pipe"));
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
  SdlSoundBackend backend_;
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

TEST_F(SoundServer, OverlappingClipsAreBentNotCutFlat) {
  const Samples point = Clip("POINT.WAV");
  const Samples beep = Clip("BEEP.WAV");
  SoundChannel* point_ch = Channel("POINT.WAV");
  SoundChannel* beep_ch = Channel("BEEP.WAV");
  std::string error;
  ASSERT_TRUE(backend_.StartOutput(&error)) << error;
  RunFor(300);
  ASSERT_TRUE(point_ch->Play());
  QThread::msleep(25);  // the beep lands a buffer or more into the point, wherever exactly
  ASSERT_TRUE(beep_ch->Play());
  std::ptrdiff_t at = -1;
  ASSERT_TRUE(PollUntil(
      [&] {
        at = FindOnset(pulse_.Recording(), point);
        return at >= 0 && pulse_.Recording().size() >= at + 2 * (point.size() + beep.size());
      },
      60000))
      << "POINT was not heard";
  // The two clips together, and room for a dropout or two; the exact sums are the mixer's test.
  const Samples rec(pulse_.Recording().begin() + at, pulse_.Recording().end());
  int loudest = 0, at_full_scale = 0;
  for (const std::int16_t v : rec) {
    loudest = std::max(loudest, std::abs(int{v}));
    at_full_scale += v >= 32767 || v <= -32768;
  }
  EXPECT_EQ(at_full_scale, 0);
  const int lone = std::max(*std::max_element(point.begin(), point.end()), *std::max_element(beep.begin(), beep.end()));
  EXPECT_GT(loudest, lone) << "the clips did not overlap";
  EXPECT_LT(loudest, kMixCeiling);
  std::printf("[ measured ] loudest sample %d, lone clips' peak %d\n", loudest, lone);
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

  // Killed, a Play while it is down (the output falls back to silence), then back: the next Plays are heard.
  pulse_.Stop();
  RunFor(500);
  ASSERT_TRUE(beep_ch->Play());
  RunFor(1500);
  ASSERT_TRUE(beep_ch->Play());
  RunFor(500);
  ASSERT_TRUE(pulse_.Start());
  QElapsedTimer back;
  back.start();
  const bool heard = PollUntil(
      [&] {
        beep_ch->Play();  // on a playing channel it plays on; at the end it starts again
        return FindOnset(pulse_.Recording(), beep) >= 0;
      },
      60000);
  EXPECT_TRUE(heard) << "silent for good after the server came back";
  std::printf("[ measured ] sound back %lld ms after the server\n", static_cast<long long>(back.elapsed()));
}

}  // namespace
}  // namespace chompo
