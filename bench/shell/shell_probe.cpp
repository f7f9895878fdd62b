// The program's own start-up under a stopwatch: first splash paint, timer precision, input to paint, idle, sound.
//
//   shell_probe startup   prints the wall-clock time (ns since the epoch) at the end of the splash's first paint
//                         and exits: the driver compares it with the time it started the process.
//   shell_probe running   runs the program for about three minutes and prints the figures measured in it.
//   shell_probe paints    the device's paint time alone, whole window and one segment, for about 25 s, then
//                         with the liquid-crystal fade running, for about 30 s.
//   shell_probe paintcost whole|segment|fade
//                         a fixed number of the same paints, back to back and never waiting: for counting their
//                         instructions (valgrind --tool=callgrind), where wall time on a loaded machine says little.
// CHOMPO_BENCH_PANEL (a step of the panel's look) and CHOMPO_BENCH_ZOOM (percent) set what the device paints.
// Run from the run folder (it needs SOUND/), under an X server.
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "platformstart.h"
#include "program.h"
#include "steadyclock.h"

namespace chompo {
namespace {

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t WallNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double Percentile99(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(v.size())));
  return v[std::max<size_t>(rank, 1) - 1];
}

// --- Timers watched: every tick is stamped; a restart (enable, disable, new interval) starts a new run. ---

struct TickRecord {
  std::int64_t at;
  int run;
};

struct Watch {
  const char* name = nullptr;
  int interval = 0;
  Timer::Handler handler = nullptr;
  int run = 0;
  std::vector<TickRecord> ticks;
};

constexpr int kMaxTimers = 16;
Watch g_watch[kMaxTimers];

template <int I>
void Tick() {
  g_watch[I].ticks.push_back({Now(), g_watch[I].run});
  g_watch[I].handler();
}

template <int... I>
constexpr std::array<Timer::Handler, sizeof...(I)> Trampolines(std::integer_sequence<int, I...>) {
  return {&Tick<I>...};
}
constexpr auto kTrampolines = Trampolines(std::make_integer_sequence<int, kMaxTimers>());

class WatchedTimer final : public Timer {
 public:
  WatchedTimer(Timer* inner, Watch& watch) : inner_(inner), watch_(watch) {}
  const char* Name() const override { return inner_->Name(); }
  bool Enabled() const override { return inner_->Enabled(); }
  void SetEnabled(bool enabled) override {
    if (enabled != inner_->Enabled()) ++watch_.run;
    inner_->SetEnabled(enabled);
  }
  int Interval() const override { return inner_->Interval(); }
  void SetInterval(int milliseconds) override {
    if (milliseconds != inner_->Interval()) {
      ++watch_.run;
      watch_.interval = milliseconds;
    }
    inner_->SetInterval(milliseconds);
  }
  int Remaining() const override { return inner_->Remaining(); }
  void StartWithRemaining(int milliseconds) override {
    ++watch_.run;
    inner_->StartWithRemaining(milliseconds);
  }
  std::uint64_t CountOrder() const override { return inner_->CountOrder(); }

 private:
  Timer* inner_;
  Watch& watch_;
};

class WatchingTimerBackend final : public TimerBackend {
 public:
  Timer* CreateTimer(const char* name, int interval, Timer::Handler handler) override {
    const int i = count_++;
    if (i >= kMaxTimers) std::abort();
    g_watch[i] = Watch{name, interval, handler, 0, {}};
    g_watch[i].ticks.reserve(4096);
    timers_.push_back(std::make_unique<WatchedTimer>(qt_.CreateTimer(name, interval, kTrampolines[i]), g_watch[i]));
    return timers_.back().get();
  }

 private:
  QtTimerBackend qt_;
  int count_ = 0;
  std::vector<std::unique_ptr<WatchedTimer>> timers_;
};

// How far consecutive ticks of one uninterrupted run lie from the nominal interval, in ms.
std::vector<double> Deviations(const char* name) {
  std::vector<double> out;
  for (const Watch& w : g_watch) {
    if (!w.name || std::strcmp(w.name, name) != 0) continue;
    for (size_t i = 1; i < w.ticks.size(); ++i) {
      if (w.ticks[i].run != w.ticks[i - 1].run) continue;
      out.push_back(std::fabs((w.ticks[i].at - w.ticks[i - 1].at) / 1e6 - w.interval));
    }
  }
  return out;
}

