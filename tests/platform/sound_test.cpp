// Sound channel rules on the recorded backend and on SDL (dummy driver), and what actually reaches the output.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mixedsound.h"
#include "recordingsound.h"
#include "virtualclock.h"

namespace chompo {
namespace {

// Two clips whose every frame says which clip and which frame it is: clip A holds 1000 + i, clip B 15000 + i,
// both below the level where the mixer starts to bend loud sums.
struct ClipInfo {
  const char* path;
  int base;
  int milliseconds;
};
constexpr ClipInfo kClipA{"SOUND/A.WAV", 1000, 300};
constexpr ClipInfo kClipB{"SOUND/B.WAV", 15000, 200};
constexpr const char* kMissing = "SOUND/MISSING.WAV";
constexpr int kRate = MixedSound::kRate;

int Frames(const ClipInfo& c) { return c.milliseconds * kRate / 1000; }

void Put16(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 0xff));
  b.append(static_cast<char>((v >> 8) & 0xff));
}
void Put32(QByteArray& b, int v) {
  Put16(b, v & 0xffff);
  Put16(b, (v >> 16) & 0xffff);
}

// A 44.1 kHz 16-bit stereo WAV with both sides equal: mixed down to mono, every sample comes through unchanged.
QByteArray MakeWav(const ClipInfo& c) {
  const int frames = Frames(c);
  QByteArray b("RIFF");
  Put32(b, 36 + frames * 4);
  b.append("WAVEfmt ");
  Put32(b, 16);
  Put16(b, 1);            // PCM
  Put16(b, 2);            // stereo
  Put32(b, kRate);
  Put32(b, kRate * 4);    // bytes per second
  Put16(b, 4);            // bytes per frame
  Put16(b, 16);
  b.append("data");
  Put32(b, frames * 4);
  for (int i = 0; i < frames; ++i) {
    Put16(b, c.base + i);
    Put16(b, c.base + i);
  }
  return b;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// What a listener would notice: which clip sounds, and where in it.
struct Heard {
  char clip = '-';
  double ms = 0;
  bool operator==(const Heard&) const = default;
};

class SoundRig {
 public:
  virtual ~SoundRig() = default;
  virtual SoundChannel& Channel() = 0;
  virtual void Wait(int milliseconds) = 0;
  virtual bool Playing() = 0;
  // The clip and position reached most recently.
  virtual Heard Last() = 0;
  double tolerance = 0;
};

class RecordingRig final : public SoundRig {
 public:
  RecordingRig() {
    sound_.AddClip(kClipA.path, kClipA.milliseconds);
    sound_.AddClip(kClipB.path, kClipB.milliseconds);
    channel_ = static_cast<RecordingChannel*>(sound_.CreateChannel("MPlayer_Test"));
  }
  SoundChannel& Channel() override { return *channel_; }
  void Wait(int milliseconds) override {
    clock_.Advance(milliseconds);
    // The modelled position exists while idle at the start too; a listener hears only what has played.
    if (channel_->IsOpen() && channel_->Position() > 0) {
      const char clip = std::string(channel_->OpenClip()) == kClipA.path ? 'A' : 'B';
      last_ = {clip, static_cast<double>(channel_->Position())};
    }
  }
  bool Playing() override { return channel_->Playing(); }
  Heard Last() override { return last_; }

 private:
  VirtualClock clock_;
  RecordingSound sound_{clock_};
  RecordingChannel* channel_ = nullptr;
  Heard last_;
};

// Decodes the mixed output on the audio thread: each frame names its clip and its place in the clip. It also
// steps the output: after the frames a Wait allows, the audio thread waits here for the next Wait, so that the
// clips stand still while the test acts, however late a loaded machine runs the test's own thread.
class OutputTrace final : public SoundOutputObserver {
 public:
  struct Run {
    char clip;
    int first, last;
    bool operator==(const Run&) const = default;
  };

  void Mixed(const std::int16_t* samples, int frames) override {
    Take(samples, frames);
    std::unique_lock lock(step_mutex_);
    // Mixed while the output should stand still: the first buffer of an output that Play has just opened. It
    // comes after the Play, so it belongs to the next wait, whether that wait began before it or not.
    if (mixed_ >= allowed_) unbidden_ += frames;
    mixed_ += frames;
    stepped_.notify_all();
    stepped_.wait(lock, [&] { return mixed_ < allowed_; });
  }
  // Lets this many more frames through and returns once they have been mixed (or after a generous deadline).
  void Step(std::int64_t frames) {
    std::unique_lock lock(step_mutex_);
    allowed_ = mixed_ - unbidden_ + frames;
    unbidden_ = 0;
    stepped_.notify_all();
    stepped_.wait_for(lock, std::chrono::seconds(20), [&] { return mixed_ >= allowed_; });
  }
  // Once attached to a running output held by Step(0): returns when its audio thread stands still after its
  // first buffer (or after a generous deadline). Until then the thread may be between buffers, and a Play made
  // meanwhile would reach a buffer that no wait has allowed.
  void AwaitStill() {
    std::unique_lock lock(step_mutex_);
    stepped_.wait_for(lock, std::chrono::seconds(20), [&] { return mixed_ > 0; });
    unbidden_ = 0;  // mixed before the test could act
  }
  // From now on the output runs free, as it does in the program.
  void RunFree() {
    std::lock_guard lock(step_mutex_);
    allowed_ = std::numeric_limits<std::int64_t>::max();
    stepped_.notify_all();
  }
  std::int64_t MixedFrames() {
    std::lock_guard lock(step_mutex_);
    return mixed_;
  }
  // The index, in all frames mixed, of the first sound at or after the given frame; -1 if none yet.
  std::int64_t FirstSoundFrom(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    for (const std::int64_t at : sound_starts_) {
      if (at >= frame) return at;
    }
    return -1;
  }
  Heard Last() {
    std::lock_guard lock(mutex_);
    if (runs_.empty()) return {};
    return {runs_.back().clip, (runs_.back().last + 1) * 1000.0 / kRate};
  }
  // Contiguous stretches of frames, silence left out: a pause and resume stays one run, a restart starts another.
  std::vector<Run> Runs() {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  int Garbled() {
    std::lock_guard lock(mutex_);
    return garbled_;
  }

 private:
  void Take(const std::int16_t* samples, int frames) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < frames; ++i) {
      const int v = samples[i];
      const bool was_silent = silent_;
      silent_ = v == 0;
      if (v == 0) continue;
      if (was_silent) sound_starts_.push_back(MixedFrames() + i);
      char clip = '?';
      int frame = -1;
      if (v >= kClipB.base && v < kClipB.base + Frames(kClipB)) clip = 'B', frame = v - kClipB.base;
      else if (v >= kClipA.base && v < kClipA.base + Frames(kClipA)) clip = 'A', frame = v - kClipA.base;
      if (clip == '?') {
        ++garbled_;  // two clips mixed together, or a converted sample
        continue;
      }
      if (!runs_.empty() && runs_.back().clip == clip && runs_.back().last + 1 == frame) runs_.back().last = frame;
      else runs_.push_back({clip, frame, frame});
    }
  }

  std::mutex mutex_;
  std::vector<Run> runs_;
  int garbled_ = 0;
  bool silent_ = true;
  std::vector<std::int64_t> sound_starts_;
  std::mutex step_mutex_;
  std::condition_variable stepped_;
  std::int64_t mixed_ = 0;
  std::int64_t unbidden_ = 0;
  std::int64_t allowed_ = std::numeric_limits<std::int64_t>::max();
};

