// Suspend and resume: the running game as text of named fields, and the checks a text must pass to be put
// back.
#include "suspend.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "game.h"

namespace chompo {

namespace {

// Turns the running game into lines of named fields and puts such a text back. Sospendi_Partita
// writes `G`, the timers, the read-out's glyphs, the lit elements and the music clip, and closes
// with a check sum. Riprendi_Partita goes the other way in stages: it splits the text, tests
// header, version and check sum, reads each line into a separate Lettura, and looks for gaps and
// contradictions. Applica, the last stage, is the one that changes `G` and the device, so a
// refused text leaves both as they were.
constexpr char kIntestazione[] = "Chompo Simulator suspended game";

// The game's numbers, each with the range a game can reach; outside it the text is damaged.
struct CampoNumero {
  const char* name;
  // A pointer to member, so one table row serves both `G` when writing and the Lettura's own
  // GameState when reading.
  int GameState::*field;
  int min, max;
};
// Writing, reading and the check for missing fields all walk this table, so a new row makes every
// text written before it fail as incomplete. The high scores have no row: they keep the values the
// program holds when the game is resumed.
constexpr CampoNumero kNumeri[] = {
    {"NumFantasmi", &GameState::NumFantasmi, kFantasmiAmatore, kFantasmiProfessionista},
    {"Score", &GameState::Score, 0, kGiroPunteggio - 1},
    {"Vite", &GameState::Vite, 1, kViteMassime},
    // A threshold only grows once the score has reached it.
    {"ProssimaVita", &GameState::ProssimaVita, 0, kGiroPunteggio - 1 + kPuntiPerVitaExtra},
    {"PuntiRimasti", &GameState::PuntiRimasti, 0, kPesoTabellone},
    {"ContaMela", &GameState::ContaMela, 0, kPesoPerMela - 1},
    {"ValoreMela", &GameState::ValoreMela, 0, kValoreMelaOltre},
    // Doubles with each ghost eaten; far above what one power pays, and far from overflowing.
    {"BonusFantasma", &GameState::BonusFantasma, 0, kPrimoBonusFantasma << 8},
    {"ContaGood", &GameState::ContaGood, 0, kLampiGood + 1},
    {"BonusGood", &GameState::BonusGood, 0, kBonusGood},
    {"Pillola", &GameState::Pillola, 0, kBattitiPillola},
    {"Livello", &GameState::Livello, 1, kUltimoLivello - 1},
    {"OminoX", &GameState::OminoX, 0, kColumns},
    {"OminoY", &GameState::OminoY, 0, kRows},
    {"UltimoFantasma", &GameState::UltimoFantasma, 0, kFantasmiProfessionista},
    {"FantasmaInAttesa", &GameState::FantasmaInAttesa, 0, kFantasmiProfessionista},
};
constexpr int kNumNumeri = static_cast<int>(std::size(kNumeri));

struct CampoFlag {
  const char* name;
  bool GameState::*field;
};
constexpr CampoFlag kFlags[] = {
    {"InGioco", &GameState::InGioco},
    {"PuoMuovere", &GameState::PuoMuovere},
    {"Rigenera", &GameState::Rigenera},
    {"MostraGood", &GameState::MostraGood},
};
constexpr int kNumFlags = static_cast<int>(std::size(kFlags));

// Entry 0 is a filler, because ghosts and read-out positions are numbered from 1.
constexpr const char* kNomiFantasmi[] = {"", "Fantasmi1", "Fantasmi2", "Fantasmi3"};
constexpr const char* kNomiNumPos[] = {"",        "NumPos1", "NumPos2", "NumPos3", "NumPos4",
                                       "NumPos5", "NumPos6", "NumPos7", "NumPos8"};
constexpr const char* kNomeGabbia = "Gabbia";
// What the read-out stands for, by its place in Schermata: a running game is between the start screen and GOOD.
constexpr const char* kNomeSchermata = "Lettura";
constexpr int kPrimaSchermataInGioco = static_cast<int>(Schermata::Inizio);
constexpr int kUltimaSchermataInGioco = static_cast<int>(Schermata::Good);
constexpr const char* kNomeLit = "Lit";
constexpr const char* kNomeMusiche = "MPlayer_Musiche";
constexpr const char* kNomeCheck = "check";
// A Lettura keeps the clip as an index into this array, and Applica turns the index back into the
// file name.
constexpr const char* kClipMusiche[] = {kStartClip, kErroreClip};
constexpr int kMaxIntervallo = 60000;  // ms; the game's longest timer waits 9 s

// Every element whose shown or hidden state carries the game: figures, items, cage, signs and arrow buttons.
constexpr int kMaxSegmenti = 128;
struct Segmenti {
  Element* e[kMaxSegmenti];
  int n = 0;
  // Null entries are skipped, so table places without a cell take no room. The list has to fit in
  // kMaxSegmenti, since whatever comes after that is left out.
  void Add(Element* element) {
    if (element && n < kMaxSegmenti) e[n++] = element;
  }
};

// Lettura::lit is indexed by position in this list, so Leggi_Campo, Coerente and Applica must all
// be given the same one. The text itself names the elements, so the order here is no part of the
// format.
Segmenti Segmenti_DiGioco() {
  Segmenti s;
  for (auto table :
       {&GameState::Omino, &GameState::Gh, &GameState::Punti5, &GameState::Punti10, &GameState::Stelle})
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c) s.Add((G.*table)[r][c]);
  for (int k = 1; k <= 3; ++k) s.Add(G.GhHome[k]);
  for (Element* e : {Form1.Im_Mela, Form1.Im_Over, Form1.Im_PM, Form1.Puls_Up, Form1.Puls_Down,
                     Form1.Puls_Left, Form1.Puls_Right})
    s.Add(e);
  return s;
}

// The glyph elements a read-out position copies its picture from.
constexpr int kNumFonti = 17;
// Digits fill places 0 to 9, then four letters and three bar glyphs fill 10 to 16, which makes the
// 17 of kNumFonti. Sospendi_Partita takes the first entry whose picture matches the one in a
// position.
void Fonti(Element* out[kNumFonti]) {
  for (int d = 0; d <= 9; ++d) out[d] = G.Num[d];
  Element* const others[] = {Form1.Im_NumA,     Form1.Im_NumD,     Form1.Im_NumO,    Form1.Im_NumP,
                             Form1.Im_NumVite1, Form1.Im_NumVite2, Form1.Im_NumVite3};
  for (int i = 0; i < 7; ++i) out[10 + i] = others[i];
}

// The bounds come first because the last test indexes the table with them. A place counts as a
// cell when the man has an element there, so a row and column inside the grid can still be
// refused.
bool Cella(int row, int column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns && G.Omino[row][column] != nullptr;
}

// --- Writing ---

struct Scrittore {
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
void Timer_InOrdine(Timer* out[kNumeroTimer]) {
  int n = 0;
  // A negative Remaining() is taken here as the mark of a timer that is not running.
  for (int i = 0; i < kNumeroTimer; ++i)
    if (Timer_Dispositivo(i)->Remaining() >= 0) out[n++] = Timer_Dispositivo(i);
  // An insertion sort on time left, then on CountOrder. Timers with 300 ms (order 5), 100 ms
  // (order 7) and 300 ms (order 2) come out as 100, then 300 of order 2, then 300 of order 5.
  for (int i = 1; i < n; ++i) {
    for (int j = i; j > 0; --j) {
      Timer* a = out[j - 1];
      Timer* b = out[j];
      const bool before = b->Remaining() < a->Remaining() ||
                          (b->Remaining() == a->Remaining() && b->CountOrder() < a->CountOrder());
      if (!before) break;
      out[j - 1] = b;
      out[j] = a;
    }
  }
  // The stopped timers fill the rest of the array, because a text must hold a line for all
  // fourteen.
  for (int i = 0; i < kNumeroTimer; ++i)
    if (Timer_Dispositivo(i)->Remaining() < 0) out[n++] = Timer_Dispositivo(i);
}

// --- Reading ---

struct Parola {
  // Points into the text being read and has no closing null, so a word is valid only as long as
  // that text, and Is must compare lengths before bytes.
  const char* p = nullptr;
  int n = 0;
  bool Is(const char* s) const {
    return std::strlen(s) == static_cast<std::size_t>(n) && std::memcmp(p, s, n) == 0;
  }
};

bool Intero(Parola w, int* out) {
  int i = 0;
  const bool negative = w.n > 0 && w.p[0] == '-';
  if (negative) i = 1;
  // Ten digits are enough for any int and cannot overflow the long long below. An empty word, a
  // lone minus sign and a leading plus are all refused; 2147483647 passes and 2147483648 fails the
  // range test further down.
  if (w.n - i < 1 || w.n - i > 10) return false;
  long long v = 0;
  for (; i < w.n; ++i) {
    if (w.p[i] < '0' || w.p[i] > '9') return false;
    v = v * 10 + (w.p[i] - '0');
  }
  if (negative) v = -v;
  if (v < -2147483647LL - 1 || v > 2147483647LL) return false;
  *out = static_cast<int>(v);
  return true;
}

// Exactly eight hexadecimal digits.
bool Esadecimale(Parola w, std::uint32_t* out) {
  if (w.n != 8) return false;
  std::uint32_t v = 0;
  for (int i = 0; i < w.n; ++i) {
    const char c = w.p[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    // Each digit adds four bits, so eight digits fill the 32 exactly. After "c4" the value is 12 *
    // 16 + 4 = 196.
    v = v << 4 | static_cast<std::uint32_t>(digit);
  }
  *out = v;
  return true;
}

// One line cut into words at single spaces.
constexpr int kMaxParole = kMaxSegmenti + 2;
// Room for the longest line, Lit, which is its name followed by as many as kMaxSegmenti element
// names.
struct Riga {
  Parola w[kMaxParole];
  int n = 0;
  bool troppe = false;
};

void Dividi(const char* p, std::size_t length, Riga* riga) {
  riga->n = 0;
  riga->troppe = false;
  std::size_t start = 0;
  // Runs one place past the last character so that the end of the line closes the final word. Two
  // spaces in a row give an empty word between them, and an empty line gives one empty word, so
  // w[0] is always set for Leggi_Campo.
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length && p[i] != ' ') continue;
    if (riga->n == kMaxParole) {
      riga->troppe = true;
      return;
    }
    riga->w[riga->n++] = {p + start, static_cast<int>(i - start)};
    start = i + 1;
  }
}

struct TimerLetto {
  bool seen = false;
  bool on = false;
  int interval = 0, remaining = 0;
  // Where the timer's line stood in the text. Sospendi_Partita writes running timers in firing
  // order, so this settles ties between equal remaining times.
  int line = 0;
};

// Everything read, kept apart from the game until every check has passed.
struct Lettura {
  GameState g;
  bool numero_visto[kNumNumeri] = {};
  bool flag_visto[kNumFlags] = {};
  bool fantasma_visto[4] = {};
  bool gabbia_vista = false;
  bool schermata_vista = false;
  bool numpos_visto[9] = {};
  // Null stands for a blank position, written as "none"; numpos_visto tells that apart from a line
  // that never came.
  Element* glifo[9] = {};
  TimerLetto timer[kNumeroTimer];
  bool lit_visto = false;
  bool lit[kMaxSegmenti] = {};
  int musiche = -1;  // index in kClipMusiche
};

// One buffer for every refusal: the reason handed out through `why` lasts until the next refusal
// overwrites it.
char g_motivo[200];

bool Rifiuta(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns false in every case, so a check can record its reason and fail in a single return
// statement.
bool Rifiuta(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_motivo, sizeof g_motivo, format, args);
  va_end(args);
  return false;
}

bool Danneggiato(int line, const char* what, Parola name) {
  // The name as far as it is plain text, for a message that may reach a terminal.
  char shown[41];
  int n = 0;
  for (; n < name.n && n < 40; ++n) shown[n] = name.p[n] > ' ' && name.p[n] < 127 ? name.p[n] : '?';
  shown[n] = '\0';
  return Rifiuta("damaged: line %d: %s \"%s\"", line, what, shown);
}

// One field line into the reading; false with the reason when it does not belong in a suspended game.
bool Leggi_Campo(const Riga& r, int line, const Segmenti& segmenti, Element* const fonti[kNumFonti],
                 Lettura& l) {
  if (r.troppe) return Rifiuta("damaged: line %d: too many words", line);
  const Parola name = r.w[0];
  auto once = [&](bool& seen) {
    if (seen) return Danneggiato(line, "a second", name);
    seen = true;
    return true;
  };
  // Must pass before `number` runs: the Riga is reused from line to line, so a word beyond r.n
  // would still be one of an earlier line. The field's own name is not counted in `words`.
  auto count = [&](int words) {
    if (r.n == words + 1) return true;
    return Danneggiato(line, "the wrong number of values for", name);
  };
  // The value is stored before its range is tested, so an out-of-range number can land in the
  // reading. The refusal ends the whole resume, and that reading is never applied.
  auto number = [&](int i, int min, int max, int* out) {
    if (!Intero(r.w[i], out) || *out < min || *out > max)
      return Danneggiato(line, "a value out of range for", name);
    return true;
  };

  for (int i = 0; i < kNumNumeri; ++i) {
    if (!name.Is(kNumeri[i].name)) continue;
    return once(l.numero_visto[i]) && count(1) &&
           number(1, kNumeri[i].min, kNumeri[i].max, &(l.g.*kNumeri[i].field));
  }
  for (int i = 0; i < kNumFlags; ++i) {
    if (!name.Is(kFlags[i].name)) continue;
    int v = 0;
    if (!(once(l.flag_visto[i]) && count(1) && number(1, 0, 1, &v))) return false;
    l.g.*kFlags[i].field = v != 0;
    return true;
  }
  for (int k = 1; k <= 3; ++k) {
    if (!name.Is(kNomiFantasmi[k])) continue;
    Fantasma& f = l.g.Fantasmi[k];
    int attivo = 0;
    // Zero is let through for column and row because a ghost that has not yet left the cage has no
    // place. Coerente decides whether the pair makes sense.
    if (!(once(l.fantasma_visto[k]) && count(3) && number(1, 0, kColumns, &f.X) &&
          number(2, 0, kRows, &f.Y) && number(3, 0, 1, &attivo)))
      return false;
    f.Attivo = attivo != 0;
    return true;
  }
  if (name.Is(kNomeSchermata)) {
    int v = 0;
    if (!(once(l.schermata_vista) && count(1) && number(1, kPrimaSchermataInGioco, kUltimaSchermataInGioco, &v)))
      return false;
    l.g.Lettura = static_cast<Schermata>(v);
    return true;
  }
  if (name.Is(kNomeGabbia)) {
    return once(l.gabbia_vista) && count(3) && number(1, 0, 3, &l.g.Gabbia[1]) &&
           number(2, 0, 3, &l.g.Gabbia[2]) && number(3, 0, 3, &l.g.Gabbia[3]);
  }
  for (int i = 1; i <= 8; ++i) {
    if (!name.Is(kNomiNumPos[i])) continue;
    if (!(once(l.numpos_visto[i]) && count(1))) return false;
    if (r.w[1].Is("none")) return true;
    for (int f = 0; f < kNumFonti; ++f) {
      if (r.w[1].Is(fonti[f]->Name())) {
        l.glifo[i] = fonti[f];
        return true;
      }
    }
    return Danneggiato(line, "an unknown glyph for", name);
  }
  for (int i = 0; i < kNumeroTimer; ++i) {
    if (!name.Is(Timer_Dispositivo(i)->Name())) continue;
    TimerLetto& t = l.timer[i];
    int on = 0;
    // The interval is read before the remaining time because it is the upper limit for it: values
    // 1 600 250 pass, while 1 600 700 are refused. A stopped timer needs a valid interval too,
    // since Applica sets it on all of them.
    if (!(once(t.seen) && count(3) && number(1, 0, 1, &on) && number(2, 1, kMaxIntervallo, &t.interval) &&
          number(3, 0, t.interval, &t.remaining)))
      return false;
    t.on = on != 0;
    t.line = line;
    return true;
  }
  if (name.Is(kNomeLit)) {
    // No word count here: any number of elements may be lit, including none. Each name must be
    // known and appear once.
    if (!once(l.lit_visto)) return false;
    for (int i = 1; i < r.n; ++i) {
      int found = -1;
      for (int s = 0; s < segmenti.n && found < 0; ++s)
        if (r.w[i].Is(segmenti.e[s]->Name())) found = s;
      if (found < 0) return Danneggiato(line, "an unknown element", r.w[i]);
      if (l.lit[found]) return Danneggiato(line, "a second", r.w[i]);
      l.lit[found] = true;
    }
    return true;
  }
  if (name.Is(kNomeMusiche)) {
    bool seen = l.musiche >= 0;
    if (!(once(seen) && count(1))) return false;
    for (int i = 0; i < 2; ++i)
      if (r.w[1].Is(kClipMusiche[i])) l.musiche = i;
    return l.musiche >= 0 || Danneggiato(line, "an unknown clip for", name);
  }
  return Danneggiato(line, "an unknown field", name);
}

// Leggi_Campo refuses a field that comes twice and this refuses one that never came, so each is
// present exactly once. The order of the lines is free, except that it breaks ties between timers.
bool Tutti_Presenti(const Lettura& l) {
  for (int i = 0; i < kNumNumeri; ++i)
    if (!l.numero_visto[i]) return Rifiuta("damaged: %s is missing", kNumeri[i].name);
  for (int i = 0; i < kNumFlags; ++i)
    if (!l.flag_visto[i]) return Rifiuta("damaged: %s is missing", kFlags[i].name);
  for (int k = 1; k <= 3; ++k)
    if (!l.fantasma_visto[k]) return Rifiuta("damaged: %s is missing", kNomiFantasmi[k]);
  for (int i = 1; i <= 8; ++i)
    if (!l.numpos_visto[i]) return Rifiuta("damaged: %s is missing", kNomiNumPos[i]);
  for (int i = 0; i < kNumeroTimer; ++i)
    if (!l.timer[i].seen) return Rifiuta("damaged: %s is missing", Timer_Dispositivo(i)->Name());
  if (!l.gabbia_vista) return Rifiuta("damaged: %s is missing", kNomeGabbia);
  if (!l.schermata_vista) return Rifiuta("damaged: %s is missing", kNomeSchermata);
  if (!l.lit_visto) return Rifiuta("damaged: %s is missing", kNomeLit);
  if (l.musiche < 0) return Rifiuta("damaged: %s is missing", kNomeMusiche);
  return true;
}

// What the rules keep true in every running game and what the game's procedures index by: a text that breaks
// it did not come from a game.
bool Coerente(const Lettura& l, const Segmenti& segmenti) {
  const GameState& g = l.g;
  if (!g.InGioco) return Rifiuta("damaged: no game was running");
  for (int k = 1; k <= 3; ++k) {
    const Fantasma& f = g.Fantasmi[k];
    const bool nowhere = f.X == 0 && f.Y == 0;  // never out of the cage since the program started
    // A ghost without a place must be inactive, as the ghost step would look up tables at its row
    // and column. Any other ghost, walking or not, needs a real cell.
    if (!(nowhere ? !f.Attivo : Cella(f.Y, f.X))) return Rifiuta("damaged: ghost %d is not on a cell", k);
  }
  bool caged[4] = {};
  for (int k = 1; k <= 3; ++k) {
    const int n = g.Gabbia[k];
    if (n == 0) continue;
    // Leggi_Campo has already kept `n` within 0 to 3, so it can index `caged`. In a game with two
    // ghosts a slot holding ghost 3 is refused, and so is the same ghost in two slots.
    if (n > g.NumFantasmi || caged[n]) return Rifiuta("damaged: cage slot %d holds ghost %d", k, n);
    if (g.Fantasmi[n].Attivo) return Rifiuta("damaged: ghost %d walks and waits in the cage", n);
    caged[n] = true;
  }
  if (const int n = g.FantasmaInAttesa; n != 0) {
    const Fantasma& f = g.Fantasmi[n];
    if (n > g.NumFantasmi || f.Attivo || f.X != kPortaX || f.Y != kPortaY)
      return Rifiuta("damaged: ghost %d does not wait at the cage's door", n);
  }

  if (!Cella(g.OminoY, g.OminoX)) {
    // Only before the first start of play since the program started has the man no cell: nothing of play
    // runs.
    bool play = g.OminoX != 0 || g.OminoY != 0 || g.PuoMuovere;
    for (int i = 0; i < kNumeroTimer; ++i) {
      const Timer* t = Timer_Dispositivo(i);
      // These three timers carry a game from its start to Timer_MostraViteTimer, which gives the
      // man his first cell. While the man has none, no other timer may be on.
      const bool phase =
          t == Form1.Timer_MusicaInizio || t == Form1.Timer_MostraLivello || t == Form1.Timer_MostraVite;
      play = play || (l.timer[i].on && !phase);
    }
    if (play) return Rifiuta("damaged: the man is not on a cell");
  }

  // The man's own cell adds 1 and any other cell adds 2, so `men > 1` catches a figure in the
  // wrong place with one test. A sum of 0 is allowed: the man is hidden once a board is cleared.
  int weight = 0, men = 0;
  for (int s = 0; s < segmenti.n; ++s) {
    if (!l.lit[s]) continue;
    const Element* e = segmenti.e[s];
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        if (e == G.Punti5[r][c]) weight += kPunto.weight;
        if (e == G.Punti10[r][c]) weight += kBarra.weight;
        if (e == G.Stelle[r][c]) weight += kStella.weight;
        if (e == G.Omino[r][c]) men += (r == g.OminoY && c == g.OminoX) ? 1 : 2;
      }
    }
  }
  // The level ends when PuntiRimasti is 0. If the items shown weighed 3 and the count said 2, the
  // board would clear with an item still on it.
  if (weight != g.PuntiRimasti)
    return Rifiuta("damaged: the items shown weigh %d, PuntiRimasti says %d", weight, g.PuntiRimasti);
  if (men > 1) return Rifiuta("damaged: a man is shown away from OminoX, OminoY");

  // The GOOD sequence ends when BonusGood equals 1000 exactly, counting up by 200. From 300 it
  // would go 500, 700, 900, 1100 and pass the end without ever meeting it.
  if (g.BonusGood % kPassoBonusGood != 0)
    return Rifiuta("damaged: BonusGood is not a step of the GOOD count");
  return true;
}