// --- Paints watched: the end of each paint of a widget and the region it covered. ---

class PaintWatch final : public QObject {
 public:
  // after: the region painted and how long the paint took, in ms.
  explicit PaintWatch(QWidget* widget, std::function<void(const QRegion&, double)> after)
      : widget_(widget), after_(std::move(after)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object != widget_ || event->type() != QEvent::Paint || inside_) return false;
    inside_ = true;
    const QRegion region = static_cast<QPaintEvent*>(event)->region();
    const std::int64_t start = Now();
    static_cast<QObject*>(widget_)->event(event);  // the widget's own paint, here, so its end can be stamped
    inside_ = false;
    after_(region, (Now() - start) / 1e6);
    return true;
  }

 private:
  QWidget* widget_;
  std::function<void(const QRegion&, double)> after_;
  bool inside_ = false;
};

// Runs the event loop for ms milliseconds.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// The panel's look and zoom the run paints with: CHOMPO_BENCH_PANEL's step, off without it, and
// CHOMPO_BENCH_ZOOM's percent, 100 without it.
void ApplyBenchLook(DeviceWindow& device) {
  if (const char* step = std::getenv("CHOMPO_BENCH_PANEL")) device.SetPanel(std::atoi(step));
  if (const char* zoom = std::getenv("CHOMPO_BENCH_ZOOM")) device.SetZoom(std::atoi(zoom));
}

// The bottom row of man segments, all on or all off: what the fade figures turn.
void SetBottomRow(bool on) {
  for (int x = 1; x <= kColumns; ++x) {
    if (G.Omino[kRows][x]) G.Omino[kRows][x]->SetVisible(on);
  }
}

int Startup() {
  Program program;
  if (!program.Start()) return 1;
  PaintWatch watch(&program.Splash(), [](const QRegion&, double) {
    std::printf("%lld\n", static_cast<long long>(WallNow()));
    std::fflush(stdout);
    QCoreApplication::exit(0);
  });
  return QApplication::exec();
}

// From a Play on silence to the first mixed buffer that carries sound, watched on the audio thread. The device
// adds its own buffering after that.
class FirstSoundWatch final : public SoundOutputObserver {
 public:
  void Arm() {
    heard_ns_ = -1;
    armed_ns_ = Now();
  }
  double Milliseconds() const {
    const std::int64_t heard = heard_ns_.load();
    return heard < 0 ? -1 : (heard - armed_ns_.load()) / 1e6;
  }
  void Mixed(const std::int16_t* samples, int frames) override {
    if (heard_ns_.load() >= 0 || armed_ns_.load() < 0) return;
    if (std::any_of(samples, samples + frames, [](std::int16_t v) { return v != 0; })) heard_ns_ = Now();
  }

 private:
  std::atomic<std::int64_t> armed_ns_{-1};
  std::atomic<std::int64_t> heard_ns_{-1};
};

