// The course of a game: start from AMA or PRO, level intro, status screen, start of play, cleared boards and
// the GOOD bonus after every fifth level.
#include "game.h"

namespace chompo {

namespace {

void Avvia_Partita(int ghosts) {
  if (G.InGioco) return;
  Form1.TimerOrologio->SetEnabled(false);
  G.InGioco = true;
  G.NumFantasmi = ghosts;
  Prepara_Labirinto();
  Inizializza_Gioco();
}

void Riempi_Gabbia() {
  if (G.NumFantasmi == 3) {
    for (int k = 3; k >= 1; --k) {
      G.Gabbia[k] = k;
      G.GhHome[k]->SetVisible(true);
    }
  } else {
    for (int k = 2; k >= 1; --k) {
      G.Gabbia[k + 1] = k;
      G.GhHome[k + 1]->SetVisible(true);
    }
    G.Gabbia[1] = 0;
    G.GhHome[1]->SetVisible(false);
  }
  // Every ghost of the mode is in the cage again: none waits on cell 33 any more.
  G.FantasmaInAttesa = 0;
}

}  // namespace

void Puls_AmaClick() {
  Avvia_Partita(2);
}
void Puls_ProClick() {
  Avvia_Partita(3);
}

void Inizializza_Gioco() {
  G.Score = 0;
  G.ProssimaVita = 5000;
  G.Vite = 3;
  G.Livello = 1;
  Mostra_LetteraModo();
  Trasforma_Score(G.NumFantasmi == 3 ? G.HiscoreP : G.HiscoreA);
  Mostra_Vuoto(2);
  Form1.Im_PM->SetVisible(false);
  Form1.Im_Over->SetVisible(false);
  Form1.MPlayer_Musiche->Play();
  Form1.Timer_MusicaInizio->SetInterval(3500);
  Form1.Timer_MusicaInizio->SetEnabled(true);
}

void Timer_MusicaInizioTimer() {
  Form1.Timer_MusicaInizio->SetInterval(1500);
  if (G.Rigenera) {
    Prepara_Labirinto();
  } else {
    G.Rigenera = true;
  }
  Mostra_Trattino(1);
  Mostra_Trattino(2);
  Mostra_Vuoto(3);
  Mostra_Cifra(4, G.Livello / 10);
  Mostra_Cifra(5, G.Livello % 10);
  Mostra_Vuoto(6);
  Mostra_Trattino(7);
  Mostra_Trattino(8);
  Riempi_Gabbia();
  Form1.Timer_MusicaInizio->SetEnabled(false);
  Form1.Timer_MostraLivello->SetEnabled(true);
}

void Timer_MostraLivelloTimer() {
  Mostra_LetteraModo();
  Mostra_Vite();
  Trasforma_Score(G.Score);
  Form1.Timer_MostraLivello->SetEnabled(false);
  Form1.Timer_MostraVite->SetEnabled(true);
}

void Timer_MostraViteTimer() {
  Mostra_ViteDiRiserva();
  G.OminoX = 8;
  G.OminoY = 5;
  G.Omino[5][8]->SetVisible(true);
  G.PuoMuovere = true;
  G.Pillola = 0;
  Form1.TimerFantasmi->SetEnabled(true);
  Form1.TimerLibera->SetEnabled(true);
  Form1.Timer_MostraVite->SetEnabled(false);
}

void Livello_Completato() {
  G.PuoMuovere = false;
  ++G.Livello;
  for (int k = 1; k <= G.NumFantasmi; ++k) {
    const Fantasma& f = G.Fantasmi[k];
    if (Element* gh = G.Gh[f.Y][f.X]) gh->SetVisible(false);  // none while the ghost has never left the cage
  }
  G.Omino[G.OminoY][G.OminoX]->SetVisible(false);
  if (G.Livello >= 100) {
    // Nothing of play outlives the game: an apple still out goes now, as it does when the last life is lost.
    Form1.TimerMela->SetEnabled(false);
    Form1.Im_Mela->SetVisible(false);
    Proc_Over();
    return;
  }
  if (G.Livello % 5 == 1) {
    Form1.Im_Mela->SetVisible(false);
    G.ContaGood = 1;
    G.BonusGood = 200;
    G.MostraGood = true;
    Form1.TimerProcGood->SetEnabled(true);
  } else {
    Form1.Timer_MusicaInizio->SetEnabled(true);
  }
}

void TimerProcGoodTimer() {
  if (G.ContaGood < 4) {
    if (G.MostraGood) {
      Mostra_Vuoto(1);
      Mostra_Vuoto(2);
      G.NumPos[3]->SetPictureFrom(*G.Num[9]);
      G.NumPos[4]->SetPictureFrom(*Form1.Im_NumO);
      G.NumPos[5]->SetPictureFrom(*Form1.Im_NumO);
      G.NumPos[6]->SetPictureFrom(*Form1.Im_NumD);
      Mostra_Vuoto(7);
      Mostra_Vuoto(8);
      G.MostraGood = false;
    } else {
      for (int i = 1; i <= 8; ++i) Mostra_Vuoto(i);
      G.MostraGood = true;
      ++G.ContaGood;
    }
  } else if (G.BonusGood == 1000) {
    for (int i = 1; i <= 4; ++i) Mostra_Vuoto(i);
    Mostra_Cifra(5, 1);
    Mostra_Cifra(6, 0);
    Mostra_Cifra(7, 0);
    Mostra_Cifra(8, 0);
    Aggiungi_Punti(1000);
    // The extra life without its read-out: the next status screen shows it.
    if (G.Score >= G.ProssimaVita) {
      if (G.Vite < 3) ++G.Vite;
      G.ProssimaVita += 20000;
    }
    Form1.TimerProcGood->SetEnabled(false);
    Form1.Timer_MusicaInizio->SetEnabled(true);
  } else {
    for (int i = 1; i <= 5; ++i) Mostra_Vuoto(i);
    Mostra_Cifra(6, G.BonusGood / 100);
    Mostra_Cifra(7, 0);
    Mostra_Cifra(8, 0);
    G.BonusGood += 200;
  }
}

}  // namespace chompo
