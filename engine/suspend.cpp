// Suspend and resume: one description of the suspended game's fields, walked to write the text and to read it
// back, and the checks a text must pass to be put back.
#include "suspend.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "game.h"
#include "storedinteger.h"

namespace chompo {

namespace {

constexpr char kHeading[] = "Chompo Simulator suspended game";
constexpr char kVersionName[] = "version";
constexpr char kCheckName[] = "check";
// The tune channel, by the name the device gives it.
constexpr char kMusicChannel[] = "MPlayer_Musiche";
constexpr const char* kMusicClips[] = {kStartClip, kErroreClip};
constexpr int kLongestInterval = 60000;  // ms; the game's longest timer waits 9 s

// --- Everything a name in the text stands for ---

constexpr int kMaxLitElements = 128;
constexpr int kGlyphSources = 17;

// The lists a value can name one of, each name kept as its place in its list.
enum class List { Glyphs, Elements, Clips };
struct NameList {
  const char* name[kMaxLitElements];
  int count = 0;
  void Add(const char* n) { name[count++] = n; }
  int Find(std::string_view n) const {
    for (int place = 0; place < count; ++place)
      if (n == name[place]) return place;
    return -1;
  }
};

// Every element whose shown or hidden state carries the game: figures, items, cage, signs and arrow buttons;
// the glyph elements a read-out position copies its picture from; and the lists of their names.
struct Catalogue {
  Element* lit[kMaxLitElements];
  int lit_count = 0;
  Element* glyph[kGlyphSources];
  NameList lists[3];

  Catalogue() {
    for (auto table :
         {&GameState::Omino, &GameState::Gh, &GameState::Punti5, &GameState::Punti10, &GameState::Stelle})
      for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) AddLit((G.*table)[r][c]);
    for (int k = 1; k <= kPostiGabbia; ++k) AddLit(G.GhHome[k]);
    for (Element* e : {Form1.Im_Mela, Form1.Im_Over, Form1.Im_PM, Form1.Puls_Up, Form1.Puls_Down,
                       Form1.Puls_Left, Form1.Puls_Right})
      AddLit(e);
    for (int d = 0; d <= 9; ++d) glyph[d] = G.Num[d];
    Element* const others[] = {Form1.Im_NumA,     Form1.Im_NumD,     Form1.Im_NumO,    Form1.Im_NumP,
                               Form1.Im_NumVite1, Form1.Im_NumVite2, Form1.Im_NumVite3};
    static_assert(10 + static_cast<int>(std::size(others)) == kGlyphSources);
    for (int i = 0; i < 7; ++i) glyph[10 + i] = others[i];

    NamesOf(List::Glyphs).Add("none");  // the position shows nothing
    for (Element* e : glyph) NamesOf(List::Glyphs).Add(e->Name());
    for (int e = 0; e < lit_count; ++e) NamesOf(List::Elements).Add(lit[e]->Name());
    for (const char* clip : kMusicClips) NamesOf(List::Clips).Add(clip);
  }
  void AddLit(Element* element) {
    if (element && lit_count < kMaxLitElements) lit[lit_count++] = element;
  }
  NameList& NamesOf(List list) { return lists[static_cast<int>(list)]; }
  const NameList& NamesOf(List list) const { return lists[static_cast<int>(list)]; }
};

// --- The game between the text and the device ---

struct TimerState {
  bool on = false;
  int interval = 0;
  int remaining = 0;
};

// Everything a text carries. Reading fills it apart from the game, which it reaches only when every check has
// passed; writing fills it from the game first.
struct Staged {
  GameState g;  // the numbers, flags, ghosts, cage and the read-out's phase
  TimerState timer[kNumeroTimer];
  // The timers in the order of their lines: written by when they tick, ties in the order they fire, so that
  // ties fire again in that order when read.
  int timer_order[kNumeroTimer] = {};
  int glyph[kCifreLettura + 1] = {};  // 1..8, by place in List::Glyphs
  bool lit[kMaxLitElements] = {};     // by place in List::Elements
  int music = 0;                      // by place in kMusicClips
};

// Where one value of a line is kept in the staged game.
class Slot {
 public:
  Slot(int* value) : int_(value) {}
  Slot(bool* value) : bool_(value) {}
  Slot(Schermata* value) : screen_(value) {}
  int Get() const { return int_ ? *int_ : bool_ ? (*bool_ ? 1 : 0) : static_cast<int>(*screen_); }
  void Set(int value) const {
    if (int_) *int_ = value;
    if (bool_) *bool_ = value != 0;
    if (screen_) *screen_ = static_cast<Schermata>(value);
  }