class SdlRig final : public SoundRig {
 public:
  // Without start_output the libraries and the output wait for the first Play, as in the program before the
  // splash has painted.
  explicit SdlRig(bool start_output = true) {
    // Waits count mixed frames: a wait ends at the end of the buffer that reaches its count, and the output
    // stands still until the next one.
    tolerance = 2 * 1000.0 * MixedSound::kChunkFrames / kRate + 1;
    qputenv("SDL_AUDIODRIVER", "dummy");
    EXPECT_TRUE(dir_.isValid());
    WriteFile(dir_.filePath(kClipA.path), MakeWav(kClipA));
    WriteFile(dir_.filePath(kClipB.path), MakeWav(kClipB));
    // Paths are relative to the working directory, as the program's are.
    old_dir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    channel_ = static_cast<MixedChannel*>(backend_.CreateChannel("MPlayer_Test"));
    if (start_output) {
      std::string error;
      ok = backend_.StartOutput(&error);
      EXPECT_TRUE(ok) << error;
    } else {
      ok = true;
    }
    trace_.Step(0);  // the output stands still from its first buffer until the test waits
    backend_.SetOutputObserver(&trace_);
    if (backend_.OutputOpen()) trace_.AwaitStill();
  }
  ~SdlRig() override {
    trace_.RunFree();
    backend_.Shutdown();
    QDir::setCurrent(old_dir_);
  }
  SoundChannel& Channel() override { return *channel_; }
  // Until the output has mixed this much more, with the event loop running as in the program. Nothing mixes
  // while the output is closed: then it waits the same on the wall clock.
  void Wait(int milliseconds) override {
    QCoreApplication::processEvents();
    if (!backend_.OutputOpen()) {
      QThread::msleep(milliseconds);
      return;
    }
    const std::int64_t frames = std::int64_t{milliseconds} * kRate / 1000;
    if (!free_) {
      trace_.Step(frames);
      QCoreApplication::processEvents();
      return;
    }
    // An output that closes meanwhile (silent past the idle delay) mixes no more: the wait ends with it.
    const std::int64_t until = trace_.MixedFrames() + frames;
    QElapsedTimer waited;
    waited.start();
    while (trace_.MixedFrames() < until && backend_.OutputOpen() && waited.elapsed() < 20000) {
      QCoreApplication::processEvents();
      QThread::msleep(1);
    }
  }
  // The output runs on by itself, as in the program: for a test that needs the event loop to go on meanwhile.
  void RunFree() {
    free_ = true;
    trace_.RunFree();
  }
  bool Playing() override { return channel_->Playing(); }
  Heard Last() override { return trace_.Last(); }

