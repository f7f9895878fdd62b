// The man: arrow keys, the step gate, grabbing items and the apple.
#include "game.h"

namespace chompo {

namespace {

// The item on the man's cell, if a left step just brought him onto it.
void Raccogli(Element* item, Oggetto what) {
  Aggiungi_Punti(what.points);
  item->SetVisible(false);
  G.PuntiRimasti -= what.weight;
  G.ContaMela += what.weight;
  Trasforma_Score(G.Score);
  Form1.MPlayer_Beep->Stop();
  PlayCue(*Form1.MPlayer_Point, Cue::Grab);
}

void Presa() {
  const int r = G.OminoY, c = G.OminoX;
  if (Element* dot = G.Punti5[r][c]; dot && dot->Visible()) Raccogli(dot, kPunto);
  if (Element* bar = G.Punti10[r][c]; bar && bar->Visible()) Raccogli(bar, kBarra);
  if (Element* star = G.Stelle[r][c]; star && star->Visible()) {
    Raccogli(star, kStella);
    G.Pillola = 1;
    G.BonusFantasma = kPrimoBonusFantasma;
    Form1.TimerPillola->SetEnabled(true);  // already running: keeps its beat
  }
}

void Presa_Mela() {
  Form1.Im_Mela->SetVisible(false);
  Form1.TimerMela->SetEnabled(false);
  Calcola_ValoreMela();
  Trasforma_ScoreSpeciale(G.ValoreMela);
  ShowScreen(Schermata::Bonus);
  Aggiungi_Punti(G.ValoreMela);  // shown, with any extra life, when the pause ends
  Form1.MPlayer_Beep->Stop();
  Form1.MPlayer_Point->Stop();
  PlayCue(*Form1.MPlayer_Bonus, Cue::Bonus);
  Form1.TimerFantasmi->SetEnabled(false);
  Form1.TimerOmino->SetEnabled(false);
  Form1.Timer_MusicaSpeciale->SetEnabled(true);
}

void Sposta_Omino(int row, int column) {
  G.Omino[G.OminoY][G.OminoX]->SetVisible(false);
  G.OminoY = row;
  G.OminoX = column;
  G.Omino[G.OminoY][G.OminoX]->SetVisible(true);
}

void Passo_Sinistra() {
  if (G.Labirinto[G.OminoY][G.OminoX][kLeft]) {
    Sposta_Omino(G.OminoY, G.OminoX == 1 ? kColumns : G.OminoX - 1);
    Presa();
    if (G.ContaMela >= kPesoPerMela) {
      G.ContaMela -= kPesoPerMela;
      Form1.Im_Mela->SetVisible(true);
      // Off and on again: the apple's time starts over even when it was already out.
      Form1.TimerMela->SetEnabled(false);
      Form1.TimerMela->SetEnabled(true);
    }
    if (G.Score >= G.ProssimaVita) Aggiungi_Vita();
  }
  if (G.PuntiRimasti == 0) {
    Form1.TimerFantasmi->SetEnabled(false);
    Form1.TimerPillola->SetEnabled(false);
    Form1.TimerLibera->SetEnabled(false);
    Form1.TimerLibera2->SetEnabled(false);
  }
  G.PuoMuovere = false;
  Form1.TimerOmino->SetEnabled(true);
  if (G.PuntiRimasti > 0) Verifica_Collisione();
  // Cell 36 has no left passage: left there grabs the apple without a step. Not when the check above has
  // just cost a life, or the pause's end would wake the ghosts in the middle of it; a ghost eaten there
  // shares its pause with the apple.
  if (G.OminoY == kMelaY && G.OminoX == kMelaX && Form1.Im_Mela->Visible() && !Vita_InPerdita()) {
    Presa_Mela();
  }
}

void Passo(Direction direction) {
  if (G.Labirinto[G.OminoY][G.OminoX][direction]) {
    switch (direction) {
      case kUp: Sposta_Omino(G.OminoY - 1, G.OminoX); break;
      case kDown: Sposta_Omino(G.OminoY + 1, G.OminoX); break;
      default: Sposta_Omino(G.OminoY, G.OminoX == kColumns ? 1 : G.OminoX + 1); break;
    }
  }
  G.PuoMuovere = false;
  Form1.TimerOmino->SetEnabled(true);
  Verifica_Collisione();
}

}  // namespace

void FormKeyDown(int Key) {
  Direction direction;
  if (Key == kKeyUp) {
    Form1.Puls_Up->SetVisible(true);
    direction = kUp;
  } else if (Key == kKeyLeft) {
    Form1.Puls_Left->SetVisible(true);
    direction = kLeft;
  } else if (Key == kKeyDown) {
    Form1.Puls_Down->SetVisible(true);
    direction = kDown;
  } else if (Key == kKeyRight) {
    Form1.Puls_Right->SetVisible(true);
    direction = kRight;
  } else {
    return;
  }
  if (!G.PuoMuovere) return;  // dropped, not kept for later
  if (direction == kLeft) {
    Passo_Sinistra();
  } else {
    Passo(direction);
  }
}

void FormKeyUp(int /*Key*/) {
  Form1.Puls_Up->SetVisible(false);
  Form1.Puls_Left->SetVisible(false);
  Form1.Puls_Right->SetVisible(false);
  Form1.Puls_Down->SetVisible(false);
}

void TimerOminoTimer() {
  G.PuoMuovere = true;
  if (G.PuntiRimasti == 0) Livello_Completato();
  Form1.TimerOmino->SetEnabled(false);
}

void TimerMelaTimer() {
  Form1.Im_Mela->SetVisible(false);
  Form1.TimerMela->SetEnabled(false);
}

void Calcola_ValoreMela() {
  G.ValoreMela = kValoreMelaOltre;
  for (const ValoreMela& v : kValoriMela) {
    if (G.Livello <= v.fino_al_livello) {
      G.ValoreMela = v.valore;
      return;
    }
  }
}

}  // namespace chompo
