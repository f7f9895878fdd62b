// A stream of our own to the PulseAudio server (or PipeWire's PulseAudio service), libpulse loaded at run time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "soundoutput.h"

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
class ServerStream final : public SoundOutput {
 public:
  struct Buffer {
    int target_ms;   // the server's target latency for the stream (tlength)
    int request_ms;  // how much the server asks for at a time (minreq)
    int longest_ms;  // the most the target grows to after underruns; equal to target_ms: never grows
    int grow_ms;     // added at an underrun
    int shrink_after_ms;  // this long without one, the target steps back toward target_ms by grow_ms
  };

  // The program's buffer, chosen by measurement beside a plain 512-frame SDL client on a loaded two-core machine
  // (bench/sound): a target of 30 ms had a tenth to a quarter of the client's gaps at a Play to sound of 13 ms
  // (p50) and 21-30 ms (p99), where 20 and 25 ms had half or more of its gaps; growing by 10 ms after an
  // underrun, up to 50 ms, and back after 10 s without one, halved the gaps under load again with the p99 still
  // near 31 ms.
  static constexpr Buffer kBuffer{30, 7, 50, 10, 10000};
  // How long Open waits for a sound server that does not answer.
  static constexpr int kTimeoutMs = 1000;

  ServerStream(PullFunction pull, void* user);
  ~ServerStream() override;
  ServerStream(const ServerStream&) = delete;
  ServerStream& operator=(const ServerStream&) = delete;

  // For the benchmarks: another buffer, from the next Open on.
  void SetBuffer(const Buffer& buffer) { next_buffer_ = buffer; }

  // Connects to the user's server (never starting one) and starts the stream. False, with the reason in *error,
  // when the library is missing or no server answers. The user's own PULSE_LATENCY_MSEC, read by libpulse
  // itself, overrides the buffer, and then it never changes.
  bool Open(std::string* error) override;
  // Ends the stream and the connection.
  void Close() override;
  // The server went away or dropped the stream.
  bool Lost() const override { return lost_.load(); }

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

  PullFunction pull_;
  void* user_;
  Buffer next_buffer_ = kBuffer;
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
  std::int64_t last_change_ms_ = 0;  // on the process's steady clock
  bool timed_out_ = false;
};

}  // namespace chompo