  MixedSound& Backend() { return backend_; }
  OutputTrace& Trace() { return trace_; }
  QTemporaryDir& Dir() { return dir_; }
  bool ok = false;

 private:
  QTemporaryDir dir_;
  QString old_dir_;
  bool free_ = false;
  MixedSound backend_;
  MixedChannel* channel_ = nullptr;
  OutputTrace trace_;
};

enum class Kind { Recording, Sdl };
void PrintTo(Kind kind, std::ostream* os) { *os << (kind == Kind::Recording ? "Recording" : "Sdl"); }

class SoundSemantics : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Recording) rig_ = std::make_unique<RecordingRig>();
    else rig_ = std::make_unique<SdlRig>();
    ch_ = &rig_->Channel();
  }
  bool OpenClip(const ClipInfo& c) {
    ch_->SetFileName(c.path);
    return ch_->Open();
  }
  void ExpectAt(char clip, double ms) {
    const Heard h = rig_->Last();
    EXPECT_EQ(h.clip, clip);
    EXPECT_NEAR(h.ms, ms, rig_->tolerance) << "heard " << h.clip << "@" << h.ms;
  }

  std::unique_ptr<SoundRig> rig_;
  SoundChannel* ch_ = nullptr;
};

TEST_P(SoundSemantics, PlayAndStopOnAClosedChannelFail) {
  EXPECT_FALSE(ch_->IsOpen());
  EXPECT_FALSE(ch_->Play());
  EXPECT_FALSE(ch_->Stop());
  EXPECT_STRNE(ch_->ErrorText(), "");
  rig_->Wait(40);
  EXPECT_EQ(rig_->Last(), Heard{});
}

TEST_P(SoundSemantics, OpenLeavesTheClipIdleAtItsStart) {
  ASSERT_TRUE(OpenClip(kClipA)) << ch_->ErrorText();
  EXPECT_TRUE(ch_->IsOpen());
  EXPECT_STREQ(ch_->ErrorText(), "");
  EXPECT_TRUE(ch_->Stop());  // stopping an idle clip changes nothing
  rig_->Wait(60);
  EXPECT_FALSE(rig_->Playing());
  EXPECT_EQ(rig_->Last(), Heard{});
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(80);
  EXPECT_TRUE(rig_->Playing());
  ExpectAt('A', 80);
}