 private:
  int* int_ = nullptr;
  bool* bool_ = nullptr;
  Schermata* screen_ = nullptr;
};
using Place = Slot (*)(Staged&, int index);

template <auto member>
Slot InGame(Staged& s, int) {
  return &(s.g.*member);
}
template <auto member>
Slot OfGhost(Staged& s, int k) {
  return &(s.g.Fantasmi[k].*member);
}
template <int slot>
Slot InCage(Staged& s, int) {
  return &s.g.Gabbia[slot];
}
template <auto member>
Slot OfTimer(Staged& s, int i) {
  return &(s.timer[i].*member);
}
Slot GlyphAt(Staged& s, int position) {
  return &s.glyph[position];
}
Slot LitAt(Staged& s, int place) {
  return &s.lit[place];
}
Slot MusicClip(Staged& s, int) {
  return &s.music;
}

// --- The description ---

// One value of a line: an integer within its range, one name of a list, or (as a line's only value) any names
// of a list, each once.
struct Value {
  enum Kind { Integer, Name, Names };
  Place at = nullptr;  // for Names, by place in the list: whether that name is on the line
  Kind kind = Integer;
  int min = 0, max = 0;
  bool up_to_previous = false;  // the range ends at the value before this one
  List list = List::Glyphs;
  const char* unknown = nullptr;  // how a refusal calls a name not in the list
};

constexpr Value Number(Place at, int min, int max) {
  return {.at = at, .min = min, .max = max};
}
constexpr Value Flag(Place at) {
  return Number(at, 0, 1);
}
constexpr Value UpToPrevious(Place at) {
  return {.at = at, .up_to_previous = true};
}
constexpr Value OneOf(Place at, List list, const char* unknown) {
  return {.at = at, .kind = Value::Name, .list = list, .unknown = unknown};
}
constexpr Value AnyOf(Place at, List list, const char* unknown) {
  return {.at = at, .kind = Value::Names, .list = list, .unknown = unknown};
}

const char* TimerName(int i) {
  return DeviceTimer(i)->Name();
}
int* TimerOrder(Staged& s) {
  return s.timer_order;
}

// One line of the text, or with last above first one line an index: Fantasmi1..Fantasmi3.
struct Field {
  const char* name =
      nullptr;  // for an indexed field, the stem the index follows, unless name_of names its lines
  Value values[3] = {};
  int first = 0, last = 0;
  const char* (*name_of)(int index) = nullptr;
  int* (*order)(Staged&) = nullptr;  // the indices in the order of their lines, when not first..last

