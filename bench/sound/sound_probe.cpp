// The sound backend through a real sound server, measured from what the server plays: its sink writes into a
// pipe that this program reads. Given the reference client and a second sink's pipe, the same figures are taken
// for the reference in the same run, side by side (sdl_reference.cpp).
//
//   sound_probe PIPE SOUND_DIR latency N [REF_PIPE REFERENCE]   N plays of POINT from silence: Play to sound
//   sound_probe PIPE SOUND_DIR fresh N                          N plays each on a newly opened output: dropouts
//   sound_probe PIPE SOUND_DIR gaps S [REF_PIPE REFERENCE]      S seconds that are never silent: the dropouts
//   sound_probe PIPE SOUND_DIR idle S                           CPU of the whole process with nothing sounding
//
// PROBE_BUFFER=TARGET,REQUEST,LONGEST,GROW,SHRINK_AFTER (milliseconds) tries another server buffer than the
// program's own (ServerStream::kBuffer).
//
// The reference is started with PULSE_SINK=ref and without the program's own tuning (PULSE_LATENCY_MSEC,
// SDL_AUDIODRIVER), so it plays into the second sink exactly as a plain SDL program would.
//
// Play to sound: the moment Play is called against the moment the clip's first sample leaves the server. A
// sample's moment is its place in the pipe on the pipe's own clock (the sink writes in real time), anchored at
// the earliest any read saw it: reads can only come late.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "mixedsound.h"
#include "wavclip.h"

namespace chompo {
namespace {

using Samples = std::vector<std::int16_t>;

// The backend as the program has it, or with the buffer PROBE_BUFFER names.
void Tune(MixedSound& backend) {
  const char* spec = std::getenv("PROBE_BUFFER");
  if (!spec) return;
  ServerStream::Buffer b{};
  if (std::sscanf(spec, "%d,%d,%d,%d,%d", &b.target_ms, &b.request_ms, &b.longest_ms, &b.grow_ms,
                  &b.shrink_after_ms) == 5) {
    backend.SetServerBuffer(b);
  }
}

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads a sink's pipe on a thread of its own: stereo 16-bit frames, the left channel kept.
class PipeRecorder {
 public:
  // Opened without waiting for a writer: PipeWire's sink opens its end only while it plays.
  explicit PipeRecorder(const char* path) : fd_(open(path, O_RDONLY | O_NONBLOCK)) {
    if (fd_ < 0) return;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    // A pipe of 64 KB holds 0.37 s: a reader held up that long on a loaded machine would make the sink drop
    // what it plays, and every later sample would seem to have left the server earlier than it did.
    fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
    thread_ = std::thread([this] { Read(); });
  }
  ~PipeRecorder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  Samples Copy() {
    std::lock_guard lock(mutex_);
    return samples_;
  }
  std::size_t Size() {
    std::lock_guard lock(mutex_);
    return samples_.size();
  }
  // When the given frame left the server.
  double TimeOf(std::size_t frame) {
    std::lock_guard lock(mutex_);
    return anchor_ + static_cast<double>(frame) / kClipRate;
  }

 private:
  void Read() {
    std::vector<std::uint8_t> buffer(1 << 14);
    std::size_t carry = 0;
    while (!stop_) {
      // Waits in short steps: a sink that is open but quiet must not keep the reader from stopping.
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      const ssize_t n = read(fd_, buffer.data() + carry, buffer.size() - carry);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {  // no writer at the moment
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const double now = NowSeconds();
      const std::size_t bytes = carry + static_cast<std::size_t>(n);
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
        samples_.push_back(static_cast<std::int16_t>(buffer[i] | (buffer[i + 1] << 8)));
      }
      carry = bytes % 4;
      std::memmove(buffer.data(), buffer.data() + bytes - carry, carry);
      // The last frame read left the server no later than now. The first second is left out: it drains what the
      // pipe held from before.
      if (now - started_ > 1.0) anchor_ = std::min(anchor_, now - static_cast<double>(samples_.size()) / kClipRate);
    }
  }

