// The sound backend through a real sound server, measured from what the server plays: its sink writes into a
// pipe that this program reads.
//
//   sound_probe PIPE SOUND_DIR latency N   N plays of POINT from silence; Play to sound p50/p99, in ms
//   sound_probe PIPE SOUND_DIR fresh N     N plays each on a newly opened output: the dropouts in them
//   sound_probe PIPE SOUND_DIR gaps S      one clip of S seconds that is never silent; the dropouts in it
//   sound_probe PIPE SOUND_DIR idle S      CPU of the whole process over S seconds with nothing sounding
//
// Play to sound: the moment Play is called against the moment the clip's first sample leaves the server. A
// sample's moment is its place in the pipe on the pipe's own clock (the sink writes in real time), anchored at
// the earliest any read saw it: reads can only come late.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sdlsound.h"
#include "wavclip.h"

namespace chompo {
namespace {

using Samples = std::vector<std::int16_t>;

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads the sink's pipe on a thread of its own: stereo 16-bit frames, the left channel kept.
class PipeRecorder {
 public:
  explicit PipeRecorder(const char* path) : fd_(open(path, O_RDONLY)) {
    if (fd_ >= 0) thread_ = std::thread([this] { Read(); });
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
      const ssize_t n = read(fd_, buffer.data() + carry, buffer.size() - carry);
      if (n <= 0) break;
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

// With fresh, every Play finds the output closed and opens a new stream, as the first sound after a pause does.
int Latency(PipeRecorder& rec, const std::string& sound_dir, int plays, bool fresh) {
  SdlSoundBackend backend;
  if (fresh) backend.SetIdleCloseDelay(100);
  SoundChannel* point = backend.CreateChannel("MPlayer_Point");
  point->SetFileName((sound_dir + "/POINT.WAV").c_str());
  if (!point->Open()) return 1;
  const Samples clip = Clip(sound_dir + "/POINT.WAV");
  std::string error;
  if (!backend.StartOutput(&error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  RunFor(1000);
  std::vector<double> ms;
  int dropouts = 0;
  std::size_t from = rec.Size();
  for (int i = 0; i < plays; ++i) {
    if (fresh) {
      QElapsedTimer wait;
      wait.start();
      while (backend.OutputOpen() && wait.elapsed() < 5000) RunFor(10);
    }
    const double played = NowSeconds();
    point->Play();
    RunFor(400 + i % 7 * 3);  // not in step with the output's buffers
    const Samples samples = rec.Copy();
    const std::ptrdiff_t at = FindOnset(samples, clip, from);
    if (at < 0) continue;
    ms.push_back((rec.TimeOf(static_cast<std::size_t>(at)) - played) * 1000);
    dropouts += DropoutsIn(samples, static_cast<std::size_t>(at), clip);
    from = static_cast<std::size_t>(at) + clip.size();
  }
  if (fresh) {
    // A new stream's first samples are timed differently by the sink (it plays them early rather than after what
    // it had queued), so only the dropouts are told.
    std::printf("new streams: %zu of %d plays heard, %d dropouts in them\n", ms.size(), plays, dropouts);
    return 0;
  }
  std::printf("play to sound: p50 %.1f ms, p99 %.1f ms, min %.1f ms (%zu of %d plays heard, %d dropouts in them)\n",
              Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 0.0), ms.size(), plays, dropouts);
  return 0;
}

// The moments of the mixes, to tell a late mix here from a late server.
class MixClock final : public SoundOutputObserver {
 public:
  void Mixed(const std::int16_t*, int) override {
    const double now = NowSeconds();
    if (last_ > 0) {
      const double gap = now - last_;
      if (gap > longest_) longest_ = gap;
      late_ += gap > 2.0 * SdlSoundBackend::kChunkFrames / kClipRate;
    }
    last_ = now;
  }
  double longest_ = 0;
  int late_ = 0;

 private:
  double last_ = 0;
};

int Gaps(PipeRecorder& rec, int seconds) {
  // Never silent, never the same twice in a row: any silence in the recording was put there by the server.
  Samples clip(static_cast<std::size_t>(seconds) * kClipRate);
  for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<std::int16_t>(1000 + (i * 7919) % 20000);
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
  SdlSoundBackend backend;
  MixClock mixes;
  backend.SetOutputObserver(&mixes);
  SoundChannel* channel = backend.CreateChannel("MPlayer_Long");
  channel->SetFileName(path.c_str());
  if (!channel->Open()) return 1;
  std::string error;
  if (!backend.StartOutput(&error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  RunFor(1000);
  const std::size_t from = rec.Size();
  channel->Play();
  RunFor(seconds * 1000 + 2000);
  backend.SetOutputObserver(nullptr);
  std::fprintf(stderr, "  (mixes: longest interval %.1f ms, %d more than two buffers apart)\n", mixes.longest_ * 1000,
               mixes.late_);
  const Samples samples = rec.Copy();
  const std::ptrdiff_t at = FindOnset(samples, clip, from);
  if (at < 0) return std::fprintf(stderr, "the clip was not heard\n"), 1;
  int dropouts = 0, altered = 0;
  std::size_t inserted = 0, longest = 0;
  std::size_t j = static_cast<std::size_t>(at);
  std::size_t i = 0;
  for (; i < clip.size() && j < samples.size(); ++i, ++j) {
    if (samples[j] == clip[i]) continue;
    if (samples[j] != 0) {
      ++altered;
      continue;
    }
    std::size_t run = 0;
    while (j < samples.size() && samples[j] == 0) ++j, ++run;
    ++dropouts, inserted += run, longest = std::max(longest, run);
    if (j < samples.size() && samples[j] != clip[i]) ++altered;
  }
  std::printf("gaps: %d in %d s (%.1f per minute), %.1f ms of silence inserted, longest %.1f ms; %d samples altered%s\n",
              dropouts, seconds, dropouts * 60.0 / seconds, inserted * 1000.0 / kClipRate,
              longest * 1000.0 / kClipRate, altered, i < clip.size() ? " (recording ended early)" : "");
  return 0;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Idle(const std::string& sound_dir, int seconds) {
  SdlSoundBackend backend;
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
  const double open_pct = spell(SdlSoundBackend::kIdleCloseMs - 600);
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
  if (argc < 5) {
    std::fprintf(stderr, "usage: sound_probe PIPE SOUND_DIR latency|gaps|idle N\n");
    return 2;
  }
  const std::string mode = argv[3];
  const int n = std::atoi(argv[4]);
  if (mode == "idle") return chompo::Idle(argv[2], n);
  chompo::PipeRecorder rec(argv[1]);
  if (!rec.ok()) return std::fprintf(stderr, "cannot read %s\n", argv[1]), 1;
  if (mode == "latency" || mode == "fresh") return chompo::Latency(rec, argv[2], n, mode == "fresh");
  return chompo::Gaps(rec, n);
}
