// Our own PulseAudio stream: libpulse's threaded mainloop, its write requests answered by the mixer.
#include "serverstream.h"

#include <pulse/pulseaudio.h>

#include <sys/time.h>
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "runtimelibrary.h"
#include "steadyclock.h"

namespace chompo {

// The entry points used here; libpulse is loaded when the output first opens, as SDL is (and SDL loads it too).
struct PulseApi {
  // Each pointer takes its type from the declaration in libpulse's header, so a call through the
  // table is checked like a direct one. A new entry point needs both a field here and a line in
  // Load.
  decltype(&pa_threaded_mainloop_new) mainloop_new;
  decltype(&pa_threaded_mainloop_free) mainloop_free;
  decltype(&pa_threaded_mainloop_start) mainloop_start;
  decltype(&pa_threaded_mainloop_stop) mainloop_stop;
  decltype(&pa_threaded_mainloop_lock) mainloop_lock;
  decltype(&pa_threaded_mainloop_unlock) mainloop_unlock;
  decltype(&pa_threaded_mainloop_wait) mainloop_wait;
  decltype(&pa_threaded_mainloop_signal) mainloop_signal;
  decltype(&pa_threaded_mainloop_get_api) mainloop_get_api;
  decltype(&pa_context_new) context_new;
  decltype(&pa_context_unref) context_unref;
  decltype(&pa_context_set_state_callback) context_set_state_callback;
  decltype(&pa_context_connect) context_connect;
  decltype(&pa_context_disconnect) context_disconnect;
  decltype(&pa_context_get_state) context_get_state;
  decltype(&pa_context_errno) context_errno;
  decltype(&pa_stream_new) stream_new;
  decltype(&pa_stream_unref) stream_unref;
  decltype(&pa_stream_set_state_callback) stream_set_state_callback;
  decltype(&pa_stream_set_write_callback) stream_set_write_callback;
  decltype(&pa_stream_set_underflow_callback) stream_set_underflow_callback;
  decltype(&pa_stream_connect_playback) stream_connect_playback;
  decltype(&pa_stream_disconnect) stream_disconnect;
  decltype(&pa_stream_get_state) stream_get_state;
  decltype(&pa_stream_begin_write) stream_begin_write;
  decltype(&pa_stream_write) stream_write;
  decltype(&pa_stream_set_buffer_attr) stream_set_buffer_attr;
  decltype(&pa_operation_unref) operation_unref;
  decltype(&pa_strerror) strerror;
};

namespace {

// The && chain stops at the first symbol that does not resolve and returns false with the reason,
// so true means that every pointer in the table is set. The library object is static because the
// pointers are used long after this returns.
bool Load(PulseApi* api, std::string* reason) {
  static RuntimeLibrary pulse("PulseAudio");
  if (!pulse.Load({{"pulse", 0}}, reason)) return false;
  return pulse.Resolve("pa_threaded_mainloop_new", &api->mainloop_new, reason) &&
         pulse.Resolve("pa_threaded_mainloop_free", &api->mainloop_free, reason) &&
         pulse.Resolve("pa_threaded_mainloop_start", &api->mainloop_start, reason) &&
         pulse.Resolve("pa_threaded_mainloop_stop", &api->mainloop_stop, reason) &&
         pulse.Resolve("pa_threaded_mainloop_lock", &api->mainloop_lock, reason) &&
         pulse.Resolve("pa_threaded_mainloop_unlock", &api->mainloop_unlock, reason) &&
         pulse.Resolve("pa_threaded_mainloop_wait", &api->mainloop_wait, reason) &&
         pulse.Resolve("pa_threaded_mainloop_signal", &api->mainloop_signal, reason) &&
         pulse.Resolve("pa_threaded_mainloop_get_api", &api->mainloop_get_api, reason) &&
         pulse.Resolve("pa_context_new", &api->context_new, reason) &&
         pulse.Resolve("pa_context_unref", &api->context_unref, reason) &&
         pulse.Resolve("pa_context_set_state_callback", &api->context_set_state_callback, reason) &&
         pulse.Resolve("pa_context_connect", &api->context_connect, reason) &&
         pulse.Resolve("pa_context_disconnect", &api->context_disconnect, reason) &&
         pulse.Resolve("pa_context_get_state", &api->context_get_state, reason) &&
         pulse.Resolve("pa_context_errno", &api->context_errno, reason) &&
         pulse.Resolve("pa_stream_new", &api->stream_new, reason) &&
         pulse.Resolve("pa_stream_unref", &api->stream_unref, reason) &&
         pulse.Resolve("pa_stream_set_state_callback", &api->stream_set_state_callback, reason) &&
         pulse.Resolve("pa_stream_set_write_callback", &api->stream_set_write_callback, reason) &&
         pulse.Resolve("pa_stream_set_underflow_callback", &api->stream_set_underflow_callback, reason) &&
         pulse.Resolve("pa_stream_connect_playback", &api->stream_connect_playback, reason) &&
         pulse.Resolve("pa_stream_disconnect", &api->stream_disconnect, reason) &&
         pulse.Resolve("pa_stream_get_state", &api->stream_get_state, reason) &&
         pulse.Resolve("pa_stream_begin_write", &api->stream_begin_write, reason) &&
         pulse.Resolve("pa_stream_write", &api->stream_write, reason) &&
         pulse.Resolve("pa_stream_set_buffer_attr", &api->stream_set_buffer_attr, reason) &&
         pulse.Resolve("pa_operation_unref", &api->operation_unref, reason) &&
         pulse.Resolve("pa_strerror", &api->strerror, reason);
}

constexpr std::uint32_t BytesOf(int ms) {
  return static_cast<std::uint32_t>(ms) * kOutputRate / 1000 * sizeof(std::int16_t);
}

}  // namespace

// Nothing is loaded or connected until Open. From then on pull is called with user on the
// mainloop's thread, so both must stay valid until Close has returned.
ServerStream::ServerStream(PullFunction pull, void* user) : pull_(pull), user_(user) {}

// The callbacks hold a plain pointer to this object, so the stream's thread has to end before the
// members go.
ServerStream::~ServerStream() { Close(); }

// Runs on the mainloop's thread with its lock held. The loss is only recorded here: the stream is
// not torn down, and the flag stays set until the next Open clears it.
void ServerStream::ContextChanged(pa_context* context, void* self) {
  auto& out = *static_cast<ServerStream*>(self);
  const pa_context_state_t state = out.api_->context_get_state(context);
  if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) out.lost_ = true;
  out.api_->mainloop_signal(out.mainloop_, 0);  // for WaitReady
}

