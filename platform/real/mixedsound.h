// The program's sound: the channels' mix played on our own stream to the sound server, on SDL2's output, or
// unheard on SDL's dummy driver, whichever the output rules choose; closed while silent and brought back by
// itself when the sound server goes away and returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "channelmix.h"
#include "facade.h"
#include "outputrules.h"
#include "sdloutput.h"
#if CHOMPO_SERVER_STREAM
#include "serverstream.h"
#endif

class QTimer;

namespace chompo {

// The parts: the channels and their mix (ChannelMix), the outputs (ServerStream, SdlOutput on a real driver or
// the dummy one) and the rules (OutputRules). What is left here joins them: it opens what the rules choose,
// watches the open output on the event loop and runs the slow opening and closing as jobs.
class MixedSound final : public SoundBackend, private OutputDemand {
 public:
  static constexpr int kRate = kOutputRate;
  static constexpr int kChunkFrames = SdlOutput::kChunkFrames;
  static constexpr int kIdleCloseMs = OutputRules::kIdleCloseMs;
  // How often the open output is looked after: a lost stream, a retry of the real output, the idle close.
  static constexpr int kWatchMs = 200;

  MixedSound();
  ~MixedSound() override;
  MixedSound(const MixedSound&) = delete;
  MixedSound& operator=(const MixedSound&) = delete;

  // Opens an output at 44.1 kHz, 16-bit mono, as the rules choose; a Play does it whenever the output is closed.
  // With no usable output the dummy driver stands in, so the program runs silently, and the real output is
  // tried again now and then. False, with the reason in *error, when even the dummy driver fails (or SDL is
  // missing); Play then fails with the same reason.
  bool StartOutput(std::string* error) override;
  bool OutputOpen() const { return output_.load() != OutputKind::None; }
  bool UsingDummyDriver() const { return output_.load() == OutputKind::Dummy; }
  // Our own stream to the sound server is what sounds (not SDL).
  bool UsingServerStream() const { return output_.load() == OutputKind::Server; }
  // Closes every channel and the output. StartOutput may follow again.
  void Shutdown();
  // For tests: how long the output stays open with every channel silent.
  void SetIdleCloseDelay(int milliseconds) { rules_.SetIdleCloseDelay(milliseconds); }
#if CHOMPO_SERVER_STREAM
  // For the benchmarks: the server stream's buffer, from the next open on; its target latency now, and the
  // underruns since it opened.
  void SetServerBuffer(const ServerStream::Buffer& buffer) { server_.SetBuffer(buffer); }
  int ServerTargetMs() const { return server_.TargetMs(); }
  int ServerUnderruns() const { return server_.Underruns(); }
#endif

  // Channels are made and opened before or after the output starts.
  SoundChannel* CreateChannel(const char* name) override { return mix_.CreateChannel(name); }
  // Turns a channel's file name into the path Open reads; without one the name is read as it is.
  void SetPathResolver(std::function<std::string(const std::string&)> resolver) {
    mix_.SetPathResolver(std::move(resolver));
  }
  // nullptr for none. The observer must outlive its registration.
  void SetOutputObserver(SoundOutputObserver* observer) { mix_.SetObserver(observer); }
  // Silences the output while the clips play on: they advance and end as they would, only zeros are heard. The
  // player's mute: the game's cues and its timing stay as they are.
  void SetMuted(bool muted) { mix_.SetMuted(muted); }
  bool Muted() const { return mix_.Muted(); }
  // The player's volume, a step of VolumeGain; the top one, where it starts, leaves the clips as they are.
  void SetVolume(int step) { mix_.SetVolume(step); }
  float Volume() const { return mix_.Volume(); }

 private:
  void PlayedOrStopped() override;
  static void PullServer(void* self, std::int16_t* out, int frames);
  static void PullSdl(void* self, std::int16_t* out, int frames);

  // On whichever thread owns the device side (the caller's, or a job's while one runs).
  bool OpenOutput(bool try_real);
  bool OpenReal(OutputKind kind);
  void CloseOutput();
  bool Lost() const;
  void NoteFailure(const std::string& reason);

  // Opening and closing can take tens of milliseconds (a server that does not answer, the audio thread's next
  // wake-up): recovery and the idle close run as a job on a thread of their own, one at a time. While a job runs
  // the caller's thread leaves the device side alone.
  enum class Job { None, Close, Reopen, Retry };
  void Launch(Job job);
  void RetryServer();
  bool JobRunning();
  void WaitJob();
  void Watch();

  ChannelMix mix_{*this};
  OutputRules rules_;

  // The device side. Only the output named in output_ mixes; another one that runs meanwhile (while the
  // server stream takes over from the dummy driver) writes silence.
  std::atomic<OutputKind> output_{OutputKind::None};
#if CHOMPO_SERVER_STREAM
  ServerStream server_{&MixedSound::PullServer, this};
#endif
  SdlOutput sdl_{&MixedSound::PullSdl, this};
  bool standing_in_ = false;  // the dummy driver plays because the real output failed
  std::string failure_;

  // The caller's thread.
  bool failed_ = false;  // not even the dummy driver: later Plays fail at once
  std::unique_ptr<QTimer> watch_;
  std::thread job_thread_;
  Job job_ = Job::None;
  std::atomic<bool> job_done_{false};
};

}  // namespace chompo
