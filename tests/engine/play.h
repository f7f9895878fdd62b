// Small helpers for the game tests: reach play through the real phases, place figures, read what is lit.
#pragma once

#include <string>

#include "testdevice.h"

namespace chompo::play {

inline int ManCell() { return G.OminoY * 10 + G.OminoX; }

// Clicks AMA (2 ghosts) or PRO (3) and lets the start screen, intro and status screen run: play has just begun.
inline void StartGame(TestDevice& d, int ghosts) {
  if (ghosts == 3) {
    Puls_ProClick();
  } else {
    Puls_AmaClick();
  }
  d.Advance(7500);
}

// Puts ghost n on a cell, walking, and takes it out of its slot.
inline void PlaceGhost(int n, int cell, bool active = true) {
  for (int k = 1; k <= 3; ++k) {
    if (G.Gabbia[k] == n) {
      G.Gabbia[k] = 0;
      G.GhHome[k]->SetVisible(false);
    }
  }
  G.Fantasmi[n] = {cell % 10, cell / 10, active};
  Mostra_Fantasma(n);
}

inline void PlaceMan(int cell) {
  G.Omino[G.OminoY][G.OminoX]->SetVisible(false);
  G.OminoY = cell / 10;
  G.OminoX = cell % 10;
  G.Omino[G.OminoY][G.OminoX]->SetVisible(true);
}

// Hides every item except those on the given cells; PuntiRimasti follows what is shown.
inline void KeepItems(TestDevice& d, std::initializer_list<int> cells) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      bool keep = false;
      for (int cell : cells) keep = keep || cell == r * 10 + c;
      for (Element* e : {G.Punti5[r][c], G.Punti10[r][c], G.Stelle[r][c]}) {
        if (e) e->SetVisible(keep);
      }
    }
  }
  G.PuntiRimasti = d.ShownItemWeight();
}

// The figures on the panel, items left out: man and ghost cells, lit cage slots, apple and OVER sign.
// For example "M58 G33 H2 H3 apple".
inline std::string Figures() {
  std::string s;
  auto add = [&s](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if (G.Omino[r][c] && G.Omino[r][c]->Visible()) add("M" + std::to_string(r * 10 + c));
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if (G.Gh[r][c] && G.Gh[r][c]->Visible()) add("G" + std::to_string(r * 10 + c));
  for (int k = 1; k <= 3; ++k)
    if (G.GhHome[k]->Visible()) add("H" + std::to_string(k));
  if (Form1.Im_Mela->Visible()) add("apple");
  if (Form1.Im_Over->Visible()) add("OVER");
  if (Form1.Im_PM->Visible()) add("PM");
  return s;
}

// What the game says the read-out stands for, by the name of its phase.
inline std::string ScreenName() {
  switch (G.Lettura) {
    case Schermata::Accensione: return "Accensione";
    case Schermata::Inizio: return "Inizio";
    case Schermata::Livello: return "Livello";
    case Schermata::Stato: return "Stato";
    case Schermata::Gioco: return "Gioco";
    case Schermata::Bonus: return "Bonus";
    case Schermata::VitaPersa: return "VitaPersa";
    case Schermata::FineLivello: return "FineLivello";
    case Schermata::Good: return "Good";
    case Schermata::Over: return "Over";
    case Schermata::Orologio: return "Orologio";
  }
  return "?";
}

// The timers that are armed, by name, in the device's order.
inline std::string Armed(TestDevice& d) {
  std::string s;
  for (int i = 0; i < d.clock.TimerCount(); ++i) {
    const VirtualTimer& t = d.clock.TimerAt(i);
    if (t.Enabled()) s += (s.empty() ? "" : " ") + std::string(t.Name());
  }
  return s;
}

inline std::string Cage() {
  return std::to_string(G.Gabbia[1]) + std::to_string(G.Gabbia[2]) + std::to_string(G.Gabbia[3]);
}

}  // namespace chompo::play