  int ValueCount() const {
    int n = 0;
    while (n < 3 && values[n].at) ++n;
    return n;
  }
};

// The suspended game, in the order it is written; the reader takes the lines in any order.
constexpr Field kFields[] = {
    {"InGioco", {Flag(InGame<&GameState::InGioco>)}},
    {"PuoMuovere", {Flag(InGame<&GameState::PuoMuovere>)}},
    {"Rigenera", {Flag(InGame<&GameState::Rigenera>)}},
    {"MostraGood", {Flag(InGame<&GameState::MostraGood>)}},
    // The numbers, each with the range a game can reach; outside it the text is damaged.
    {"NumFantasmi", {Number(InGame<&GameState::NumFantasmi>, kFantasmiAmatore, kFantasmiProfessionista)}},
    {"Score", {Number(InGame<&GameState::Score>, 0, kGiroPunteggio - 1)}},
    {"Vite", {Number(InGame<&GameState::Vite>, 1, kViteMassime)}},
    // A threshold only grows once the score has reached it.
    {"ProssimaVita", {Number(InGame<&GameState::ProssimaVita>, 0, kGiroPunteggio - 1 + kPuntiPerVitaExtra)}},
    {"PuntiRimasti", {Number(InGame<&GameState::PuntiRimasti>, 0, kPesoTabellone)}},
    {"ContaMela", {Number(InGame<&GameState::ContaMela>, 0, kPesoPerMela - 1)}},
    {"ValoreMela", {Number(InGame<&GameState::ValoreMela>, 0, kValoreMelaOltre)}},
    // Doubles with each ghost eaten; far above what one power pays, and far from overflowing.
    {"BonusFantasma", {Number(InGame<&GameState::BonusFantasma>, 0, kPrimoBonusFantasma << 8)}},
    {"ContaGood", {Number(InGame<&GameState::ContaGood>, 0, kLampiGood + 1)}},
    {"BonusGood", {Number(InGame<&GameState::BonusGood>, 0, kBonusGood)}},
    {"Pillola", {Number(InGame<&GameState::Pillola>, 0, kBattitiPillola)}},
    {"Livello", {Number(InGame<&GameState::Livello>, 1, kUltimoLivello - 1)}},
    {"OminoX", {Number(InGame<&GameState::OminoX>, 0, kColumns)}},
    {"OminoY", {Number(InGame<&GameState::OminoY>, 0, kRows)}},
    {"UltimoFantasma", {Number(InGame<&GameState::UltimoFantasma>, 0, kFantasmiProfessionista)}},
    {"FantasmaInAttesa", {Number(InGame<&GameState::FantasmaInAttesa>, 0, kFantasmiProfessionista)}},
    // What the read-out stands for, by its place in Schermata: a running game is between the start screen and
    // GOOD.
    {"Lettura",
     {Number(InGame<&GameState::Lettura>, static_cast<int>(Schermata::Inizio),
             static_cast<int>(Schermata::Good))}},
    {.name = "Fantasmi",
     .values = {Number(OfGhost<&Fantasma::X>, 0, kColumns), Number(OfGhost<&Fantasma::Y>, 0, kRows),
                Flag(OfGhost<&Fantasma::Attivo>)},
     .first = 1,
     .last = kFantasmiProfessionista},
    {"Gabbia",
     {Number(InCage<1>, 0, kPostiGabbia), Number(InCage<2>, 0, kPostiGabbia),
      Number(InCage<3>, 0, kPostiGabbia)}},
    // A timer's enabled state, interval and remaining time, under the timer's name.
    {.values = {Flag(OfTimer<&TimerState::on>), Number(OfTimer<&TimerState::interval>, 1, kLongestInterval),
                UpToPrevious(OfTimer<&TimerState::remaining>)},
     .first = 0,
     .last = kNumeroTimer - 1,
     .name_of = TimerName,
     .order = TimerOrder},
    {.name = "NumPos",
     .values = {OneOf(GlyphAt, List::Glyphs, "an unknown glyph for")},
     .first = 1,
     .last = kCifreLettura},
    {"Lit", {AnyOf(LitAt, List::Elements, "an unknown element")}},
    {kMusicChannel, {OneOf(MusicClip, List::Clips, "an unknown clip for")}},
};
constexpr int kFieldCount = static_cast<int>(std::size(kFields));
constexpr int kMaxIndex = 15;
static_assert(kNumeroTimer - 1 <= kMaxIndex && kCifreLettura <= kMaxIndex);

// The field's line name for that index.
std::string_view LineName(const Field& f, int index, char (&buffer)[48]) {
  if (f.name_of) return f.name_of(index);
  if (f.last == f.first) return f.name;
  std::snprintf(buffer, sizeof buffer, "%s%d", f.name, index);
  return buffer;
}

// --- Writing ---

struct TextOut {
  char* out;
  std::size_t capacity;
  std::size_t length = 0;
  // Once set it stays set: later calls to Add do nothing and `length` stops after the last piece
  // that fitted whole. That lets Sospendi_Partita write everything and test for overflow once, at
  // the end.
  bool full = false;

  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (full) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out + length, capacity - length, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, without the closing null. With 10 bytes left and a
    // piece of 10 characters, only 9 are stored, so equality already means the piece was cut.
    if (n < 0 || static_cast<std::size_t>(n) >= capacity - length) {
      full = true;
      return;
    }
    length += static_cast<std::size_t>(n);
  }
};

// The enabled timers by when they tick, ties in the order they fire; then the others in the device's order.
void TimersInTickOrder(int out[kNumeroTimer]) {
  int n = 0;
  for (int i = 0; i < kNumeroTimer; ++i)
    if (DeviceTimer(i)->Remaining() >= 0) out[n++] = i;
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0; --j) {
      const Timer* a = DeviceTimer(out[j - 1]);
      const Timer* b = DeviceTimer(out[j]);
      const bool before = b->Remaining() < a->Remaining() ||
                          (b->Remaining() == a->Remaining() && b->CountOrder() < a->CountOrder());
      if (!before) break;
      std::swap(out[j - 1], out[j]);
    }
  }
  for (int i = 0; i < kNumeroTimer; ++i)
    if (DeviceTimer(i)->Remaining() < 0) out[n++] = i;
}

// The running game staged for writing; false when a read-out position shows a picture the game never copies,
// which there is no name for.
bool Capture(const Catalogue& c, Staged& s) {
  s.g = G;
  for (int i = 0; i < kNumeroTimer; ++i) {
    const Timer* t = DeviceTimer(i);
    const int remaining = t->Remaining();
    s.timer[i] = {remaining >= 0, t->Interval(), remaining >= 0 ? remaining : 0};
  }
  TimersInTickOrder(s.timer_order);
  for (int i = 1; i <= kCifreLettura; ++i) {
    const PictureId picture = G.NumPos[i]->Picture();
    int place = picture == kNoPicture ? 0 : -1;
    for (int f = 0; f < kGlyphSources && place < 0; ++f)
      if (c.glyph[f]->Picture() == picture) place = f + 1;
    if (place < 0) return false;
    s.glyph[i] = place;
  }
  for (int e = 0; e < c.lit_count; ++e) s.lit[e] = c.lit[e]->Visible();
  s.music = std::strcmp(Form1.MPlayer_Musiche->FileName(), kErroreClip) == 0 ? 1 : 0;
  return true;
}

