// The narrow layer between the game and the platform: display elements, timers, sound channels, host services.
//
// The game reaches the world only through these operations. Each has a real backend (Qt and SDL) and a test
// backend (virtual time, recorded sound, fixed clock), chosen when the device is put together.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chompo {

// A rectangle of a window's client area, in fixed pixels.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;

  bool Contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
};

enum class Cursor : std::uint8_t { Arrow, Hand, Help };

// What the element is for the window: a picture, or a hint area that draws nothing.
enum class ElementKind : std::uint8_t { Picture, HintArea };

// Which mouse handlers the window wires to the element.
enum class MouseRole : std::uint8_t { None, Drag, Button };

// Index of a picture asset of the face; kNoPicture for a blank element.
using PictureId = std::int16_t;
inline constexpr PictureId kNoPicture = -1;

// The fixed description of one element: it never changes while the program runs.
struct ElementSpec {
  const char* name;
  Rect bounds;
  bool visible;         // at start
  ElementKind kind;
  PictureId picture;    // at start
  Cursor cursor;
  const char* hint;     // nullptr: no hint
  MouseRole mouse;
};

class DisplayList;

// One rectangle of the device window that the game shows, hides or gives another picture.
class Element {
 public:
  const char* Name() const { return spec_->name; }
  const Rect& Bounds() const { return spec_->bounds; }
  const ElementSpec& Spec() const { return *spec_; }
  int Index() const { return index_; }

  bool Visible() const { return visible_; }
  // Shows or hides; writing the value it already has changes nothing.
  void SetVisible(bool visible);

  PictureId Picture() const { return picture_; }
  // Takes a copy of the source element's picture.
  void SetPictureFrom(const Element& source) { SetPicture(source.picture_); }
  // Blank: what lies below shows through.
  void ClearPicture() { SetPicture(kNoPicture); }

  // Drawn at all: shown, a picture element and not blank.
  bool Draws() const { return visible_ && picture_ != kNoPicture && spec_->kind == ElementKind::Picture; }

 private:
  friend class DisplayList;
  void SetPicture(PictureId picture);

  const ElementSpec* spec_ = nullptr;
  DisplayList* owner_ = nullptr;
  int index_ = 0;
  bool visible_ = false;
  bool dirty_ = false;
  PictureId picture_ = kNoPicture;
};

// The elements of one window in creation order (later ones lie above earlier ones). A change marks only that
// element's rectangle dirty; the window takes the dirty rectangles when it repaints.
class DisplayList {
 public:
  static constexpr int kCapacity = 160;

  // Builds the elements from their specs, in order, with their start state.
  DisplayList(const ElementSpec* specs, int count);
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  int Count() const { return count_; }
  Element& At(int i) { return elements_[i]; }
  const Element& At(int i) const { return elements_[i]; }
  // By name; nullptr if there is none. For set-up only.
  Element* Find(const char* name);

  // The topmost shown element whose rectangle holds the point; nullptr if none.
  Element* HitTest(int x, int y);

  // Called once when the list goes from clean to dirty, so a window can schedule one repaint.
  using ChangeListener = void (*)(void* context);
  void SetChangeListener(ChangeListener listener, void* context);

  bool AnyDirty() const { return dirty_count_ > 0; }
  // Writes the rectangles changed since the last call, at most capacity of them, and forgets those; the rest
  // wait for the next call. Returns how many were written.
  int TakeDirty(Rect* out, int capacity);

 private:
  friend class Element;
  void MarkDirty(Element& element);

  Element elements_[kCapacity];
  int count_ = 0;
  int dirty_count_ = 0;
  ChangeListener listener_ = nullptr;
  void* listener_context_ = nullptr;
};

// A repeating timer with the semantics the game relies on.
class Timer {
 public:
  using Handler = void (*)();
  virtual ~Timer() = default;