int Running() {
  WatchingTimerBackend timers;
  Program program(&timers);
  if (!program.Start()) return 1;
  ApplyBenchLook(program.Device());
  RunFor(1000);
  program.Splash().Puls_PlayClick();
  RunFor(1000);

  // Sound: a clip started from silence, then left to end, twenty times.
  FirstSoundWatch first_sound;
  program.Sound().SetOutputObserver(&first_sound);
  std::vector<double> sound;
  for (int i = 0; i < 20; ++i) {
    first_sound.Arm();
    Form1.MPlayer_Point->Play();
    RunFor(400);
    const double ms = first_sound.Milliseconds();
    if (ms >= 0) sound.push_back(ms);
  }
  RunFor(1000);

  // Idle: no game, no clock.
  const double cpu0 = CpuSeconds();
  const std::int64_t t0 = Now();
  RunFor(10000);
  const double idle = 100.0 * (CpuSeconds() - cpu0) / ((Now() - t0) / 1e9);

  // After the idle spell the output has closed: the next Play opens it again, and counts like any other.
  const bool closed = !program.Sound().OutputOpen();
  first_sound.Arm();
  Form1.MPlayer_Point->Play();
  RunFor(400);
  const double reopened = first_sound.Milliseconds();
  sound.push_back(reopened);

  // A game, with the window repainted all over 60 times a second and the man walked along the bottom row.
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, &program.Device(), [&] { program.Device().update(); });
  repaint.setTimerType(Qt::PreciseTimer);
  repaint.start(16);

  std::vector<double> input;
  std::int64_t key_at = -1;
  QRect man_rect;
  std::vector<double> paints;
  paints.reserve(8192);
  PaintWatch watch(&program.Device(), [&](const QRegion& region, double ms) {
    paints.push_back(ms);
    if (key_at >= 0 && region.intersects(man_rect)) {
      input.push_back((Now() - key_at) / 1e6);
      key_at = -1;
    }
  });

  Puls_AmaClick();
  RunFor(7600);
  int direction = Qt::Key_Left;
  for (int i = 0; i < 300; ++i) {
    if (!G.InGioco) {
      Puls_AmaClick();
      RunFor(7600);
    }
    if (G.OminoX == 1) direction = Qt::Key_Right;
    if (G.OminoX == 8) direction = Qt::Key_Left;
    const int x = G.OminoX, y = G.OminoY;
    key_at = Now();
    QKeyEvent press(QEvent::KeyPress, direction, Qt::NoModifier);
    QApplication::sendEvent(&program.Device(), &press);
    if (G.OminoX != x || G.OminoY != y) {
      const Rect& r = G.Omino[G.OminoY][G.OminoX]->Bounds();
      man_rect = QRect(r.left, r.top, r.width, r.height);
    } else {
      key_at = -1;  // the gate was closed or the man is away: nothing to wait for
    }
    RunFor(60);
    QKeyEvent release(QEvent::KeyRelease, direction, Qt::NoModifier);
    QApplication::sendEvent(&program.Device(), &release);
    RunFor(440);
  }
  repaint.stop();

  std::vector<double> timer = Deviations("TimerFantasmi");
  const std::vector<double> beat = Deviations("TimerPillola");
  timer.insert(timer.end(), beat.begin(), beat.end());

  std::printf("timer p99 deviation: %.2f ms\n", Percentile99(timer));
  std::printf("input to paint p99: %.2f ms\n", Percentile99(input));
  std::printf("idle cpu: %.2f %%\n", idle);
  std::printf("play to output: %.2f ms\n", Percentile99(sound));
  std::fprintf(stderr, "  (play to output with the output %s before: %.2f ms)\n", closed ? "closed" : "still open",
               reopened);
  std::fprintf(stderr, "  (samples: ghost step %zu, power beat %zu, key to paint %zu, sound %zu)\n",
               timer.size() - beat.size(), beat.size(), input.size(), sound.size());
  std::vector<double> sorted_paints = paints;
  std::sort(sorted_paints.begin(), sorted_paints.end());
  std::fprintf(stderr, "  (device paints: %zu, median %.2f ms, p99 %.2f ms)\n", paints.size(),
               sorted_paints.empty() ? NAN : sorted_paints[sorted_paints.size() / 2], Percentile99(paints));
  std::sort(timer.begin(), timer.end(), std::greater<>());
  std::fprintf(stderr, "  (largest timer deviations:");
  for (size_t i = 0; i < std::min<size_t>(5, timer.size()); ++i) std::fprintf(stderr, " %.2f", timer[i]);
  std::fprintf(stderr, " ms)\n");
  program.Sound().SetOutputObserver(nullptr);
  std::fflush(stdout);
  return 0;
}