TEST_P(SoundSemantics, OpenOnAPlayingChannelClosesItFirst) {
  ASSERT_TRUE(OpenClip(kClipA));
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(80);
  ASSERT_TRUE(OpenClip(kClipB)) << ch_->ErrorText();
  EXPECT_FALSE(rig_->Playing());
  const Heard cut = rig_->Last();
  EXPECT_EQ(cut.clip, 'A');
  rig_->Wait(60);
  EXPECT_EQ(rig_->Last(), cut);  // nothing more of the old clip, nothing of the new one yet
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(60);
  ExpectAt('B', 60);  // the new clip from its start
}

TEST_P(SoundSemantics, AFailingOpenLeavesTheChannelClosedWithTheReason) {
  ASSERT_TRUE(OpenClip(kClipA));
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(40);
  ch_->SetFileName(kMissing);
  EXPECT_FALSE(ch_->Open());
  EXPECT_FALSE(ch_->IsOpen());
  EXPECT_STRNE(ch_->ErrorText(), "");
  EXPECT_FALSE(rig_->Playing());
  const Heard cut = rig_->Last();
  rig_->Wait(60);
  EXPECT_EQ(rig_->Last(), cut);
  EXPECT_FALSE(ch_->Play());
  EXPECT_FALSE(ch_->Stop());
}

TEST_P(SoundSemantics, PlayOnAPlayingChannelPlaysOn) {
  ASSERT_TRUE(OpenClip(kClipA));
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(100);
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(50);
  ExpectAt('A', 150);  // a restart would stand at 50
}

TEST_P(SoundSemantics, StopKeepsThePositionAndPlayResumesFromIt) {
  ASSERT_TRUE(OpenClip(kClipA));
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(100);
  ASSERT_TRUE(ch_->Stop());
  EXPECT_FALSE(rig_->Playing());
  const Heard stopped = rig_->Last();
  EXPECT_NEAR(stopped.ms, 100, rig_->tolerance);
  rig_->Wait(80);
  EXPECT_EQ(rig_->Last(), stopped);
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(50);
  ExpectAt('A', stopped.ms + 50);
}

TEST_P(SoundSemantics, PlayAtTheEndRewinds) {
  ASSERT_TRUE(OpenClip(kClipA));
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(kClipA.milliseconds + 100);
  EXPECT_FALSE(rig_->Playing());
  ExpectAt('A', kClipA.milliseconds);
  ASSERT_TRUE(ch_->Stop());  // idle at the end: still at the end
  ASSERT_TRUE(ch_->Play());
  rig_->Wait(60);
  EXPECT_TRUE(rig_->Playing());
  ExpectAt('A', 60);
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundSemantics, ::testing::Values(Kind::Recording, Kind::Sdl),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::Recording ? std::string("Recording") : std::string("Sdl");
                         });

// Sample by sample: the output holds the clip once, in order, however Play and Stop interleave.
TEST(SdlSound, PlayStopAndPlayAgainGiveOneUnbrokenClipThenARewind) {
  SdlRig rig;
  ASSERT_TRUE(rig.ok);
  SoundChannel& ch = rig.Channel();
  ch.SetFileName(kClipA.path);
  ASSERT_TRUE(ch.Open());
  ASSERT_TRUE(ch.Play());
  rig.Wait(60);
  ASSERT_TRUE(ch.Play());
  rig.Wait(60);
  ASSERT_TRUE(ch.Stop());
  ASSERT_TRUE(ch.Stop());
  rig.Wait(40);
  ASSERT_TRUE(ch.Play());
  rig.Wait(kClipA.milliseconds);
  const int last = Frames(kClipA) - 1;
  EXPECT_EQ(rig.Trace().Runs(), (std::vector<OutputTrace::Run>{{'A', 0, last}}));
  ASSERT_TRUE(ch.Play());
  rig.Wait(kClipA.milliseconds + 60);
  EXPECT_EQ(rig.Trace().Runs(), (std::vector<OutputTrace::Run>{{'A', 0, last}, {'A', 0, last}}));
  EXPECT_EQ(rig.Trace().Garbled(), 0);
}