void WriteLine(TextOut& w, const Catalogue& c, const Field& f, int index, Staged& s) {
  char buffer[48];
  const std::string_view name = LineName(f, index, buffer);
  w.Add("%.*s", static_cast<int>(name.size()), name.data());
  for (int v = 0; v < f.ValueCount(); ++v) {
    const Value& value = f.values[v];
    switch (value.kind) {
      case Value::Integer:
        w.Add(" %d", value.at(s, index).Get());
        break;
      case Value::Name:
        w.Add(" %s", c.NamesOf(value.list).name[value.at(s, index).Get()]);
        break;
      case Value::Names:
        for (int place = 0; place < c.NamesOf(value.list).count; ++place)
          if (value.at(s, place).Get()) w.Add(" %s", c.NamesOf(value.list).name[place]);
        break;
    }
  }
  w.Add("\n");
}

// --- Reading ---

// A decimal integer as the writer spells one: an optional minus and one to ten digits.
bool ParseNumber(std::string_view word, int* out) {
  const std::size_t digits = word.size() - (word.starts_with('-') ? 1 : 0);
  return !word.starts_with('+') && digits <= 10 && ParseStoredInteger(word, out);
}

// Exactly eight hexadecimal digits.
bool ParseCheck(std::string_view word, std::uint32_t* out) {
  if (word.size() != 8) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *out, 16);
  return error == std::errc() && end == word.data() + word.size();
}

// One line cut into words at single spaces.
constexpr int kMaxWords = kMaxLitElements + 2;
struct Words {
  std::string_view w[kMaxWords];
  int n = 0;
  bool too_many = false;
};

void Split(const char* p, std::size_t length, Words* words) {
  words->n = 0;
  words->too_many = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && p[i] != ' ') continue;
    if (words->n == kMaxWords) {
      words->too_many = true;
      return;
    }
    words->w[words->n++] = {p + start, i - start};
    start = i + 1;
  }
}

// What has been read so far.
struct Reading {
  Staged s;
  bool seen[kFieldCount][kMaxIndex + 1] = {};
  int lines_of[kFieldCount] = {};  // how many of an ordered field's lines have been read
};

char g_reason[200];

bool Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Refuse(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_reason, sizeof g_reason, format, args);
  va_end(args);
  return false;
}

bool Damaged(int line, const char* what, std::string_view name) {
  // The name as far as it is plain text, for a message that may reach a terminal.
  char shown[41];
  std::size_t n = 0;
  for (; n < name.size() && n < 40; ++n) shown[n] = name[n] > ' ' && name[n] < 127 ? name[n] : '?';
  shown[n] = '\0';
  return Refuse("damaged: line %d: %s \"%s\"", line, what, shown);
}

// One field line into the reading; false with the reason when it does not belong in a suspended game.
bool ReadLine(const Words& words, int line, const Catalogue& c, Reading& r) {
  if (words.too_many) return Refuse("damaged: line %d: too many words", line);
  const std::string_view name = words.w[0];
  for (int fi = 0; fi < kFieldCount; ++fi) {
    const Field& f = kFields[fi];
    for (int index = f.first; index <= f.last; ++index) {
      char buffer[48];
      if (name != LineName(f, index, buffer)) continue;
      if (r.seen[fi][index]) return Damaged(line, "a second", name);
      r.seen[fi][index] = true;
      if (f.order) f.order(r.s)[r.lines_of[fi]++] = index;

      const int count = f.ValueCount();
      const bool names = f.values[0].kind == Value::Names;
      if (!names && words.n != count + 1) return Damaged(line, "the wrong number of values for", name);
      for (int v = 0; v < count; ++v) {
        const Value& value = f.values[v];
        switch (value.kind) {
          case Value::Integer: {
            const int max = value.up_to_previous ? f.values[v - 1].at(r.s, index).Get() : value.max;
            int number = 0;
            if (!ParseNumber(words.w[v + 1], &number) || number < value.min || number > max)
              return Damaged(line, "a value out of range for", name);
            value.at(r.s, index).Set(number);
            break;
          }
          case Value::Name: {
            const int place = c.NamesOf(value.list).Find(words.w[v + 1]);
            if (place < 0) return Damaged(line, value.unknown, name);
            value.at(r.s, index).Set(place);
            break;
          }
          case Value::Names:
            for (int i = 1; i < words.n; ++i) {
              const int place = c.NamesOf(value.list).Find(words.w[i]);
              if (place < 0) return Damaged(line, value.unknown, words.w[i]);
              const Slot named = value.at(r.s, place);
              if (named.Get()) return Damaged(line, "a second", words.w[i]);
              named.Set(1);
            }
            break;
        }
      }
      return true;
    }
  }
  return Damaged(line, "an unknown field", name);
}

bool AllPresent(const Reading& r) {
  for (int fi = 0; fi < kFieldCount; ++fi) {
    for (int index = kFields[fi].first; index <= kFields[fi].last; ++index) {
      char buffer[48];
      const std::string_view name = LineName(kFields[fi], index, buffer);
      if (!r.seen[fi][index])
        return Refuse("damaged: %.*s is missing", static_cast<int>(name.size()), name.data());
    }
  }
  return true;
}