// The device's paints on their own, whole window and one segment: the paint handler alone, and the whole repaint
// around it (the window system's buffer cleared for alpha, the paint, the flush to the screen).
int Paints() {
  Program program;
  if (!program.Start()) return 1;
  RunFor(1000);
  program.Splash().Puls_PlayClick();
  RunFor(2000);
  DeviceWindow& device = program.Device();
  ApplyBenchLook(device);
  const Rect& r = G.Omino[5][8]->Bounds();
  const QRect rects[] = {device.rect(), QRect(r.left, r.top, r.width, r.height)};
  const char* names[] = {"whole window", "one segment"};
  auto line = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("device %s: p50 %.3f ms, p99 %.3f ms (%zu, %s)\n", what, v.empty() ? NAN : v[v.size() / 2],
                Percentile99(v), v.size(), qPrintable(QGuiApplication::platformName()));
  };
  for (int k = 0; k < 2; ++k) {
    std::vector<double> handler, whole;
    PaintWatch watch(&device, [&](const QRegion&, double ms) { handler.push_back(ms); });
    for (int i = 0; i < 600; ++i) {
      const std::int64_t t0 = Now();
      device.repaint(rects[k]);
      whole.push_back((Now() - t0) / 1e6);
      RunFor(16);
    }
    line((std::string("paint, ") + names[k]).c_str(), handler);
    line((std::string("repaint with flush, ") + names[k]).c_str(), whole);
  }
  // The liquid-crystal fade: a row of segments turned on or off every 100 ms, painted by the fade's own frames
  // while they fade; and the whole window painted in the middle of a fade.
  device.SetFade(true);
  {
    std::vector<double> frames, whole;
    PaintWatch watch(&device, [&](const QRegion& region, double ms) {
      if (region.boundingRect() != device.rect()) frames.push_back(ms);
    });
    for (int i = 0; i < 300; ++i) {
      SetBottomRow(i % 2 == 0);
      RunFor(10);  // into the fade
      const std::int64_t t0 = Now();
      device.repaint(device.rect());
      whole.push_back((Now() - t0) / 1e6);
      RunFor(90);
    }
    line("paint while fading, fade frames", frames);
    line("repaint with flush while fading, whole window", whole);
  }
  device.SetFade(false);
  std::fflush(stdout);
  return 0;
}

// A clock the run moves itself, a frame at a time.
class SteppedClock final : public ElapsedClock {
 public:
  std::int64_t Milliseconds() const override { return now_; }
  void Step() { now_ += 16; }

 private:
  std::int64_t now_ = 0;
};

// The same paints as Paints, a fixed number of each and none waiting on the clock: whole, the whole window;
// segment, one man segment; fade, the bottom row turned on or off and the fade's frames that follow, as many as
// it takes to settle.
int PaintCost(const char* what) {
  Program program;
  if (!program.Start()) return 1;
  program.Splash().Puls_PlayClick();
  DeviceWindow& device = program.Device();
  ApplyBenchLook(device);
  // Mapped and painted once before counting starts; a minute, for the slowest of instrumented runs.
  for (int i = 0; i < 6000 && !(device.windowHandle() && device.windowHandle()->isExposed()); ++i) RunFor(10);
  RunFor(100);
  const Rect& r = G.Omino[5][8]->Bounds();
  int paints = 0;
  PaintWatch watch(&device, [&](const QRegion&, double) { ++paints; });
  if (std::strcmp(what, "fade") == 0) {
    SteppedClock clock;
    device.SetFadeClock(clock);
    device.SetFade(true);
    for (int i = 0; i < 40; ++i) {
      SetBottomRow(i % 2 == 0);
      device.FlushDirty();
      QApplication::processEvents();
      while (device.FadeTicking()) {
        clock.Step();
        device.FadeFrame();
        QApplication::processEvents();
      }
    }
  } else {
    const QRect area = std::strcmp(what, "whole") == 0 ? device.rect() : device.Scaled(r);
    for (int i = 0; i < 100; ++i) device.repaint(area);
  }
  std::printf("%s: %d paints\n", what, paints);
  device.SetFadeClock(SteadyClock());
  return 0;
}

}  // namespace
}  // namespace chompo

int main(int argc, char** argv) {
  // The window system started as the program starts it.
  chompo::BeginPlatformStart(argc, argv);
  QApplication application(argc, argv);
  chompo::EndPlatformStart();
  QApplication::setApplicationName(QStringLiteral("Chompo Simulator"));
  const bool startup = argc > 1 && std::strcmp(argv[1], "startup") == 0;
  if (argc > 1 && std::strcmp(argv[1], "paints") == 0) return chompo::Paints();
  if (argc > 2 && std::strcmp(argv[1], "paintcost") == 0) return chompo::PaintCost(argv[2]);
  return startup ? chompo::Startup() : chompo::Running();
}