  virtual const char* Name() const = 0;
  virtual bool Enabled() const = 0;
  // Enabling an enabled timer changes nothing; disabling then enabling restarts a full interval.
  virtual void SetEnabled(bool enabled) = 0;
  virtual int Interval() const = 0;
  // A different value restarts an enabled timer's count from now; the same value changes nothing.
  virtual void SetInterval(int milliseconds) = 0;
  // Milliseconds until the next tick, 0 to Interval; -1 when none is pending (disabled, or no positive interval).
  virtual int Remaining() const = 0;
  // Enabled, with the next tick the given milliseconds from now and every Interval after it; an enabled timer's
  // count starts over. The rules above hold as before: enabling it again changes nothing.
  virtual void StartWithRemaining(int milliseconds) = 0;
  // Grows each time the timer's count starts or repeats, across the backend: of two ticks due at one instant,
  // the one with the lower order fires first.
  virtual std::uint64_t CountOrder() const = 0;
};

class TimerBackend {
 public:
  virtual ~TimerBackend() = default;
  // The timer starts disabled. The backend owns it for its whole life.
  virtual Timer* CreateTimer(const char* name, int interval, Timer::Handler handler) = 0;
};

// One playback device of its own for a wave clip.
class SoundChannel {
 public:
  static constexpr std::size_t kMaxPath = 256;
  virtual ~SoundChannel() = default;

  virtual const char* Name() const = 0;
  // Only records the path for the next Open.
  virtual void SetFileName(const char* path) = 0;
  virtual const char* FileName() const = 0;
  // Closes first; then opens the clip idle at its start. On failure the channel stays closed, ErrorText says why.
  virtual bool Open() = 0;
  virtual bool IsOpen() const = 0;
  // Plays on if playing, resumes where it stopped, rewinds at the end. False on a closed channel.
  virtual bool Play() = 0;
  // Halts and keeps the position. False on a closed channel.
  virtual bool Stop() = 0;
  virtual const char* ErrorText() const = 0;
};

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // The channel starts closed. The backend owns it for its whole life.
  virtual SoundChannel* CreateChannel(const char* name) = 0;
};

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The rest of the world the game touches: clock, random numbers, the one error message, the end of the program.
class Host {
 public:
  virtual ~Host() = default;
  // Local time of day.
  virtual TimeOfDay Now() = 0;
  // Reseeds the random generator from the time of day, to the millisecond.
  virtual void Randomize() = 0;
  // Uniform integer in 0 .. range - 1.
  virtual int Random(int range) = 0;
  // Modal error message box: caption "Error", one OK button; returns when confirmed.
  virtual void ShowError(const char* text) = 0;
  // Asks the application to end once the event loop runs.
  virtual void Terminate() = 0;
};

// Elapsed time, for whatever measures a span (a caption's hold, a fade, a controller's repeat): milliseconds on a
// clock that never goes back, from an arbitrary start. The real one is the process's monotonic clock, the test
// one the virtual time.
class ElapsedClock {
 public:
  virtual ~ElapsedClock() = default;
  virtual std::int64_t Milliseconds() const = 0;
};

// The per-user settings: the best score of each mode, and how the device is shown.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The integer the stored text spells; fallback when absent, not text or not an integer.
  virtual int ReadInteger(const char* name, int fallback) = 0;
  // Stores the decimal text of value under name, creating or replacing it.
  virtual void WriteInteger(const char* name, int value) = 0;
};

// The generator behind Host::Random: a 32-bit linear congruential sequence, cheap and reproducible from a seed.
class RandomSource {
 public:
  void Seed(std::uint32_t seed) { state_ = seed; }
  int Next(int range) {
    state_ = state_ * 134775813u + 1u;
    return range <= 0 ? 0 : static_cast<int>((static_cast<std::uint64_t>(state_) * static_cast<std::uint32_t>(range)) >> 32);
  }

 private:
  std::uint32_t state_ = 0;
};

}  // namespace chompo
