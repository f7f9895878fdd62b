// Collisions: a ghost eaten with power, a life lost without it, the end of both pauses, and game over.
#include "game.h"

namespace chompo {

namespace {

// The ghost that really stands on cell 33 outside the cage and can be caught there: walking, or released and
// waiting to walk. 0 when there is none. An eaten ghost on its way back to the cage does not count.
int Fantasma_Su33() {
  for (int k = 1; k <= G.NumFantasmi; ++k) {
    const Fantasma& f = G.Fantasmi[k];
    if (f.X == kPortaX && f.Y == kPortaY && (f.Attivo || G.FantasmaInAttesa == k)) return k;
  }
  return 0;
}

void Congela() {
  Form1.TimerFantasmi->SetEnabled(false);
  Form1.TimerLibera->SetEnabled(false);
  Form1.TimerLibera2->SetEnabled(false);
  G.PuoMuovere = false;
  Form1.TimerOmino->SetEnabled(false);
  Form1.MPlayer_Beep->Stop();
  Form1.MPlayer_Point->Stop();
}

void Mangia(int eaten) {
  Trasforma_ScoreSpeciale(G.BonusFantasma);
  ShowScreen(Schermata::Bonus);
  Aggiungi_Punti(G.BonusFantasma);
  G.BonusFantasma *= 2;
  PlayCue(*Form1.MPlayer_Bonus, Cue::Bonus);
  // A return still pending (a ghost eaten while the apple pause ran) is done now: the next return will carry
  // the ghost eaten here, and no ghost may be left outside the cage unaccounted for.
  if (Ritorno_InSospeso() && G.UltimoFantasma != 0 && G.UltimoFantasma != eaten) {
    Riporta_InGabbia(G.UltimoFantasma);
    Form1.TimerMangiato->SetEnabled(false);
  }
  G.UltimoFantasma = eaten;
  G.Fantasmi[eaten].Attivo = false;
  if (G.FantasmaInAttesa == eaten) G.FantasmaInAttesa = 0;
  Form1.TimerMangiato->SetEnabled(true);
  Form1.Timer_MusicaSpeciale->SetEnabled(true);
}

void Perdi_Vita() {
  ShowScreen(Schermata::VitaPersa);
  Form1.TimerMela->SetEnabled(false);
  for (int k = 1; k <= G.NumFantasmi; ++k) G.Fantasmi[k].Attivo = false;
  // Nothing of play may run between the catch and the next start of play.
  Form1.Timer_MusicaSpeciale->SetEnabled(false);
  Form1.TimerMangiato->SetEnabled(false);
  // A clip that cannot be opened leaves the channel closed; Play on it then fails harmlessly.
  Form1.MPlayer_Musiche->SetFileName(kErroreClip);
  Form1.MPlayer_Musiche->Open();
  PlayCue(*Form1.MPlayer_Musiche, Cue::LifeLost);
  Form1.Timer_MusicaErrore->SetEnabled(true);
}

}  // namespace

void Verifica_Collisione() {
  for (int n = 1; n <= G.NumFantasmi; ++n) {
    const Fantasma& f = G.Fantasmi[n];
    int eaten = 0;
    if (f.Attivo && f.X == G.OminoX && f.Y == G.OminoY) {
      eaten = n;
    } else if (Omino_Su33() && G.Gh[kPortaY][kPortaX]->Visible()) {
      eaten = Fantasma_Su33();
      // With power there must be a ghost to eat; a segment left lit by a ghost already eaten is no catch.
      if (G.Pillola != 0 && eaten == 0) continue;
    } else {
      continue;
    }

    Congela();
    if (G.Pillola != 0) {
      Mangia(eaten);
      return;
    }
    Perdi_Vita();
  }
}

void Timer_MusicaSpecialeTimer() {
  Mostra_LetteraModo();
  Mostra_ViteDiRiserva();
  Trasforma_Score(G.Score);
  ShowScreen(Schermata::Gioco);
  if (G.Score >= G.ProssimaVita) Aggiungi_Vita();
  G.PuoMuovere = true;
  Form1.TimerFantasmi->SetEnabled(true);
  Form1.Timer_MusicaSpeciale->SetEnabled(false);
  // A released ghost whose wait the catch cut short waits the whole kAttesaPorta again from now.
  if (G.FantasmaInAttesa != 0) Form1.TimerLibera2->SetEnabled(true);
}

void Timer_MusicaErroreTimer() {
  Nascondi_Fantasmi();
  for (int i = 1; i <= kPostiGabbia; ++i) G.GhHome[i]->SetVisible(false);
  G.Omino[G.OminoY][G.OminoX]->SetVisible(false);
  Form1.Im_Mela->SetVisible(false);
  --G.Vite;
  Form1.Timer_MusicaErrore->SetEnabled(false);
  if (G.Vite > 0) {
    G.Rigenera = false;
    Form1.Timer_MusicaInizio->SetEnabled(true);
  } else {
    Proc_Over();
  }
}

void Proc_Over() {
  Form1.Im_Over->SetVisible(true);
  ShowScreen(Schermata::Over);
  Form1.MPlayer_Musiche->SetFileName(kStartClip);
  Form1.MPlayer_Musiche->Open();
  if (Professionale()) {
    if (G.Score > G.HiscoreP) {
      G.Registro->WriteInteger(kChiaveRecordP, G.Score);
      G.HiscoreP = G.Score;
    }
  } else if (G.Score > G.HiscoreA) {
    G.Registro->WriteInteger(kChiaveRecordA, G.Score);
    G.HiscoreA = G.Score;
  }
  G.InGioco = false;
}

}  // namespace chompo