bool OnCell(int row, int column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns && G.Omino[row][column] != nullptr;
}

// --- What the rules can reach ---

using TimerOf = Timer* Components::*;

// The timers that may run while the read-out stands for one phase of a running game, and the phase's own
// timers, of which exactly one runs while it lasts (none listed: no such rule). The clock's timer runs in
// none: a game stops it and the clock does not start while one runs.
struct PhaseTimers {
  Schermata phase;
  const char* name;
  TimerOf may[7];
  TimerOf one_of[2];
};

constexpr PhaseTimers kPhaseTimers[] = {
    {Schermata::Inizio,
     "the start screen",
     {&Components::Timer_MusicaInizio},
     {&Components::Timer_MusicaInizio}},
    // The apple's time outlives a cleared board: 9 s cover the level's end, the intro and the status screen.
    {Schermata::Livello,
     "the level intro",
     {&Components::Timer_MostraLivello, &Components::TimerMela},
     {&Components::Timer_MostraLivello}},
    {Schermata::Stato,
     "the status screen",
     {&Components::Timer_MostraVite, &Components::TimerMela},
     {&Components::Timer_MostraVite}},
    // A return outlives its pause when a second ghost is caught on the same cell as the first returns.
    {Schermata::Gioco,
     "play",
     {&Components::TimerOmino, &Components::TimerMela, &Components::TimerFantasmi, &Components::TimerPillola,
      &Components::TimerLibera, &Components::TimerLibera2, &Components::TimerMangiato},
     {}},
    // The man and the ghosts stand still; the power's beat, the cage and the apple's time go on.
    {Schermata::Bonus,
     "the bonus pause",
     {&Components::Timer_MusicaSpeciale, &Components::TimerMela, &Components::TimerPillola,
      &Components::TimerLibera, &Components::TimerLibera2, &Components::TimerMangiato},
     {&Components::Timer_MusicaSpeciale}},
    // The error tune, then the tune before the next intro.
    {Schermata::VitaPersa,
     "a lost life",
     {&Components::Timer_MusicaErrore, &Components::Timer_MusicaInizio},
     {&Components::Timer_MusicaErrore, &Components::Timer_MusicaInizio}},
    // The GOOD sequence or the tune before the next intro; the apple's time and a return still pending when
    // the board was cleared.
    {Schermata::FineLivello,
     "a cleared board",
     {&Components::Timer_MusicaInizio, &Components::TimerProcGood, &Components::TimerMela,
      &Components::TimerMangiato},
     {&Components::Timer_MusicaInizio, &Components::TimerProcGood}},
    {Schermata::Good,
     "the GOOD sequence",
     {&Components::Timer_MusicaInizio, &Components::TimerProcGood, &Components::TimerMela,
      &Components::TimerMangiato},
     {&Components::TimerProcGood, &Components::Timer_MusicaInizio}},
};

const char* PhaseName(Schermata phase) {
  for (const PhaseTimers& p : kPhaseTimers)
    if (p.phase == phase) return p.name;
  return "no game";
}

int TimerIndex(TimerOf timer) {
  for (int i = 0; i < kNumeroTimer; ++i)
    if (DeviceTimer(i) == Form1.*timer) return i;
  return -1;
}

bool Listed(const TimerOf* list, int count, int timer) {
  for (int n = 0; n < count; ++n)
    if (list[n] && TimerIndex(list[n]) == timer) return true;
  return false;
}

bool Shown(const Staged& s, const Catalogue& c, const Element* element) {
  for (int e = 0; e < c.lit_count; ++e)
    if (c.lit[e] == element) return s.lit[e];
  return false;
}

// The timers against the phase of the read-out, and every timer's interval against the device's.
bool TimersFitThePhase(const Staged& s) {
  const PhaseTimers* rule = nullptr;
  for (const PhaseTimers& p : kPhaseTimers)
    if (p.phase == s.g.Lettura) rule = &p;
  if (!rule) return Refuse("damaged: no game was running");
  int own = 0;
  for (int i = 0; i < kNumeroTimer; ++i) {
    if (s.timer[i].on && !Listed(rule->may, static_cast<int>(std::size(rule->may)), i))
      return Refuse("damaged: %s runs during %s", TimerName(i), rule->name);
    if (s.timer[i].on && Listed(rule->one_of, 2, i)) ++own;
  }
  if (rule->one_of[0] && own != 1)
    return Refuse("damaged: %s with %s of its timers running", rule->name, own == 0 ? "none" : "both");

  // Only the start tune changes its interval: the long wait before a game's first level, then the short one.
  const int start_tune = TimerIndex(&Components::Timer_MusicaInizio);
  for (int i = 0; i < kNumeroTimer; ++i) {
    const int interval = i != start_tune                    ? DeviceTimer(i)->Interval()
                         : s.g.Lettura == Schermata::Inizio ? kAttesaInizioPartita
                                                            : kAttesaInizioLivello;
    if (s.timer[i].interval != interval)
      return Refuse("damaged: %s has an interval of %d ms, not %d", TimerName(i), s.timer[i].interval,
                    interval);
  }
  return true;
}

