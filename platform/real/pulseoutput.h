// A stream of our own to the PulseAudio server (or PipeWire's PulseAudio service), libpulse loaded at run time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

// libpulse's own types, declared as it declares them.
struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct timeval;

namespace chompo {

struct PulseApi;

// SDL 2.26 asks the server for a buffer exactly one callback long (11.6 ms at 512 frames), which a busy desktop
// cannot keep filled. Here the buffer is set in milliseconds of the server's target latency, and it grows after
// an underrun and shrinks back slowly while the stream stays whole, as the server does for its own devices.
class PulseOutput {
 public:
  using Clock = std::chrono::steady_clock;
  // Writes frames of mono 16-bit sound at kRate; runs on the stream's own thread.
  using FillFunction = void (*)(void* user, std::int16_t* out, int frames);

  static constexpr int kRate = 44100;

  struct Buffer {
    int target_ms;   // the server's target latency for the stream (tlength)
    int request_ms;  // how much the server asks for at a time (minreq)
    int longest_ms;  // the most the target grows to after underruns; equal to target_ms: never grows
    int grow_ms;     // added at an underrun
    int shrink_after_ms;  // this long without one, the target steps back toward target_ms by grow_ms
  };

  PulseOutput(FillFunction fill, void* user);
  ~PulseOutput();
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Connects to the user's server (never starting one) and starts the stream; waits at most timeout_ms for the
  // server. False, with the reason in *error, when the library is missing or no server answers. The user's own
  // PULSE_LATENCY_MSEC, read by libpulse itself, overrides the buffer, and then it never changes.
  bool Open(const Buffer& buffer, int timeout_ms, std::string* error);
  // Ends the stream and the connection; Open may follow again.
  void Close();
  // The server went away or dropped the stream: nothing more will play until Close and Open.
  bool Lost() const { return lost_.load(); }

  // Times the server found the stream empty since Open, and the target latency now.
  int Underruns() const { return underruns_.load(); }
  int TargetMs() const { return target_ms_.load(); }

 private:
  static void ContextChanged(pa_context* context, void* self);
  static void StreamChanged(pa_stream* stream, void* self);
  static void Write(pa_stream* stream, std::size_t bytes, void* self);
  static void Underflow(pa_stream* stream, void* self);
  static void TimedOut(pa_mainloop_api* loop, pa_time_event* event, const timeval* when, void* self);
  void Retarget(int target_ms);  // under the mainloop's lock
  bool WaitReady(int timeout_ms, std::string* error);  // under the mainloop's lock

  FillFunction fill_;
  void* user_;
  const PulseApi* api_ = nullptr;
  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  Buffer buffer_{};
  bool adaptive_ = false;
  std::atomic<bool> lost_{false};
  std::atomic<int> underruns_{0};
  std::atomic<int> target_ms_{0};
  // The stream's thread only, or under the mainloop's lock.
  Clock::time_point last_change_{};
  bool timed_out_ = false;
};

}  // namespace chompo