// Muted, a clip plays on unheard: it ends when it would have, and unmuting lets it be heard from where it has got
// to. The mixed frames are the clock, so a slow machine cannot blur it.
TEST(SdlSound, AMutedClipPlaysOnUnheardAndIsHeardFromWhereItGotTo) {
  SdlRig rig;
  ASSERT_TRUE(rig.ok);
  SoundChannel& ch = rig.Channel();
  ch.SetFileName(kClipA.path);
  ASSERT_TRUE(ch.Open());
  rig.Backend().SetMuted(true);
  ASSERT_TRUE(ch.Play());
  rig.Wait(kClipA.milliseconds / 2);
  EXPECT_TRUE(rig.Trace().Runs().empty()) << "nothing heard while muted";
  EXPECT_TRUE(rig.Playing());
  rig.Backend().SetMuted(false);
  rig.Wait(kClipA.milliseconds);
  const int last = Frames(kClipA) - 1;
  const std::vector<OutputTrace::Run> runs = rig.Trace().Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].clip, 'A');
  // Heard from where the muted half took it (the output is stepped by whole buffers), on to the end.
  EXPECT_GE(runs[0].first, Frames(kClipA) / 2);
  EXPECT_LE(runs[0].first, Frames(kClipA) / 2 + MixedSound::kChunkFrames);
  EXPECT_EQ(runs[0].last, last);

  // Muted for a whole clip: it plays, it ends, and nothing more is heard.
  rig.Backend().SetMuted(true);
  ASSERT_TRUE(ch.Play());
  EXPECT_TRUE(rig.Playing());
  rig.Wait(kClipA.milliseconds + 30);
  EXPECT_FALSE(rig.Playing());
  EXPECT_EQ(rig.Trace().Runs().size(), 1u);
}

TEST(SdlSound, FailedOpensNameTheFileAndTheReason) {
  SdlRig rig;
  ASSERT_TRUE(rig.ok);
  struct Case {
    const char* path;
    QByteArray bytes;  // not written when null
    const char* text;
  };
  const Case cases[] = {
      {kMissing, QByteArray(), "Couldn't open SOUND/MISSING.WAV"},
      {"SOUND/EMPTY.WAV", QByteArray(""), "Not a WAVE file: SOUND/EMPTY.WAV"},
      {"SOUND/TEXT.WAV", QByteArray("this is not a wave clip at all"), "Not a WAVE file: SOUND/TEXT.WAV"},
      {"SOUND/SHORT.WAV", MakeWav(kClipA).left(40), "No sound data in SOUND/SHORT.WAV"},
  };
  for (const Case& c : cases) {
    if (!c.bytes.isNull()) WriteFile(rig.Dir().filePath(c.path), c.bytes);
    rig.Channel().SetFileName(c.path);
    EXPECT_FALSE(rig.Channel().Open()) << c.path;
    EXPECT_FALSE(rig.Channel().IsOpen());
    EXPECT_STREQ(rig.Channel().ErrorText(), c.text) << c.path;
  }
}

// The program opens its clips before the splash and starts the output after it: nothing may be lost between.
TEST(SdlSound, ClipsOpenedBeforeTheOutputStartsPlayWholeAtTheFirstPlay) {
  SdlRig rig(/*start_output=*/false);
  SoundChannel& ch = rig.Channel();
  ch.SetFileName(kMissing);
  EXPECT_FALSE(ch.Open());
  EXPECT_STREQ(ch.ErrorText(), "Couldn't open SOUND/MISSING.WAV");  // found without the audio libraries
  ch.SetFileName(kClipB.path);
  ASSERT_TRUE(ch.Open()) << ch.ErrorText();
  ASSERT_TRUE(ch.Stop());  // idle at the start: nothing to start for
  EXPECT_FALSE(rig.Backend().OutputOpen());
  ASSERT_TRUE(ch.Play()) << ch.ErrorText();
  EXPECT_TRUE(rig.Backend().OutputOpen());
  rig.Wait(kClipB.milliseconds + 60);
  EXPECT_EQ(rig.Trace().Runs(), (std::vector<OutputTrace::Run>{{'B', 0, Frames(kClipB) - 1}}));
  EXPECT_EQ(rig.Trace().Garbled(), 0);
}