bool Running(const Staged& s, TimerOf timer) {
  return s.timer[TimerIndex(timer)].on;
}

// The flags and counters of play against the phase and its timers.
bool PlayFitsThePhase(const Staged& s) {
  const GameState& g = s.g;
  const Schermata phase = g.Lettura;
  const bool play = phase == Schermata::Gioco;
  const bool cleared = g.PuntiRimasti == 0;

  // The step gate: open, or shut with its timer running, and only in play.
  if (g.PuoMuovere && !play) return Refuse("damaged: the man may move outside play");
  if (play && g.PuoMuovere == Running(s, &Components::TimerOmino))
    return Refuse("damaged: PuoMuovere disagrees with TimerOmino");

  // A cleared board ends the level at the step gate's next tick and stays cleared until the next intro.
  if (cleared != (phase == Schermata::FineLivello || phase == Schermata::Good || (play && cleared)))
    return Refuse("damaged: PuntiRimasti %d during %s", g.PuntiRimasti, PhaseName(phase));
  if (play && cleared) {
    for (TimerOf t : {&Components::TimerFantasmi, &Components::TimerPillola, &Components::TimerLibera,
                      &Components::TimerLibera2})
      if (Running(s, t)) return Refuse("damaged: a cleared board still in play");
    if (!Running(s, &Components::TimerOmino))
      return Refuse("damaged: a cleared board whose level never ends");
  }
  if (play && !cleared && !Running(s, &Components::TimerFantasmi))
    return Refuse("damaged: play with the ghosts' beat stopped");

  // Power lasts as long as its beat; a life is only lost without it.
  const bool power_beat = Running(s, &Components::TimerPillola);
  if ((play || phase == Schermata::Bonus) && !cleared && (g.Pillola != 0) != power_beat)
    return Refuse("damaged: Pillola %d with its timer %s", g.Pillola, power_beat ? "running" : "stopped");
  if (phase == Schermata::VitaPersa && g.Pillola != 0) return Refuse("damaged: a life lost with power");

  // The board is laid again at the next intro; before it only after a life lost, or before the first game.
  if (!g.Rigenera && phase != Schermata::Inizio &&
      !(phase == Schermata::VitaPersa && Running(s, &Components::Timer_MusicaInizio)))
    return Refuse("damaged: Rigenera 0 during %s", PhaseName(phase));

  // One power pays the first bonus, then twice as much for each ghost it catches: three at most.
  bool doubled = g.BonusFantasma == 0;
  for (int k = 0; k <= kFantasmiProfessionista; ++k)
    doubled = doubled || g.BonusFantasma == kPrimoBonusFantasma << k;
  if (!doubled) return Refuse("damaged: BonusFantasma %d is no bonus one power pays", g.BonusFantasma);
  return true;
}

// Every ghost of the mode in the cage or on the board, and what the board and the cage show of them.
bool GhostsFitThePhase(const Staged& s, const Catalogue& c) {
  const GameState& g = s.g;
  const Schermata phase = g.Lettura;
  const bool play = phase == Schermata::Gioco || phase == Schermata::Bonus;
  // Lost lives keep the ghosts where they were caught, shown until the error tune ends.
  const bool caught = phase == Schermata::VitaPersa && Running(s, &Components::Timer_MusicaErrore);

  bool caged[kFantasmiProfessionista + 1] = {};
  for (int k = 1; k <= kPostiGabbia; ++k) caged[g.Gabbia[k]] = true;
  // The ghost eaten last, shown where it was caught until it goes back into the cage.
  const int returning = Running(s, &Components::TimerMangiato) ? g.UltimoFantasma : 0;
  if (Running(s, &Components::TimerMangiato)) {
    const int n = g.UltimoFantasma;
    if (n == 0 || n > g.NumFantasmi || caged[n] || g.Fantasmi[n].Attivo || g.FantasmaInAttesa == n ||
        g.Fantasmi[n].X == 0)
      return Refuse("damaged: ghost %d cannot be on its way back to the cage", n);
  }
  // A game's first release names the last ghost out; until then it may name one of an earlier game.
  if (g.UltimoFantasma > g.NumFantasmi) {
    for (int k = 1; k <= g.NumFantasmi; ++k)
      if (!caged[k]) return Refuse("damaged: UltimoFantasma %d with ghost %d out", g.UltimoFantasma, k);
  }

  bool out[kFantasmiProfessionista + 1] = {};
  for (int k = 1; k <= g.NumFantasmi; ++k) {
    const Fantasma& f = g.Fantasmi[k];
    const bool on_board = f.Attivo || g.FantasmaInAttesa == k || returning == k;
    if (play && on_board == caged[k])
      return Refuse(on_board ? "damaged: ghost %d is both in the cage and on the board"
                             : "damaged: ghost %d is neither in the cage nor on the board",
                    k);
    if (phase == Schermata::VitaPersa && f.Attivo)
      return Refuse("damaged: ghost %d walks after a lost life", k);
    out[k] = play ? on_board : caught && !caged[k];
  }
  for (int r = 1; r <= kRows; ++r) {
    for (int col = 1; col <= kColumns; ++col) {
      if (!G.Gh[r][col] || !Shown(s, c, G.Gh[r][col])) continue;
      bool stands = false;
      for (int k = 1; k <= g.NumFantasmi; ++k)
        stands = stands || (out[k] && g.Fantasmi[k].Y == r && g.Fantasmi[k].X == col);
      if (!stands) return Refuse("damaged: a ghost is shown on cell %d%d where none stands", r, col);
    }
  }
  // The error tune's end darkens the cage until the next intro fills it.
  const bool dark = phase == Schermata::VitaPersa && !caught;
  for (int k = 1; k <= kPostiGabbia; ++k)
    if (Shown(s, c, G.GhHome[k]) != (!dark && g.Gabbia[k] != 0))
      return Refuse("damaged: cage slot %d is shown %s", k, Shown(s, c, G.GhHome[k]) ? "lit" : "dark");

  // The apple goes when its time is up, or stays shown after a lost life until the error tune ends.
  if (Shown(s, c, Form1.Im_Mela) && !Running(s, &Components::TimerMela) && phase != Schermata::VitaPersa)
    return Refuse("damaged: the apple is shown with no time to go");
  return true;
}