  int fd_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  Samples samples_;
  double anchor_ = 1e300;
  const double started_ = NowSeconds();
};

void RunFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
}

Samples Clip(const std::string& path) {
  Samples s;
  std::string error;
  if (!DecodeWavFile(path.c_str(), &s, &error)) std::fprintf(stderr, "%s\n", error.c_str());
  return s;
}

std::ptrdiff_t FindOnset(const Samples& rec, const Samples& clip, std::size_t from) {
  const auto first = std::find_if(clip.begin(), clip.end(), [](std::int16_t v) { return v != 0; });
  const auto hit = std::search(rec.begin() + static_cast<std::ptrdiff_t>(std::min(from, rec.size())), rec.end(), first,
                               first + 64);
  return hit == rec.end() ? -1 : (hit - rec.begin()) - (first - clip.begin());
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::max<std::size_t>(rank, 1) - 1];
}

// Counts the runs of silence the server put into a clip that was otherwise heard exactly.
int DropoutsIn(const Samples& rec, std::size_t at, const Samples& clip) {
  int dropouts = 0;
  for (std::size_t i = 0, j = at; i < clip.size() && j < rec.size(); ++i, ++j) {
    if (rec[j] == clip[i] || rec[j] != 0) continue;
    ++dropouts;
    while (j < rec.size() && rec[j] == 0) ++j;
  }
  return dropouts;
}

