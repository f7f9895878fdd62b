// One short game on virtual time that makes every cue: the start tune, ghost steps, a grab, a ghost eaten with
// power and the power's beats, then a life lost. For the tests of what the game tells and of the captions.
#pragma once

#include "testdevice.h"

namespace chompo {

// A ghost put walking on the man's cell, out of its slot.
inline void GhostOnTheMan(int n) {
  for (int k = 1; k <= kPostiGabbia; ++k) {
    if (G.Gabbia[k] == n) {
      G.Gabbia[k] = 0;
      G.GhHome[k]->SetVisible(false);
    }
  }
  G.Fantasmi[n] = {G.OminoX, G.OminoY, true};
  Mostra_Fantasma(n);
}

// From an idle device: AMA at 0, play from 7500 with ghost steps at 8210, 8920, 9630 and 10340; at 11000 the bar
// on 57 and ghost 2 eaten; power beats every 250 ms from 11250; at 12600 ghost 1 catches the man.
inline void PlayOneGame(TestDevice& d) {
  Puls_AmaClick();
  d.Advance(11000);
  d.Key(kKeyLeft);
  // Power as a star gives it.
  G.Pillola = 1;
  G.BonusFantasma = 200;
  Form1.TimerPillola->SetEnabled(true);
  GhostOnTheMan(2);
  Verifica_Collisione();
  d.Advance(1600);
  G.Pillola = 0;
  Form1.TimerPillola->SetEnabled(false);
  GhostOnTheMan(1);
  Verifica_Collisione();
}

}  // namespace chompo