// What the rules keep true in every running game and what the game's procedures index by: a text that breaks
// it did not come from a game.
bool Consistent(const Staged& s, const Catalogue& c) {
  const GameState& g = s.g;
  if (!g.InGioco) return Refuse("damaged: no game was running");
  for (int k = 1; k <= 3; ++k) {
    const Fantasma& f = g.Fantasmi[k];
    const bool nowhere = f.X == 0 && f.Y == 0;  // never out of the cage since the program started
    if (!(nowhere ? !f.Attivo : OnCell(f.Y, f.X))) return Refuse("damaged: ghost %d is not on a cell", k);
  }
  bool caged[4] = {};
  for (int k = 1; k <= 3; ++k) {
    const int n = g.Gabbia[k];
    if (n == 0) continue;
    if (n > g.NumFantasmi || caged[n]) return Refuse("damaged: cage slot %d holds ghost %d", k, n);
    if (g.Fantasmi[n].Attivo) return Refuse("damaged: ghost %d walks and waits in the cage", n);
    caged[n] = true;
  }
  if (const int n = g.FantasmaInAttesa; n != 0) {
    const Fantasma& f = g.Fantasmi[n];
    // A game's start keeps the ghost an earlier game left at the door, until the first intro clears it.
    if ((n > g.NumFantasmi && g.Lettura != Schermata::Inizio) || f.Attivo || f.X != kPortaX || f.Y != kPortaY)
      return Refuse("damaged: ghost %d does not wait at the cage's door", n);
  }

  if (!OnCell(g.OminoY, g.OminoX)) {
    // Only before the first start of play since the program started has the man no cell: nothing of play
    // runs.
    bool play = g.OminoX != 0 || g.OminoY != 0 || g.PuoMuovere;
    for (int i = 0; i < kNumeroTimer; ++i) {
      const Timer* t = DeviceTimer(i);
      const bool phase =
          t == Form1.Timer_MusicaInizio || t == Form1.Timer_MostraLivello || t == Form1.Timer_MostraVite;
      play = play || (s.timer[i].on && !phase);
    }
    if (play) return Refuse("damaged: the man is not on a cell");
  }

  int weight = 0, men = 0;
  for (int e = 0; e < c.lit_count; ++e) {
    if (!s.lit[e]) continue;
    const Element* element = c.lit[e];
    for (int r = 1; r <= kRows; ++r) {
      for (int col = 1; col <= kColumns; ++col) {
        if (element == G.Punti5[r][col]) weight += kPunto.weight;
        if (element == G.Punti10[r][col]) weight += kBarra.weight;
        if (element == G.Stelle[r][col]) weight += kStella.weight;
        if (element == G.Omino[r][col]) men += (r == g.OminoY && col == g.OminoX) ? 1 : 2;
      }
    }
  }
  if (weight != g.PuntiRimasti)
    return Refuse("damaged: the items shown weigh %d, PuntiRimasti says %d", weight, g.PuntiRimasti);
  if (men > 1) return Refuse("damaged: a man is shown away from OminoX, OminoY");

  if (g.BonusGood % kPassoBonusGood != 0) return Refuse("damaged: BonusGood is not a step of the GOOD count");
  return TimersFitThePhase(s) && PlayFitsThePhase(s) && GhostsFitThePhase(s, c);
}

