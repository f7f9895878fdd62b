// The ghost cage: the release beat, the activation of a released ghost, the return of an eaten one, and power.
#include "game.h"

namespace chompo {

namespace {

void Attiva_InAttesa() {
  if (G.FantasmaInAttesa != 0) G.Fantasmi[G.FantasmaInAttesa].Attivo = true;
  G.FantasmaInAttesa = 0;
}

}  // namespace

void Riempi_Gabbia() {
  // Two ghosts take the slots nearest the door; the first slot stays empty and dark.
  const int first = Professionale() ? 1 : 2;
  for (int k = kPostiGabbia; k >= first; --k) {
    G.Gabbia[k] = k - first + 1;
    G.GhHome[k]->SetVisible(true);
  }
  if (first > 1) {
    G.Gabbia[1] = 0;
    G.GhHome[1]->SetVisible(false);
  }
}

bool Ingabbia(int n) {
  for (int i = kPostiGabbia; i >= 1; --i) {
    if (G.Gabbia[i] == 0) {
      G.Gabbia[i] = n;
      G.GhHome[i]->SetVisible(true);
      G.Fantasmi[n].Attivo = false;
      return true;
    }
  }
  return false;
}

void TimerLiberaTimer() {
  int slot = 0;
  for (int i = 1; i <= kPostiGabbia && slot == 0; ++i) {
    if (G.Gabbia[i] != 0) slot = i;
  }
  if (slot == 0) {
    Form1.TimerLibera->SetEnabled(false);
    return;
  }
  if (slot > 1) {
    G.Gabbia[slot - 1] = G.Gabbia[slot];
    G.Gabbia[slot] = 0;
    G.GhHome[slot]->SetVisible(false);
    G.GhHome[slot - 1]->SetVisible(true);
    return;
  }

  // A ghost whose wait was restarted after a pause may still stand on cell 33: it walks from now on, so that
  // only one ghost at a time waits there.
  Attiva_InAttesa();

  const int g = G.Gabbia[1];
  G.Fantasmi[g].Y = kPortaY;
  G.Fantasmi[g].X = kPortaX;
  Mostra_Fantasma(g);
  G.UltimoFantasma = g;
  G.Gabbia[1] = 0;
  G.GhHome[1]->SetVisible(false);
  if (Omino_Su33()) {
    G.Fantasmi[G.UltimoFantasma].Attivo = true;
    Verifica_Collisione();
  } else {
    G.FantasmaInAttesa = g;
    Form1.TimerLibera2->SetEnabled(false);  // still running for an earlier ghost: this one waits in full
    Form1.TimerLibera2->SetEnabled(true);
  }
}

void TimerLibera2Timer() {
  // The waiting ghost, not UltimoFantasma: an eaten ghost may have overwritten that during a pause.
  Attiva_InAttesa();
  Form1.TimerLibera2->SetEnabled(false);
}

void Riporta_InGabbia(int n) {
  const Fantasma& f = G.Fantasmi[n];
  Ingabbia(n);
  // Until now the eaten ghost still showed where it was caught.
  if (Element* gh = G.Gh[f.Y][f.X]) gh->SetVisible(false);
}

void TimerMangiatoTimer() {
  Riporta_InGabbia(G.UltimoFantasma);
  Form1.TimerMangiato->SetEnabled(false);
  Verifica_Collisione();
}

void TimerPillolaTimer() {
  PlayCue(*Form1.MPlayer_Beep, Cue::Step);  // a beat of the power
  if (G.Pillola == kBattitiPillola) {
    G.Pillola = 0;
    Form1.TimerPillola->SetEnabled(false);
    Form1.TimerLibera->SetEnabled(true);
  } else {
    ++G.Pillola;
    Form1.TimerLibera->SetEnabled(false);
  }
}

}  // namespace chompo