// The reference client on the second sink, as a child process.
class Reference {
 public:
  Reference(const char* program, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SINK"), QStringLiteral("ref"));
    env.remove(QStringLiteral("PULSE_LATENCY_MSEC"));
    env.remove(QStringLiteral("SDL_AUDIODRIVER"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QString::fromLocal8Bit(program), args);
    ok_ = process_.waitForStarted(10000);
  }
  ~Reference() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  bool ok() const { return ok_; }
  // Asks for a play; returns its moment, or NAN.
  double Play() {
    process_.write("p\n");
    process_.waitForBytesWritten(5000);
    QElapsedTimer t;
    t.start();
    while (!process_.canReadLine() && t.elapsed() < 5000) process_.waitForReadyRead(100);
    if (!process_.canReadLine()) return NAN;
    return process_.readLine().trimmed().toDouble();
  }
  bool WaitEnd(int ms) { return process_.waitForFinished(ms); }

 private:
  QProcess process_;
  bool ok_ = false;
};

// Both sides of a side-by-side run; the reference side is empty without one.
struct Side {
  const char* name = "";
  std::unique_ptr<PipeRecorder> rec;
  std::vector<double> ms;
  int dropouts = 0;
  std::size_t from = 0;
};

void PrintLatency(const Side& s, int plays) {
  std::printf("%s play to sound: p50 %.1f ms, p99 %.1f ms, min %.1f ms (%zu of %d plays heard, %d dropouts in them)\n",
              s.name, Percentile(s.ms, 0.5), Percentile(s.ms, 0.99), Percentile(s.ms, 0.0), s.ms.size(), plays,
              s.dropouts);
}

// Finds the clip played at `played` after s.from and takes its figures.
void Take(Side& s, const Samples& clip, double played) {
  if (!s.rec || std::isnan(played)) return;
  const Samples samples = s.rec->Copy();
  const std::ptrdiff_t at = FindOnset(samples, clip, s.from);
  if (at < 0) return;
  s.ms.push_back((s.rec->TimeOf(static_cast<std::size_t>(at)) - played) * 1000);
  s.dropouts += DropoutsIn(samples, static_cast<std::size_t>(at), clip);
  s.from = static_cast<std::size_t>(at) + clip.size();
}

// With fresh, every Play finds the output closed and opens a new stream, as the first sound after a pause does.
int Latency(const char* pipe, const std::string& sound_dir, int plays, bool fresh, const char* ref_pipe,
            const char* reference) {
  Side program;
  program.name = "program";
  program.rec = std::make_unique<PipeRecorder>(pipe);
  Side ref;
  ref.name = "reference";
  if (!program.rec->ok()) return std::fprintf(stderr, "cannot read %s\n", pipe), 1;
  std::unique_ptr<Reference> child;
  const std::string point_path = sound_dir + "/POINT.WAV";
  if (ref_pipe) {
    child = std::make_unique<Reference>(reference, QStringList{QStringLiteral("clip"), QString::fromStdString(point_path)});
    ref.rec = std::make_unique<PipeRecorder>(ref_pipe);
    if (!child->ok() || !ref.rec->ok()) return std::fprintf(stderr, "the reference did not start\n"), 1;
  }
  MixedSound backend;
  Tune(backend);
  if (fresh) backend.SetIdleCloseDelay(100);
  SoundChannel* point = backend.CreateChannel("MPlayer_Point");
  point->SetFileName(point_path.c_str());
  if (!point->Open()) return 1;
  const Samples clip = Clip(point_path);
  std::string error;
  if (!backend.StartOutput(&error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  RunFor(1000);
  program.from = program.rec->Size();
  if (ref.rec) ref.from = ref.rec->Size();
  std::vector<double> call_ms;  // how long Play held up the caller (the game's thread)
  for (int i = 0; i < plays; ++i) {
    if (fresh) {
      QElapsedTimer wait;
      wait.start();
      while (backend.OutputOpen() && wait.elapsed() < 5000) RunFor(10);
    }
    const double played = NowSeconds();
    point->Play();
    call_ms.push_back((NowSeconds() - played) * 1000);
    const double ref_played = child ? child->Play() : NAN;
    RunFor(400 + i % 7 * 3);  // not in step with the output's buffers
    Take(program, clip, played);
    Take(ref, clip, ref_played);
  }
  if (fresh) {
    // A new stream's first samples are timed differently by the sink (it plays them early rather than after what
    // it had queued), so only the dropouts are told.
    std::printf("new streams: %zu of %d plays heard, %d dropouts in them; Play opening the output took p50 %.1f ms, "
                "longest %.1f ms\n",
                program.ms.size(), plays, program.dropouts, Percentile(call_ms, 0.5), Percentile(call_ms, 1.0));
    return 0;
  }
  PrintLatency(program, plays);
  if (child) PrintLatency(ref, plays);
  return 0;
}

// The moments of the mixes, to tell a late mix here from a late server.
class MixClock final : public SoundOutputObserver {
 public:
  void Mixed(const std::int16_t*, int frames) override {
    const double now = NowSeconds();
    if (last_ > 0) {
      const double gap = now - last_;
      if (gap > longest_) longest_ = gap;
      late_ += gap > 2.0 * std::max(frames, MixedSound::kChunkFrames) / kClipRate;
    }
    last_ = now;
  }
  double longest_ = 0;
  int late_ = 0;

 private:
  double last_ = 0;
};

// Never silent, never the same twice in a row: any silence in the recording was put there by the server. The
// same in sdl_reference.cpp.
constexpr int kSignalBase = 1000;
constexpr int kSignalPeriod = 20000;
constexpr std::size_t kSignalStep = 7919;
constexpr std::size_t kSignalInverse = 17679;  // kSignalStep * kSignalInverse = 1 modulo kSignalPeriod
static_assert(kSignalStep * kSignalInverse % kSignalPeriod == 1);
Samples Signal(int seconds) {
  Samples clip(static_cast<std::size_t>(seconds) * kClipRate);
  for (std::size_t i = 0; i < clip.size(); ++i) {
    clip[i] = static_cast<std::int16_t>(kSignalBase + (i * kSignalStep) % kSignalPeriod);
  }
  return clip;
}

struct GapFigures {
  std::vector<double> at;  // when each dropout happened, on the steady clock
  std::size_t inserted = 0, skipped = 0, longest = 0;
  int altered = 0;
  bool whole = false;
};

GapFigures GapsIn(PipeRecorder& rec, std::size_t from, const Samples& clip) {
  GapFigures g;
  const Samples samples = rec.Copy();
  const std::ptrdiff_t at = FindOnset(samples, clip, from);
  if (at < 0) return g;
  std::size_t j = static_cast<std::size_t>(at);
  std::size_t i = 0;
  std::size_t silence_ended = 0;  // where the last run of inserted silence ended
  while (i < clip.size() && j < samples.size()) {
    if (samples[j] == clip[i]) {
      ++i, ++j;
      continue;
    }
    if (samples[j] == 0) {
      // Silence the server put in because the stream ran dry (PulseAudio's way): the clip goes on after it.
      g.at.push_back(rec.TimeOf(j));
      std::size_t run = 0;
      while (j < samples.size() && samples[j] == 0) ++j, ++run;
      g.inserted += run, g.longest = std::max(g.longest, run);
      silence_ended = j;
      continue;
    }
    // The signal from further on: the server skipped what came late (PipeWire's way). Each of its values tells
    // its place modulo kSignalPeriod, so the skip is found from one sample.
    const int v = samples[j] - kSignalBase;
    if (v >= 0 && v < kSignalPeriod) {
      const std::size_t place = static_cast<std::size_t>(v) * kSignalInverse % kSignalPeriod;
      const std::size_t skip = (place + kSignalPeriod - i % kSignalPeriod) % kSignalPeriod;
      if (i + skip < clip.size() && samples[j] == clip[i + skip]) {
        if (j != silence_ended) g.at.push_back(rec.TimeOf(j));  // else the same gap as that silence
        g.skipped += skip, g.longest = std::max(g.longest, skip);
        i += skip;
        continue;
      }
    }
    ++g.altered, ++i, ++j;
  }
  g.whole = i == clip.size();
  return g;
}

void PrintGaps(const char* name, const GapFigures& g, int seconds) {
  std::printf("%s gaps: %zu in %d s (%.1f per minute), %.1f ms of silence inserted, %.1f ms skipped, longest %.1f ms; "
              "%d samples altered%s\n",
              name, g.at.size(), seconds, g.at.size() * 60.0 / seconds, g.inserted * 1000.0 / kClipRate,
              g.skipped * 1000.0 / kClipRate,
              g.longest * 1000.0 / kClipRate, g.altered, g.whole ? "" : " (recording ended early)");
}

int Gaps(const char* pipe, int seconds, const char* ref_pipe, const char* reference) {
  PipeRecorder rec(pipe);
  if (!rec.ok()) return std::fprintf(stderr, "cannot read %s\n", pipe), 1;
  const Samples clip = Signal(seconds);
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("LONG.WAV")).toStdString();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    auto put32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const auto bytes = static_cast<std::uint32_t>(clip.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16), put16(1), put16(1), put32(kClipRate), put32(kClipRate * 2), put16(2), put16(16);
    std::fwrite("data", 1, 4, f);
    put32(bytes);
    std::fwrite(clip.data(), 2, clip.size(), f);
    std::fclose(f);
  }
  std::unique_ptr<PipeRecorder> ref_rec;
  if (ref_pipe) {
    ref_rec = std::make_unique<PipeRecorder>(ref_pipe);
    if (!ref_rec->ok()) return std::fprintf(stderr, "cannot read %s\n", ref_pipe), 1;
  }
  MixedSound backend;
  Tune(backend);
  MixClock mixes;
  backend.SetOutputObserver(&mixes);
  SoundChannel* channel = backend.CreateChannel("MPlayer_Long");
  channel->SetFileName(path.c_str());
  if (!channel->Open()) return 1;
  std::string error;
  if (!backend.StartOutput(&error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  RunFor(1000);
  const std::size_t from = rec.Size();
  const std::size_t ref_from = ref_rec ? ref_rec->Size() : 0;
  std::unique_ptr<Reference> child;
  if (ref_rec) {
    child = std::make_unique<Reference>(reference, QStringList{QStringLiteral("signal"), QString::number(seconds)});
    if (!child->ok()) return std::fprintf(stderr, "the reference did not start\n"), 1;
  }
  channel->Play();
  RunFor(seconds * 1000 + 2000);
  if (child) child->WaitEnd(10000);
  backend.SetOutputObserver(nullptr);
  std::fprintf(stderr,
               "  (mixes: longest interval %.1f ms, %d more than two buffers apart; server stream: %d underruns, "
               "target at the end %d ms)\n",
               mixes.longest_ * 1000, mixes.late_, backend.ServerUnderruns(), backend.ServerTargetMs());
  const GapFigures mine = GapsIn(rec, from, clip);
  if (mine.at.empty() && !mine.whole) return std::fprintf(stderr, "the signal was not heard\n"), 1;
  PrintGaps("program", mine, seconds);
  if (!ref_rec) return 0;
  const GapFigures theirs = GapsIn(*ref_rec, ref_from, clip);
  PrintGaps("reference", theirs, seconds);
  // Do the program's dropouts fall where the reference's do? Then the machine, not the program, caused them.
  int together = 0;
  for (const double t : mine.at) {
    together += std::any_of(theirs.at.begin(), theirs.at.end(), [&](double u) { return std::abs(t - u) <= 0.015; });
  }
  if (!mine.at.empty()) {
    std::printf("  program gaps within 15 ms of a reference gap: %d of %zu (%.0f %%)\n", together, mine.at.size(),
                100.0 * together / static_cast<double>(mine.at.size()));
  }
  return 0;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Idle(const std::string& sound_dir, int seconds) {
  MixedSound backend;
  Tune(backend);
  SoundChannel* point = backend.CreateChannel("MPlayer_Point");
  point->SetFileName((sound_dir + "/POINT.WAV").c_str());
  if (!point->Open()) return 1;
  point->Play();
  RunFor(400);
  // Open and silent until the idle close, then closed: the event loop as the program runs it.
  auto spell = [](int ms) {
    const double cpu = CpuSeconds(), t = NowSeconds();
    QTimer::singleShot(ms, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    return 100 * (CpuSeconds() - cpu) / (NowSeconds() - t);
  };
  const double open_pct = spell(MixedSound::kIdleCloseMs - 600);
  spell(1500);
  const bool closed = !backend.OutputOpen();
  const double closed_pct = spell(seconds * 1000);
  std::printf("idle cpu: %.2f %% with the output closed (%s), %.2f %% open and silent\n",
              closed_pct, closed ? "closed" : "STILL OPEN", open_pct);
  return 0;
}

}  // namespace
}  // namespace chompo

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5 && argc != 7) {
    std::fprintf(stderr, "usage: sound_probe PIPE SOUND_DIR latency|fresh|gaps|idle N [REF_PIPE REFERENCE]\n");
    return 2;
  }
  const std::string mode = argv[3];
  const int n = std::atoi(argv[4]);
  const char* ref_pipe = argc == 7 ? argv[5] : nullptr;
  const char* reference = argc == 7 ? argv[6] : nullptr;
  if (mode == "idle") return chompo::Idle(argv[2], n);
  if (mode == "latency" || mode == "fresh") {
    return chompo::Latency(argv[1], argv[2], n, mode == "fresh", mode == "fresh" ? nullptr : ref_pipe, reference);
  }
  if (mode == "gaps") return chompo::Gaps(argv[1], n, ref_pipe, reference);
  std::fprintf(stderr, "unknown mode %s\n", argv[3]);
  return 2;
}
