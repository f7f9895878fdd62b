// The ghost step: every active ghost walks one cell per beat, drawn at random with a bias on the man's row.
#include "game.h"

namespace chompo {

namespace {

// A drawn direction counts clockwise from up; the passage table counts up, down, left, right.
struct Passo {
  int passage;
  int dy, dx;
};
constexpr Passo kPassi[5] = {{0, 0, 0}, {kUp, -1, 0}, {kRight, 0, 1}, {kDown, 1, 0}, {kLeft, 0, -1}};
constexpr int kVersoDestra = 2;
constexpr int kVersoSinistra = 4;

int Estrai() { return Form1.Sys->Random(4) + 1; }

// With power the ghost shuns the step toward the man: anything but that direction, drawn afresh.
int Verso(int toward, bool power) {
  if (!power) return toward;
  int d;
  do d = Estrai();
  while (d == toward);
  return d;
}

void Muovi(int n) {
  Fantasma& f = G.Fantasmi[n];
  const bool power = G.Pillola != 0;
  for (;;) {
    int d = Estrai();
    if (f.Y == G.OminoY) {
      if (f.X < G.OminoX && G.Labirinto[f.Y][f.X][kRight]) d = Verso(kVersoDestra, power);
      if (f.X > G.OminoX && G.Labirinto[f.Y][f.X][kLeft]) d = Verso(kVersoSinistra, power);
      // The joined edge of rows 2 and 4 is open both ways, so the table is not consulted.
      if (Riga_Anello(f.Y)) {
        if (f.X == kColumns && G.OminoX == 1) d = Verso(kVersoDestra, power);
        if (f.X == 1 && G.OminoX == kColumns) d = Verso(kVersoSinistra, power);
      }
    }
    const Passo& p = kPassi[d];
    if (!G.Labirinto[f.Y][f.X][p.passage]) continue;
    G.Gh[f.Y][f.X]->SetVisible(false);
    f.Y += p.dy;
    f.X += p.dx;
    if (f.X == 0) f.X = kColumns;
    if (f.X == kColumns + 1) f.X = 1;
    Mostra_Fantasma(n);
    return;
  }
}

}  // namespace

void TimerFantasmiTimer() {
  Form1.Sys->Randomize();
  const int count = G.NumFantasmi;
  for (int n = 1; n <= count; ++n) {
    if (G.Fantasmi[n].Attivo) Muovi(n);
  }
  if (G.Pillola == 0) PlayCue(*Form1.MPlayer_Beep, Cue::Step);
  Verifica_Collisione();
}

void Mostra_Fantasma(int n) { G.Gh[G.Fantasmi[n].Y][G.Fantasmi[n].X]->SetVisible(true); }

void Nascondi_Fantasmi() {
  for (int k = 1; k <= G.NumFantasmi; ++k) {
    const Fantasma& f = G.Fantasmi[k];
    if (Element* gh = G.Gh[f.Y][f.X]) gh->SetVisible(false);
  }
}

}  // namespace chompo
