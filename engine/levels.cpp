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

// The GOOD sequence after every fifth level, one step per tick: the word flashes, the bonus counts up, and
// the last step gives it and starts the next level.
enum class FaseGood { Lampeggia, Conta, Premia };

FaseGood Fase_Good() {
  if (G.ContaGood <= kLampiGood) return FaseGood::Lampeggia;
  return G.BonusGood == kBonusGood ? FaseGood::Premia : FaseGood::Conta;
}

void Mostra_Good() {
  Element& g = *G.Num[9];  // the read-out's 9 is the word's g
  Mostra_Vuoto(1);
  Mostra_Vuoto(2);
  G.NumPos[3]->SetPictureFrom(g);
  G.NumPos[4]->SetPictureFrom(*Form1.Im_NumO);
  G.NumPos[5]->SetPictureFrom(*Form1.Im_NumO);
  G.NumPos[6]->SetPictureFrom(*Form1.Im_NumD);
  Mostra_Vuoto(7);
  Mostra_Vuoto(8);
}

}  // namespace

void Puls_AmaClick() {
  Avvia_Partita(kFantasmiAmatore);
}
void Puls_ProClick() {
  Avvia_Partita(kFantasmiProfessionista);
}

void Inizializza_Gioco() {
  G.Score = 0;
  G.ProssimaVita = kPrimaVitaExtra;
  G.Vite = kViteIniziali;
  G.Livello = 1;
  Mostra_LetteraModo();
  Trasforma_Score(Professionale() ? G.HiscoreP : G.HiscoreA);
  Mostra_Vuoto(2);
  Form1.Im_PM->SetVisible(false);
  Form1.Im_Over->SetVisible(false);
  PlayCue(*Form1.MPlayer_Musiche, Cue::StartTune);
  Form1.Timer_MusicaInizio->SetInterval(kAttesaInizioPartita);
  Form1.Timer_MusicaInizio->SetEnabled(true);
  ShowScreen(Schermata::Inizio);
}

void Timer_MusicaInizioTimer() {
  Form1.Timer_MusicaInizio->SetInterval(kAttesaInizioLivello);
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
  ShowScreen(Schermata::Livello);
  Riempi_Gabbia();
  // Every ghost of the mode is in the cage again: none waits on cell 33 any more.
  G.FantasmaInAttesa = 0;
  Form1.Timer_MusicaInizio->SetEnabled(false);
  Form1.Timer_MostraLivello->SetEnabled(true);
}

void Timer_MostraLivelloTimer() {
  Mostra_LetteraModo();
  Mostra_Vite();
  Trasforma_Score(G.Score);
  ShowScreen(Schermata::Stato);
  Form1.Timer_MostraLivello->SetEnabled(false);
  Form1.Timer_MostraVite->SetEnabled(true);
}

void Timer_MostraViteTimer() {
  Mostra_ViteDiRiserva();
  ShowScreen(Schermata::Gioco);
  G.OminoX = kPartenzaX;
  G.OminoY = kPartenzaY;
  G.Omino[kPartenzaY][kPartenzaX]->SetVisible(true);
  G.PuoMuovere = true;
  G.Pillola = 0;
  Form1.TimerFantasmi->SetEnabled(true);
  Form1.TimerLibera->SetEnabled(true);
  Form1.Timer_MostraVite->SetEnabled(false);
}

void Livello_Completato() {
  G.PuoMuovere = false;
  ++G.Livello;
  ShowScreen(Schermata::FineLivello);
  Nascondi_Fantasmi();
  G.Omino[G.OminoY][G.OminoX]->SetVisible(false);
  if (G.Livello >= kUltimoLivello) {
    // Nothing of play outlives the game: an apple still out goes now, as it does when the last life is lost.
    Form1.TimerMela->SetEnabled(false);
    Form1.Im_Mela->SetVisible(false);
    Proc_Over();
    return;
  }
  if (G.Livello % kLivelliPerGood == 1) {
    Form1.Im_Mela->SetVisible(false);
    G.ContaGood = 1;
    G.BonusGood = kPassoBonusGood;
    G.MostraGood = true;
    Form1.TimerProcGood->SetEnabled(true);
  } else {
    Form1.Timer_MusicaInizio->SetEnabled(true);
  }
}

void TimerProcGoodTimer() {
  ShowScreen(Schermata::Good);
  switch (Fase_Good()) {
    case FaseGood::Lampeggia:
      // MostraGood: the word comes next; each blank after it ends one flash.
      if (G.MostraGood) {
        Mostra_Good();
        G.MostraGood = false;
      } else {
        for (int i = 1; i <= kCifreLettura; ++i) Mostra_Vuoto(i);
        G.MostraGood = true;
        ++G.ContaGood;
      }
      break;
    case FaseGood::Conta:
      Trasforma_ScoreSpeciale(G.BonusGood);
      G.BonusGood += kPassoBonusGood;
      break;
    case FaseGood::Premia:
      Trasforma_ScoreSpeciale(kBonusGood);
      Aggiungi_Punti(kBonusGood);
      // The extra life without its read-out: the next status screen shows it.
      if (G.Score >= G.ProssimaVita) Conta_VitaExtra();
      Form1.TimerProcGood->SetEnabled(false);
      Form1.Timer_MusicaInizio->SetEnabled(true);
      break;
  }
}

}  // namespace chompo