void Applica(const Lettura& l, const Segmenti& segmenti) {
  // The reading began as a copy of `G`, so this assignment keeps the element tables, the passages,
  // the high scores and the settings store, and replaces just the fields the text carried.
  G = l.g;
  for (int s = 0; s < segmenti.n; ++s) segmenti.e[s]->SetVisible(l.lit[s]);
  for (int i = 1; i <= 8; ++i) {
    if (l.glifo[i])
      G.NumPos[i]->SetPictureFrom(*l.glifo[i]);
    else
      G.NumPos[i]->ClearPicture();
  }

  // All timers are stopped and given their intervals before the first one is started, so none left
  // running mixes with the restored ones.
  for (int i = 0; i < kNumeroTimer; ++i) {
    Timer_Dispositivo(i)->SetEnabled(false);
    Timer_Dispositivo(i)->SetInterval(l.timer[i].interval);
  }
  // Started by when they tick, ties in the order of their lines: the order they fired in before.
  bool started[kNumeroTimer] = {};
  for (;;) {
    int next = -1;
    for (int i = 0; i < kNumeroTimer; ++i) {
      const TimerLetto& t = l.timer[i];
      if (!t.on || started[i]) continue;
      if (next < 0 || t.remaining < l.timer[next].remaining ||
          (t.remaining == l.timer[next].remaining && t.line < l.timer[next].line))
        next = i;
    }
    if (next < 0) break;
    started[next] = true;
    Timer_Dispositivo(next)->StartWithRemaining(l.timer[next].remaining);
  }

  SoundChannel* musiche = Form1.MPlayer_Musiche;
  const char* clip = kClipMusiche[l.musiche];
  // A channel that already holds the right clip is left as it is.
  if (std::strcmp(musiche->FileName(), clip) != 0) {
    musiche->SetFileName(clip);
    musiche->Open();  // a clip that cannot be opened leaves the channel closed, as during play
  }
}

}  // namespace