void Apply(const Staged& s, const Catalogue& c) {
  G = s.g;
  for (int e = 0; e < c.lit_count; ++e) c.lit[e]->SetVisible(s.lit[e]);
  for (int i = 1; i <= kCifreLettura; ++i) {
    if (s.glyph[i] > 0)
      G.NumPos[i]->SetPictureFrom(*c.glyph[s.glyph[i] - 1]);
    else
      G.NumPos[i]->ClearPicture();
  }

  for (int i = 0; i < kNumeroTimer; ++i) {
    DeviceTimer(i)->SetEnabled(false);
    DeviceTimer(i)->SetInterval(s.timer[i].interval);
  }
  // Started by when they tick, ties in the order of their lines: the order they fired in before.
  bool started[kNumeroTimer] = {};
  for (;;) {
    int next = -1;
    for (int n = 0; n < kNumeroTimer; ++n) {
      const int i = s.timer_order[n];
      if (!s.timer[i].on || started[i]) continue;
      if (next < 0 || s.timer[i].remaining < s.timer[next].remaining) next = i;
    }
    if (next < 0) break;
    started[next] = true;
    DeviceTimer(next)->StartWithRemaining(s.timer[next].remaining);
  }

  SoundChannel* music = Form1.MPlayer_Musiche;
  const char* clip = kMusicClips[s.music];
  if (std::strcmp(music->FileName(), clip) != 0) {
    music->SetFileName(clip);
    music->Open();  // a clip that cannot be opened leaves the channel closed, as during play
  }
}

}  // namespace

std::uint32_t SuspendChecksum(const char* text, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= static_cast<unsigned char>(text[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::size_t SuspendGame(char* out, std::size_t capacity) {
  if (!G.InGioco || capacity == 0) return 0;
  const Catalogue catalogue;
  static Staged s;  // the game's tables: kept off the stack
  s = Staged{};
  if (!Capture(catalogue, s)) return 0;

  TextOut w{out, capacity};
  w.Add("%s\n%s %d\n", kHeading, kVersionName, kSuspendedGameVersion);
  for (const Field& f : kFields)
    for (int n = 0; n <= f.last - f.first; ++n)
      WriteLine(w, catalogue, f, f.order ? f.order(s)[n] : f.first + n, s);
  w.Add("%s %08x\n", kCheckName, static_cast<unsigned>(SuspendChecksum(out, w.length)));
  return w.full ? 0 : w.length;
}

bool ResumeGame(const char* text, std::size_t length, const char** why) {
  *why = g_reason;
  if (!G.Omino[kPartenzaY][kPartenzaX] || !G.NumPos[kCifreLettura])
    return Refuse("the device is not set up yet");
  if (G.InGioco) return Refuse("a game is running");
  if (length > kMaxSuspendedGame) return Refuse("too large to be a suspended game (%zu bytes)", length);

  // Lines: each ends in a newline, the last one included.
  constexpr int kMaxLines = 64;
  const char* start[kMaxLines];
  std::size_t len[kMaxLines];
  int lines = 0;
  for (std::size_t i = 0, from = 0; i < length; ++i) {
    if (text[i] != '\n') continue;
    if (lines == kMaxLines) return Refuse("damaged: too many lines");
    start[lines] = text + from;
    len[lines++] = i - from;
    from = i + 1;
  }
  const bool whole = length > 0 && text[length - 1] == '\n';
  if (lines == 0 || std::string_view(start[0], len[0]) != kHeading)
    return Refuse("not a suspended game of Chompo Simulator");

  static Words words;  // a few kilobytes: kept off the stack
  int version = 0;
  if (lines >= 2) Split(start[1], len[1], &words);
  if (lines < 2 || words.too_many || words.n != 2 || words.w[0] != kVersionName ||
      !ParseNumber(words.w[1], &version))
    return Refuse("damaged: no version line");
  if (version != kSuspendedGameVersion)
    return Refuse("written by another version of the program (version %d; this one reads version %d)",
                  version, kSuspendedGameVersion);

  Split(start[lines - 1], len[lines - 1], &words);
  std::uint32_t sum = 0;
  if (!whole || lines < 3 || words.too_many || words.n != 2 || words.w[0] != kCheckName ||
      !ParseCheck(words.w[1], &sum))
    return Refuse("damaged: it does not end with its check line");
  const std::size_t body = static_cast<std::size_t>(start[lines - 1] - text);
  if (SuspendChecksum(text, body) != sum) return Refuse("damaged: the check sum does not match");

  static Reading r;
  r = Reading{};
  r.s.g = G;
  const Catalogue catalogue;
  for (int i = 2; i < lines - 1; ++i) {
    Split(start[i], len[i], &words);
    if (!ReadLine(words, i + 1, catalogue, r)) return false;
  }
  if (!AllPresent(r) || !Consistent(r.s, catalogue)) return false;
  Apply(r.s, catalogue);
  return true;
}

}  // namespace chompo