// The stream can fail while the connection stays up, so it reports a loss separately from the
// context.
void ServerStream::StreamChanged(pa_stream* stream, void* self) {
  auto& out = *static_cast<ServerStream*>(self);
  const pa_stream_state_t state = out.api_->stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) out.lost_ = true;
  out.api_->mainloop_signal(out.mainloop_, 0);  // for WaitReady
}

// Answers a request for bytes in as many rounds as libpulse's buffers need: asked for 2646 and
// offered 2000, it mixes 1000 samples, then goes round again for the remaining 646 bytes. It runs
// under the mainloop's lock, so a slow pull_ holds up every other use of the stream.
void ServerStream::Write(pa_stream* stream, std::size_t bytes, void* self) {
  auto& out = *static_cast<ServerStream*>(self);
  while (bytes >= sizeof(std::int16_t)) {
    void* data = nullptr;
    std::size_t n = bytes;
    // The server's own memory where it can: the mix is written once, straight into it.
    if (out.api_->stream_begin_write(stream, &data, &n) < 0 || !data || n < sizeof(std::int16_t)) return;
    // The buffer offered may be larger than the request; without this limit the subtraction below
    // would wrap round, as bytes is unsigned.
    n = std::min(n, bytes);
    n -= n % sizeof(std::int16_t);
    out.pull_(out.user_, static_cast<std::int16_t*>(data), static_cast<int>(n / sizeof(std::int16_t)));
    // No free callback is given because the memory came from stream_begin_write. Offset 0,
    // relative, appends after what was written before.
    if (out.api_->stream_write(stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= n;
  }
  // A stretch without underruns brings the target back down a step at a time.
  if (out.adaptive_ && out.target_ms_ > out.buffer_.target_ms &&
      SteadyClock().Milliseconds() - out.last_change_ms_ >= out.buffer_.shrink_after_ms) {
    // With the default buffer 50 ms goes to 40 and then 30. Retarget restarts the clock, so each
    // step waits its own shrink_after_ms; the max keeps a step from passing below the configured
    // target.
    out.Retarget(std::max(out.buffer_.target_ms, out.target_ms_ - out.buffer_.grow_ms));
  }
}

// Underruns are counted even when the target is fixed. With the default buffer the first two raise
// it from 30 to 40 and 50 ms, where it stays.
void ServerStream::Underflow(pa_stream*, void* self) {
  auto& out = *static_cast<ServerStream*>(self);
  ++out.underruns_;
  if (out.adaptive_ && out.target_ms_ < out.buffer_.longest_ms) {
    out.Retarget(std::min(out.buffer_.longest_ms, out.target_ms_ + out.buffer_.grow_ms));
  }
}

// Changes the running stream's buffer without reconnecting it. Fields set to -1 leave the choice
// to the server.
void ServerStream::Retarget(int target_ms) {
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = BytesOf(target_ms);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = BytesOf(buffer_.request_ms);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  // The reply is not waited for: this runs in callbacks on the mainloop's thread, the very thread
  // that would have to receive it. The unref only gives up our reference.
  if (pa_operation* op = api_->stream_set_buffer_attr(stream_, &attr, nullptr, nullptr)) api_->operation_unref(op);
  target_ms_ = target_ms;
  last_change_ms_ = SteadyClock().Milliseconds();
}

// The flag tells WaitReady that the deadline woke it, since a signal alone does not say who sent
// it.
void ServerStream::TimedOut(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto& out = *static_cast<ServerStream*>(self);
  out.timed_out_ = true;
  out.api_->mainloop_signal(out.mainloop_, 0);
}

// Waits for the stream if there is one, otherwise for the context, so Open can use it for both
// stages. The connect call must come first, because an unconnected state counts as a failure here.
// Unlike in Open, error must not be null.
bool ServerStream::WaitReady(int timeout_ms, std::string* error) {
  // Under the mainloop's lock, woken by the state callbacks or by a timer at the deadline: libpulse has no timed
  // wait of its own.
  timeval deadline{};
  gettimeofday(&deadline, nullptr);
  deadline.tv_sec += timeout_ms / 1000;
  deadline.tv_usec += (timeout_ms % 1000) * 1000;
  // Carries full seconds over: 1500 ms added to 0.7 s gives 1 s and 1200000 µs, which becomes 2 s
  // and 200000 µs.
  if (deadline.tv_usec >= 1000000) deadline.tv_sec += 1, deadline.tv_usec -= 1000000;
  pa_mainloop_api* loop = api_->mainloop_get_api(mainloop_);
  // Open waits twice, so a flag left from an earlier wait must not end this one.
  timed_out_ = false;
  pa_time_event* timer = loop->time_new(loop, &deadline, &ServerStream::TimedOut, this);
  bool ready = false;
  for (;;) {
    const pa_context_state_t context = api_->context_get_state(context_);
    const pa_stream_state_t stream = stream_ ? api_->stream_get_state(stream_) : PA_STREAM_UNCONNECTED;
    if (!PA_CONTEXT_IS_GOOD(context) || (stream_ && !PA_STREAM_IS_GOOD(stream))) {
      *error = std::string("PulseAudio: ") + api_->strerror(api_->context_errno(context_));
      break;
    }
    if (stream_ ? stream == PA_STREAM_READY : context == PA_CONTEXT_READY) {
      ready = true;
      break;
    }
    // Tested after the states, so an answer that arrives together with the deadline still counts.
    // Without a timer nothing would bound the wait, so it gives up at once.
    if (timed_out_ || !timer) {
      *error = "PulseAudio: the server did not answer";
      break;
    }
    // The wait releases the lock while it sleeps, which lets the callbacks run. Any state change
    // wakes it, hence the loop.
    api_->mainloop_wait(mainloop_);
  }
  // Freed on every way out, still under the lock, so it cannot fire after the wait is over.
  if (timer) loop->time_free(timer);
  return ready;
}

// Connects in two stages, context then stream, each with its own timeout, so a slow server can
// hold the caller for about twice kTimeoutMs. Any earlier stream is closed first, and a failure
// leaves everything closed again.
bool ServerStream::Open(std::string* error) {
  const Buffer buffer = next_buffer_;
  const int timeout_ms = kTimeoutMs;
  std::string reason;
  Close();
  api_ = LoadOnce<PulseApi, Load>(&reason);
  if (!api_) {
    if (error) *error = reason;
    return false;
  }
  buffer_ = buffer;
  // The user's own setting wins over ours, and libpulse applies it to every change we would make as well.
  adaptive_ = buffer.longest_ms > buffer.target_ms && !std::getenv("PULSE_LATENCY_MSEC");
  // Reset before the mainloop starts, while no callback can be writing these values.
  lost_ = false;
  underruns_ = 0;
  target_ms_ = buffer.target_ms;
  last_change_ms_ = SteadyClock().Milliseconds();

  mainloop_ = api_->mainloop_new();
  if (!mainloop_ || api_->mainloop_start(mainloop_) < 0) {
    if (error) *error = "PulseAudio: no mainloop";
    Close();
    return false;
  }
  // The loop's thread is running now, so the context and the stream are touched only under its
  // lock.
  api_->mainloop_lock(mainloop_);
  context_ = api_->context_new(api_->mainloop_get_api(mainloop_), "Chompo Simulator");
  bool ok = context_ != nullptr;
  if (ok) {
    // Set before connecting, so that no state change goes unseen.
    api_->context_set_state_callback(context_, &ServerStream::ContextChanged, this);
    // A desktop without a server keeps it that way: none is started for us.
    ok = api_->context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    if (!ok) reason = std::string("PulseAudio: ") + api_->strerror(api_->context_errno(context_));
  } else {
    reason = "PulseAudio: no context";
  }
  ok = ok && WaitReady(timeout_ms, &reason);
  if (ok) {
    // One channel of 16-bit samples, the layout that pull_ writes.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kOutputRate, 1};
    stream_ = api_->stream_new(context_, "Chompo Simulator", &spec, nullptr);
    if (stream_) {
      api_->stream_set_state_callback(stream_, &ServerStream::StreamChanged, this);
      // Requests can arrive while WaitReady sleeps below, so pull_ may be called before Open
      // returns.
      api_->stream_set_write_callback(stream_, &ServerStream::Write, this);
      api_->stream_set_underflow_callback(stream_, &ServerStream::Underflow, this);
      pa_buffer_attr attr{};
      attr.maxlength = static_cast<std::uint32_t>(-1);
      attr.tlength = BytesOf(buffer.target_ms);
      attr.prebuf = static_cast<std::uint32_t>(-1);
      attr.minreq = BytesOf(buffer.request_ms);
      attr.fragsize = static_cast<std::uint32_t>(-1);
      // The target is the whole latency, the server's own buffer included.
      ok = api_->stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) >= 0;
      if (!ok) reason = std::string("PulseAudio: ") + api_->strerror(api_->context_errno(context_));
    } else {
      ok = false;
      reason = std::string("PulseAudio: ") + api_->strerror(api_->context_errno(context_));
    }
    // With stream_ set, the same function now waits for the stream.
    ok = ok && WaitReady(timeout_ms, &reason);
  }
  // Released before Close, which takes the lock itself and must stop the loop without holding it.
  api_->mainloop_unlock(mainloop_);
  if (!ok) {
    Close();
    if (error) *error = reason;
    return false;
  }
  return true;
}

// May be called repeatedly or on a half-opened stream, as each part is checked. It must not be
// called from a callback, because the loop's thread cannot join itself.
void ServerStream::Close() {
  if (!mainloop_) return;
  // Once the stream is gone under the lock no write request can come; stopping the loop joins its thread.
  api_->mainloop_lock(mainloop_);
  if (stream_) {
    api_->stream_set_write_callback(stream_, nullptr, nullptr);
    api_->stream_set_underflow_callback(stream_, nullptr, nullptr);
    // Cleared before disconnecting, so that our own ending of the stream is not recorded as a
    // loss.
    api_->stream_set_state_callback(stream_, nullptr, nullptr);
    api_->stream_disconnect(stream_);
    api_->stream_unref(stream_);
    // WaitReady chooses what to wait for by this pointer, so the next Open needs it null.
    stream_ = nullptr;
  }
  if (context_) {
    api_->context_set_state_callback(context_, nullptr, nullptr);
    api_->context_disconnect(context_);
    api_->context_unref(context_);
    context_ = nullptr;
  }
  // The loop's thread needs the lock to finish; stopping it while we hold the lock would deadlock.
  api_->mainloop_unlock(mainloop_);
  api_->mainloop_stop(mainloop_);
  api_->mainloop_free(mainloop_);
  mainloop_ = nullptr;
}

}  // namespace chompo