// The common CRC-32, worked bit by bit; changing it would make existing texts fail their check.
// The cast keeps bytes above 127 from being sign-extended, and `0u - (crc & 1u)` is all ones or
// zero, which applies the polynomial without a branch.
std::uint32_t Somma_Controllo(const char* text, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= static_cast<unsigned char>(text[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Returns the length without the closing null, or 0 when no game is running, the buffer is too
// small or a position shows a picture that has no name here. After a 0 the buffer may hold part of
// a text.
std::size_t Sospendi_Partita(char* out, std::size_t capacity) {
  if (!G.InGioco || capacity == 0) return 0;
  Scrittore w{out, capacity};
  w.Add("%s\nversion %d\n", kIntestazione, kVersionePartitaSospesa);
  for (const CampoFlag& f : kFlags) w.Add("%s %d\n", f.name, G.*f.field ? 1 : 0);
  for (const CampoNumero& n : kNumeri) w.Add("%s %d\n", n.name, G.*n.field);
  w.Add("%s %d\n", kNomeSchermata, static_cast<int>(G.Lettura));
  for (int k = 1; k <= 3; ++k) {
    const Fantasma& f = G.Fantasmi[k];
    w.Add("%s %d %d %d\n", kNomiFantasmi[k], f.X, f.Y, f.Attivo ? 1 : 0);
  }
  w.Add("%s %d %d %d\n", kNomeGabbia, G.Gabbia[1], G.Gabbia[2], G.Gabbia[3]);

  Timer* timers[kNumeroTimer];
  Timer_InOrdine(timers);
  for (const Timer* t : timers) {
    const int remaining = t->Remaining();
    // A stopped timer is written with 0 left, since its negative Remaining() would fall outside
    // the range the reader accepts.
    w.Add("%s %d %d %d\n", t->Name(), remaining >= 0 ? 1 : 0, t->Interval(), remaining >= 0 ? remaining : 0);
  }

  Element* fonti[kNumFonti];
  Fonti(fonti);
  for (int i = 1; i <= 8; ++i) {
    const PictureId picture = G.NumPos[i]->Picture();
    const char* glyph = picture == kNoPicture ? "none" : nullptr;
    for (int f = 0; f < kNumFonti && !glyph; ++f)
      if (fonti[f]->Picture() == picture) glyph = fonti[f]->Name();
    if (!glyph) return 0;  // a picture the game never copies: nothing to name it by
    w.Add("%s %s\n", kNomiNumPos[i], glyph);
  }

  const Segmenti segmenti = Segmenti_DiGioco();
  w.Add("%s", kNomeLit);
  for (int s = 0; s < segmenti.n; ++s)
    if (segmenti.e[s]->Visible()) w.Add(" %s", segmenti.e[s]->Name());
  w.Add("\n");
  const bool errore = std::strcmp(Form1.MPlayer_Musiche->FileName(), kErroreClip) == 0;
  w.Add("%s %s\n", kNomeMusiche, errore ? kErroreClip : kStartClip);

  // The sum is worked out before Add runs, so it covers everything up to the newline before the
  // check line and not the check line itself. Riprendi_Partita sums the same span.
  w.Add("%s %08x\n", kNomeCheck, static_cast<unsigned>(Somma_Controllo(out, w.length)));
  return w.full ? 0 : w.length;
}

// Succeeds only with the device set up and no game running. It sets `why` at once, but the message
// belongs to this call only when the result is false.
bool Riprendi_Partita(const char* text, std::size_t length, const char** why) {
  *why = g_motivo;
  if (!G.Omino[kPartenzaY][kPartenzaX] || !G.NumPos[8]) return Rifiuta("the device is not set up yet");
  if (G.InGioco) return Rifiuta("a game is running");
  if (length > kMaxPartitaSospesa) return Rifiuta("too large to be a suspended game (%zu bytes)", length);

  // Lines: each ends in a newline, the last one included.
  constexpr int kMaxRighe = 64;
  const char* start[kMaxRighe];
  std::size_t len[kMaxRighe];
  int lines = 0;
  for (std::size_t i = 0, from = 0; i < length; ++i) {
    // Characters after the last newline do not become a line; `whole` below notices them, so a
    // text cut off in the middle of a line is refused.
    if (text[i] != '\n') continue;
    if (lines == kMaxRighe) return Rifiuta("damaged: too many lines");
    start[lines] = text + from;
    len[lines++] = i - from;
    from = i + 1;
  }
  const bool whole = length > 0 && text[length - 1] == '\n';
  if (lines == 0 || len[0] != std::strlen(kIntestazione) || std::memcmp(start[0], kIntestazione, len[0]) != 0)
    return Rifiuta("not a suspended game of Chompo Simulator");

  static Riga r;  // a few kilobytes: kept off the stack
  int version = 0;
  if (lines >= 2) Dividi(start[1], len[1], &r);
  if (lines < 2 || r.troppe || r.n != 2 || !r.w[0].Is("version") || !Intero(r.w[1], &version))
    return Rifiuta("damaged: no version line");
  // Tested before the check sum and the fields, so a text of another version is reported as that
  // and not as damaged.
  if (version != kVersionePartitaSospesa)
    return Rifiuta("written by another version of the program (version %d; this one reads version %d)",
                   version, kVersionePartitaSospesa);

  Dividi(start[lines - 1], len[lines - 1], &r);
  std::uint32_t sum = 0;
  if (!whole || lines < 3 || r.troppe || r.n != 2 || !r.w[0].Is(kNomeCheck) || !Esadecimale(r.w[1], &sum))
    return Rifiuta("damaged: it does not end with its check line");
  const std::size_t body = static_cast<std::size_t>(start[lines - 1] - text);
  if (Somma_Controllo(text, body) != sum) return Rifiuta("damaged: the check sum does not match");

  static Lettura l;
  // The reading is static and still holds the marks of an earlier attempt; without this reset its
  // fields would count as already seen.
  l = Lettura{};
  l.g = G;
  const Segmenti segmenti = Segmenti_DiGioco();
  Element* fonti[kNumFonti];
  Fonti(fonti);
  // Skips the header, the version line and the closing check line. Messages count lines from 1,
  // hence `i + 1`.
  for (int i = 2; i < lines - 1; ++i) {
    Dividi(start[i], len[i], &r);
    if (!Leggi_Campo(r, i + 1, segmenti, fonti, l)) return false;
  }
  if (!Tutti_Presenti(l) || !Coerente(l, segmenti)) return false;
  Applica(l, segmenti);
  return true;
}

}  // namespace chompo