// While silent the output closes to spare its thread's wake-ups; a stopped clip must still resume in place.
TEST(SdlSound, TheOutputClosesWhenSilentAndAStoppedClipResumesWhereItStood) {
  SdlRig rig;
  ASSERT_TRUE(rig.ok);
  rig.Backend().SetIdleCloseDelay(100);
  rig.RunFree();  // the close runs on the event loop and waits for the audio thread
  SoundChannel& ch = rig.Channel();
  ch.SetFileName(kClipA.path);
  ASSERT_TRUE(ch.Open());
  ASSERT_TRUE(ch.Play());
  rig.Wait(100);
  ASSERT_TRUE(ch.Stop());
  const Heard stopped = rig.Trace().Last();
  EXPECT_EQ(stopped.clip, 'A');
  EXPECT_LT(stopped.ms, kClipA.milliseconds);  // stopped part-way
  QElapsedTimer waited;
  waited.start();
  while (rig.Backend().OutputOpen() && waited.elapsed() < 20000) QCoreApplication::processEvents();
  EXPECT_FALSE(rig.Backend().OutputOpen());
  EXPECT_GE(waited.elapsed(), 90);  // not before the delay
  ASSERT_TRUE(ch.Play());
  EXPECT_TRUE(rig.Backend().OutputOpen());
  rig.Wait(kClipA.milliseconds);
  // One unbroken run: the close lost neither the place nor a frame.
  EXPECT_EQ(rig.Trace().Runs(), (std::vector<OutputTrace::Run>{{'A', 0, Frames(kClipA) - 1}}));
  // A sounding clip keeps the output open past the delay: it closes only after its end.
  ASSERT_TRUE(ch.Play());
  waited.restart();
  while (waited.elapsed() < 200) QCoreApplication::processEvents();
  EXPECT_TRUE(rig.Backend().OutputOpen());
  EXPECT_TRUE(rig.Playing());
}

TEST(SdlSound, WithoutAUsableDriverItFallsBackToSilence) {
  // As on a machine without a sound device: the program must still run.
  qputenv("SDL_AUDIODRIVER", "no-such-driver");
  MixedSound backend;
  std::string error;
  ASSERT_TRUE(backend.StartOutput(&error)) << error;
  EXPECT_TRUE(backend.UsingDummyDriver());
  backend.Shutdown();
  qputenv("SDL_AUDIODRIVER", "dummy");
}

TEST(SdlSound, PlayReachesTheMixerWithinTwoBuffers) {
  SdlRig rig;
  ASSERT_TRUE(rig.ok);
  SoundChannel& ch = rig.Channel();
  ch.SetFileName(kClipB.path);
  ASSERT_TRUE(ch.Open());
  rig.Wait(30);
  const std::int64_t before = rig.Trace().MixedFrames();
  QElapsedTimer call;
  call.start();
  ASSERT_TRUE(ch.Play());
  const qint64 play_us = call.nsecsElapsed() / 1000;
  EXPECT_LT(play_us, 200'000) << "Play must not wait for the clip";  // smoke: it takes microseconds
  rig.Wait(60);
  // The buffer being mixed during Play may miss it; the next one carries the sound from its first frame.
  const std::int64_t first = rig.Trace().FirstSoundFrom(before);
  ASSERT_GE(first, 0);
  EXPECT_LE(first - before, 2 * MixedSound::kChunkFrames);
  std::printf("[ measured ] Play call %lld us, sound %lld frames after it in the mix\n",
              static_cast<long long>(play_us), static_cast<long long>(first - before));
}

}  // namespace
}  // namespace chompo
